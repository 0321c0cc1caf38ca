// Tab on the grid's last focusable element goes on to the first card
// rather than out of the grid. The grid draws only the rows in view, so the
// first card may have to be scrolled into the drawing first.
import type { KeyboardEvent, RefObject } from 'react';

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The key handler for the last card's cell; `firstId` is the first card's map id. */
export function wrapTabToFirst(
  e: KeyboardEvent<HTMLElement>,
  firstId: number,
  gridRef: RefObject<HTMLElement | null>,
  scroller: RefObject<HTMLElement | null>,
) {
  if (e.key !== 'Tab' || e.shiftKey || e.altKey || e.ctrlKey || e.metaKey) return;
  const focusables = [...e.currentTarget.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (focusables.length === 0 || e.target !== focusables[focusables.length - 1]) return;
  e.preventDefault();
  const grid = gridRef.current;
  const sc = scroller.current;
  if (grid && sc) {
    const gridTop = grid.getBoundingClientRect().top - sc.getBoundingClientRect().top + sc.scrollTop;
    if (sc.scrollTop > gridTop) sc.scrollTop = gridTop;
  }
  let tries = 0;
  const focus = () => {
    const el = grid?.querySelector<HTMLElement>(`[data-map-id="${firstId}"]`);
    if (el) el.focus();
    else if (++tries < 20) requestAnimationFrame(focus);
  };
  focus();
}

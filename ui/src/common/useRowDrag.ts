// Dragging a row of a vertical list to another place, by the row itself or
// by its grip: a press arms the drag, a move of 6 pixels starts it, Escape
// cancels it, and the release drops the row where the pointer is. Rows are
// the list's elements with a `data-drag-id` and are measured when the press
// comes, so that a row lifted under the pointer does not move the places.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';

/** Pixels the pointer moves before a press becomes a drag. */
export const ROW_DRAG_START = 6;

export interface RowRect {
  id: number;
  top: number;
  bottom: number;
}

/**
 * Where a dragged row lands, counted without it. Over another row it takes
 * that row's position; over no row, before the first row whose middle lies
 * below the pointer, else at the end.
 */
export function dropPlace(rows: RowRect[], id: number, y: number): number {
  const from = rows.findIndex((r) => r.id === id);
  const over = rows.findIndex((r) => y >= r.top && y < r.bottom);
  if (over >= 0 && rows[over].id !== id) return over;
  if (over >= 0) return from;
  const below = rows.findIndex((r) => (r.top + r.bottom) / 2 > y);
  const place = below < 0 ? rows.length : below;
  return place > from ? place - 1 : place;
}

/**
 * Where the insertion line of a drag goes among the rows `ids`: before the
 * row named, `'end'` after the last one, or nowhere when the row would stay.
 */
export function insertionLine(ids: number[], id: number, place: number | null): number | 'end' | null {
  if (place === null || place === ids.indexOf(id)) return null;
  return ids.filter((x) => x !== id)[place] ?? 'end';
}

/**
 * While something is dragged the page selects no text (a drag across text
 * would otherwise paint it as a selection); a selection already begun goes.
 */
export function markDragging(on: boolean) {
  document.body.classList.toggle('is-dragging', on);
  if (on) window.getSelection()?.removeAllRanges();
}

export interface RowDrag {
  id: number;
  startY: number;
  y: number;
  started: boolean;
}

/** `onDrop(id, place)` gets the row and its new place counted without it; it decides whether that is a change. */
export function useRowDrag(listRef: RefObject<HTMLElement | null>, onDrop: (id: number, place: number) => void) {
  const [drag, setDragState] = useState<RowDrag | null>(null);
  const dragRef = useRef<RowDrag | null>(null);
  const setDrag = (d: RowDrag | null) => {
    if (Boolean(d?.started) !== Boolean(dragRef.current?.started)) markDragging(Boolean(d?.started));
    dragRef.current = d;
    setDragState(d);
  };
  const rects = useRef<RowRect[]>([]);
  // The click that ends a drag does nothing.
  const justDragged = useRef(false);
  const dropRef = useRef(onDrop);
  dropRef.current = onDrop;

  const press = (id: number, e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    rects.current = [...(listRef.current?.querySelectorAll<HTMLElement>('[data-drag-id]') ?? [])].map((el) => {
      const r = el.getBoundingClientRect();
      return { id: Number(el.dataset.dragId), top: r.top, bottom: r.bottom };
    });
    setDrag({ id, startY: e.clientY, y: e.clientY, started: false });
  };

  const armed = drag !== null;
  useEffect(() => {
    if (!armed) return;
    const move = (e: PointerEvent) => {
      const d = dragRef.current;
      if (d) setDrag({ ...d, y: e.clientY, started: d.started || Math.abs(e.clientY - d.startY) >= ROW_DRAG_START });
    };
    const up = (e: PointerEvent) => {
      const d = dragRef.current;
      setDrag(null);
      if (!d?.started) return;
      justDragged.current = true;
      setTimeout(() => (justDragged.current = false), 0);
      dropRef.current(d.id, dropPlace(rects.current, d.id, e.clientY));
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !dragRef.current?.started) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      setDrag(null);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('keydown', key, true);
    return () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('keydown', key, true);
      if (dragRef.current?.started) markDragging(false);
    };
  }, [armed]);

  const started = drag?.started ? drag : null;
  const place = started ? dropPlace(rects.current, started.id, started.y) : null;
  /** The insertion line among `ids` (see insertionLine). */
  const line = (ids: number[]) => (started ? insertionLine(ids, started.id, place) : null);
  return { drag: started, place, press, line, justDragged };
}

// The grid of cards, drawn only where it is in view: rows of fixed height
// under the scroller's viewport, with a few rows around it. The scroller and
// the grid are elements handed in once they exist (they do not on the first
// render, and the grid goes away behind an empty state), so the listeners
// follow the elements rather than a ref read once. The arrow keys move the
// focus between cards, scrolling a card that is not drawn yet into view.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { gridStep, isPlainKey } from '../../common/gridKeys';

export const GAP = 14;
const OVERSCAN = 2;

export interface GridLayout {
  columns: number;
  cardWidth: number;
  rowHeight: number;
}

/** Card body height under the picture, by what the card shows. */
export function bodyHeight(titleBelow: boolean, trash: boolean): number {
  return (titleBelow ? 96 : 70) + (trash ? 54 : 0);
}

/**
 * The columns whose cards come nearest the tile size, and the card width
 * that shares the row's width among them, so that no strip stays empty.
 */
export function gridLayout(width: number, tile: number, body: number): GridLayout {
  const w = Math.max(1, width);
  const columns = Math.max(1, Math.round((w + GAP) / (tile + GAP)));
  const cardWidth = Math.max(1, (w - (columns - 1) * GAP) / columns);
  return { columns, cardWidth, rowHeight: Math.round((cardWidth * 9) / 16) + body };
}

/** The rows to draw for a scroll position, with the overscan around them. */
export function visibleRows(
  scrollTop: number,
  viewport: number,
  gridTop: number,
  rowHeight: number,
  rows: number,
): [number, number] {
  const step = rowHeight + GAP;
  const top = scrollTop - gridTop;
  const first = Math.max(0, Math.floor(top / step) - OVERSCAN);
  const last = Math.min(rows, Math.ceil((top + viewport) / step) + OVERSCAN);
  return [first, Math.max(first, last)];
}

/** The scroll position that shows row `row` whole below `inset` (a sticky bar), or the present one when it shows. */
export function revealRow(scrollTop: number, viewport: number, gridTop: number, rowHeight: number, row: number, inset: number): number {
  const top = gridTop + row * (rowHeight + GAP);
  if (top - inset < scrollTop) return Math.max(0, top - inset);
  if (top + rowHeight > scrollTop + viewport) return top + rowHeight + GAP - viewport;
  return scrollTop;
}

export interface MapGridProps<T> {
  items: T[];
  tile: number;
  body: number;
  /** The element that scrolls the grid; null until it exists. */
  scroller: HTMLElement | null;
  /** Set to the grid's element, for those who look for cards in it. */
  gridRef: RefObject<HTMLDivElement | null>;
  /** A bar that stays at the scroller's top and covers the cards under it. */
  stickyRef?: RefObject<HTMLElement | null>;
  className?: string;
  render: (item: T, index: number, width: number) => ReactNode;
  keyOf: (item: T) => number;
  onLayout?: (l: GridLayout) => void;
}

interface View {
  top: number;
  height: number;
  gridTop: number;
}

export function MapGrid<T>({ items, tile, body, scroller, gridRef, stickyRef, className, render, keyOf, onLayout }: MapGridProps<T>) {
  const [grid, setGrid] = useState<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(0);
  const [view, setView] = useState<View>({ top: 0, height: 800, gridTop: 0 });
  const pendingFocus = useRef<number | null>(null);

  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      gridRef.current = el;
      setGrid(el);
    },
    [gridRef],
  );

  useLayoutEffect(() => {
    if (!grid || !scroller) return;
    const read = (): View => ({
      top: scroller.scrollTop,
      height: scroller.clientHeight,
      gridTop: grid.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop,
    });
    const same = (a: View, b: View) => a.top === b.top && a.height === b.height && a.gridTop === b.gridTop;
    const measure = () => {
      setWidth(grid.clientWidth);
      const next = read();
      setView((v) => (same(v, next) ? v : next));
    };
    measure();
    // The grid's width follows the window and the sidebar; the scroller's height the window.
    const ro = new ResizeObserver(measure);
    ro.observe(grid);
    ro.observe(scroller);
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const next = read();
        setView((v) => (same(v, next) ? v : next));
      });
    };
    scroller.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      ro.disconnect();
      scroller.removeEventListener('scroll', onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [grid, scroller]);

  const layout = gridLayout(width, tile, body);
  useEffect(() => onLayout?.(layout), [layout.columns, layout.cardWidth, layout.rowHeight]); // eslint-disable-line react-hooks/exhaustive-deps
  const rows = Math.ceil(items.length / layout.columns);
  const [first, last] = visibleRows(view.top, view.height, view.gridTop, layout.rowHeight, rows);
  const height = rows > 0 ? rows * (layout.rowHeight + GAP) - GAP : 0;

  // A card asked for by a key gets the focus once its row is drawn.
  useLayoutEffect(() => {
    const i = pendingFocus.current;
    if (i === null || !grid) return;
    const stop = grid.querySelector<HTMLElement>(`[data-index="${i}"] [tabindex="0"]`);
    if (!stop) return;
    pendingFocus.current = null;
    stop.focus({ preventScroll: true });
  });

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (!isPlainKey(e) || !scroller) return;
    const stop = e.target as HTMLElement;
    const cell = stop.closest<HTMLElement>('[data-index]');
    // Only from a card itself: its buttons and fields keep their keys.
    if (!cell || stop !== cell.querySelector('[tabindex="0"]')) return;
    const next = gridStep(e.key, Number(cell.dataset.index), layout.columns, items.length);
    if (next === null) return;
    e.preventDefault();
    pendingFocus.current = next;
    const inset = stickyRef?.current?.offsetHeight ?? 0;
    const top = revealRow(view.top, view.height, view.gridTop, layout.rowHeight, Math.floor(next / layout.columns), inset);
    if (top !== scroller.scrollTop) scroller.scrollTop = top;
    setView((v) => ({ ...v, top: scroller.scrollTop }));
  };

  const cells: ReactNode[] = [];
  for (let r = first; r < last; r++) {
    for (let c = 0; c < layout.columns; c++) {
      const i = r * layout.columns + c;
      if (i >= items.length) break;
      const item = items[i];
      cells.push(
        <div
          key={keyOf(item)}
          className="grid-cell"
          role="listitem"
          data-index={i}
          style={{
            transform: `translate(${c * (layout.cardWidth + GAP)}px, ${r * (layout.rowHeight + GAP)}px)`,
            width: layout.cardWidth,
            height: layout.rowHeight,
          }}
        >
          {render(item, i, layout.cardWidth)}
        </div>,
      );
    }
  }
  return (
    <div ref={attach} className={`map-grid${className ? ` ${className}` : ''}`} style={{ height }} role="list" onKeyDown={onKeyDown}>
      {cells}
    </div>
  );
}

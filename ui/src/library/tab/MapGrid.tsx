// The grid of cards, drawn only where it is in view: rows of fixed height
// under the scroller's viewport, with a few rows around it.
import { useEffect, useLayoutEffect, useState, type ReactNode, type RefObject } from 'react';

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

export function gridLayout(width: number, tile: number, body: number): GridLayout {
  const w = Math.max(1, width);
  const columns = Math.max(1, Math.floor((w + GAP) / (tile + GAP)));
  const cardWidth = Math.min(tile, w);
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

export interface MapGridProps<T> {
  items: T[];
  tile: number;
  body: number;
  scroller: RefObject<HTMLElement | null>;
  gridRef: RefObject<HTMLDivElement | null>;
  className?: string;
  render: (item: T, index: number, width: number) => ReactNode;
  keyOf: (item: T) => number;
  onLayout?: (l: GridLayout) => void;
}

export function MapGrid<T>({ items, tile, body, scroller, gridRef, className, render, keyOf, onLayout }: MapGridProps<T>) {
  const [width, setWidth] = useState(0);
  const [view, setView] = useState({ top: 0, height: 800, gridTop: 0 });

  useLayoutEffect(() => {
    const el = gridRef.current;
    const sc = scroller.current;
    if (!el || !sc) return;
    const measure = () => {
      setWidth(el.clientWidth);
      const gridTop = el.getBoundingClientRect().top - sc.getBoundingClientRect().top + sc.scrollTop;
      setView({ top: sc.scrollTop, height: sc.clientHeight, gridTop });
    };
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    ro.observe(sc);
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setView((v) => ({ ...v, top: sc.scrollTop, height: sc.clientHeight }));
      });
    };
    sc.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      ro.disconnect();
      sc.removeEventListener('scroll', onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [gridRef, scroller]);

  // The width again whenever the list changes: a grid first laid out while
  // its screen was hidden has measured nothing yet.
  useLayoutEffect(() => {
    const w = gridRef.current?.clientWidth ?? 0;
    if (w > 0 && w !== width) setWidth(w);
  }, [items, gridRef, width]);

  const layout = gridLayout(width, tile, body);
  useEffect(() => onLayout?.(layout), [layout.columns, layout.cardWidth, layout.rowHeight]); // eslint-disable-line react-hooks/exhaustive-deps
  const rows = Math.ceil(items.length / layout.columns);
  const [first, last] = visibleRows(view.top, view.height, view.gridTop, layout.rowHeight, rows);
  const height = rows > 0 ? rows * (layout.rowHeight + GAP) - GAP : 0;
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
    <div ref={gridRef} className={`map-grid${className ? ` ${className}` : ''}`} style={{ height }} role="list">
      {cells}
    </div>
  );
}

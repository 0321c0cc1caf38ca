// How many pictures of a sideways-scrolling strip lie wholly or partly out of
// view before and after what shows: the strip's cue that more follow.
import { useEffect, useState } from 'react';

export interface StripEdges {
  before: number;
  after: number;
}

/** Counts the items that do not show in full on each side of `viewport` (left and right edges, item boxes). */
export function hiddenEdges(viewport: { left: number; right: number }, items: { left: number; right: number }[]): StripEdges {
  let before = 0;
  let after = 0;
  for (const r of items) {
    if (r.left < viewport.left - 1) before++;
    else if (r.right > viewport.right + 1) after++;
  }
  return { before, after };
}

/** Follows `list` (the scrolling element) through scrolling, the window's resizing (the dialog's width follows it) and a change of `count`. */
export function useStripEdges(list: HTMLElement | null, count: number): StripEdges {
  const [edges, setEdges] = useState<StripEdges>({ before: 0, after: 0 });
  useEffect(() => {
    if (!list) return;
    const measure = () => {
      const next = hiddenEdges(list.getBoundingClientRect(), [...list.children].map((c) => c.getBoundingClientRect()));
      setEdges((e) => (e.before === next.before && e.after === next.after ? e : next));
    };
    measure();
    list.addEventListener('scroll', measure, { passive: true });
    window.addEventListener('resize', measure);
    return () => {
      list.removeEventListener('scroll', measure);
      window.removeEventListener('resize', measure);
    };
  }, [list, count]);
  return edges;
}

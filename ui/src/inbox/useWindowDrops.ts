// Files dragged onto the window: the window reports them as page events with
// their paths (serve mode's tests dispatch the same events). Listened to only
// while `active`; becoming inactive hides what was being dragged.
import { useEffect, useRef, useState } from 'react';

export const DRAG_EVENTS = {
  enter: 'vantrel:drag-enter',
  leave: 'vantrel:drag-leave',
  drop: 'vantrel:drag-drop',
} as const;

function pathsOf(e: Event): string[] {
  const paths = (e as CustomEvent<{ paths?: unknown } | null>).detail?.paths;
  return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string') : [];
}

/** The paths being dragged over the window (null while nothing is); `onDrop` gets the dropped ones. */
export function useWindowDrops(active: boolean, onDrop: (paths: string[]) => void): string[] | null {
  const [dragged, setDragged] = useState<string[] | null>(null);
  const dropRef = useRef(onDrop);
  dropRef.current = onDrop;

  useEffect(() => {
    if (!active) {
      setDragged(null);
      return;
    }
    const enter = (e: Event) => setDragged(pathsOf(e));
    const leave = () => setDragged(null);
    const drop = (e: Event) => {
      setDragged(null);
      dropRef.current(pathsOf(e));
    };
    window.addEventListener(DRAG_EVENTS.enter, enter);
    window.addEventListener(DRAG_EVENTS.leave, leave);
    window.addEventListener(DRAG_EVENTS.drop, drop);
    return () => {
      window.removeEventListener(DRAG_EVENTS.enter, enter);
      window.removeEventListener(DRAG_EVENTS.leave, leave);
      window.removeEventListener(DRAG_EVENTS.drop, drop);
    };
  }, [active]);

  return dragged;
}

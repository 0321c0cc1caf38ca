// Whether an element is near the window's viewport: one intersection
// observer for all of them (a picker can hold 5,000 tiles), with 200 pixels
// of margin around the viewport. Where the web view has no intersection
// observer, everything counts as visible.
import { useEffect, useState, type RefObject } from 'react';

const MARGIN = '200px';
const watchers = new Map<Element, (visible: boolean) => void>();
let observer: IntersectionObserver | null = null;

function watch(el: Element, onChange: (visible: boolean) => void): () => void {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const e of entries) watchers.get(e.target)?.(e.isIntersecting);
    },
    { rootMargin: MARGIN },
  );
  watchers.set(el, onChange);
  observer.observe(el);
  return () => {
    observer?.unobserve(el);
    watchers.delete(el);
  };
}

export function useInView(ref: RefObject<Element | null>): boolean {
  const [visible, setVisible] = useState(() => typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === 'undefined') return;
    return watch(el, setVisible);
  }, [ref]);
  return visible;
}

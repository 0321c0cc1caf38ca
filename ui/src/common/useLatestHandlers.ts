// Handlers with a fixed identity that always call the latest ones given: a
// memoised child (a card of the grid) then draws again only when its data
// changes, not on every render of its parent (every scroll step).
import { useRef, useState } from 'react';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Handlers = Record<string, (...args: any[]) => unknown>;

export function useLatestHandlers<T extends Handlers>(handlers: T): T {
  const latest = useRef(handlers);
  latest.current = handlers;
  const [stable] = useState(() => {
    const out: Handlers = {};
    for (const key of Object.keys(handlers)) out[key] = (...args: unknown[]) => latest.current[key](...args);
    return out as T;
  });
  return stable;
}

// Work on many maps, one command per batch, with its progress: the batches
// grow or shrink so that each takes about a quarter of a second, so the count
// moves on steadily whether a map takes 2 ms or 200 ms, and a large run does
// not become thousands of calls.

export interface Progress {
  done: number;
  total: number;
}

const FIRST_BATCH = 4;
const MAX_BATCH = 200;
export const BATCH_AIM_MS = 250;

/** The next batch's size after one of `size` items took `ms`. */
export function nextBatchSize(size: number, ms: number, aimMs = BATCH_AIM_MS): number {
  const perItem = Math.max(ms, 1) / Math.max(size, 1);
  return Math.max(1, Math.min(MAX_BATCH, Math.round(aimMs / perItem)));
}

/**
 * Runs `work` over `items` in batches, in order, and reports the items done
 * after each batch (0 first). A batch that throws ends the run with its error.
 */
export async function inBatches<T, R>(
  items: readonly T[],
  work: (batch: T[]) => Promise<R[]>,
  onProgress: (p: Progress) => void,
  now: () => number = () => performance.now(),
): Promise<R[]> {
  const out: R[] = [];
  const total = items.length;
  let size = FIRST_BATCH;
  onProgress({ done: 0, total });
  for (let at = 0; at < total; ) {
    const batch = items.slice(at, at + size);
    const started = now();
    out.push(...(await work(batch)));
    at += batch.length;
    size = nextBatchSize(batch.length, now() - started);
    onProgress({ done: at, total });
  }
  return out;
}

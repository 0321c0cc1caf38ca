import { describe, expect, it } from 'vitest';
import { inBatches, nextBatchSize } from './progress';

describe('work in batches', () => {
  it.each([
    [4, 8, 125], // 2 ms a map: batches of 125 take a quarter of a second
    [4, 1000, 1], // 250 ms a map: one at a time
    [10, 0, 200], // instant: capped
  ])('after %i items in %i ms the next batch holds %i', (size, ms, next) => {
    expect(nextBatchSize(size, ms)).toBe(next);
  });

  it('runs every item once, in order, and reports each step up to the total', async () => {
    const items = Array.from({ length: 300 }, (_, i) => i);
    let clock = 0;
    const seen: number[][] = [];
    const steps: string[] = [];
    const out = await inBatches(
      items,
      async (batch) => {
        seen.push(batch);
        clock += batch.length * 5; // 5 ms a map
        return batch.map((i) => i * 2);
      },
      (p) => steps.push(`${p.done}/${p.total}`),
      () => clock,
    );
    expect(out).toEqual(items.map((i) => i * 2));
    expect(seen.map((b) => b.length)).toEqual([4, 50, 50, 50, 50, 50, 46]);
    expect(steps).toEqual(['0/300', '4/300', '54/300', '104/300', '154/300', '204/300', '254/300', '300/300']);
  });
});

import { describe, expect, it } from 'vitest';
import { hiddenEdges } from './useStripEdges';

// Four pictures of 124 px with gaps of 6 px in a strip 260 px wide.
const at = (scroll: number) => [0, 130, 260, 390].map((x) => ({ left: x - scroll, right: x - scroll + 124 }));

describe('hiddenEdges', () => {
  it.each([
    [0, { before: 0, after: 2 }],
    [130, { before: 1, after: 1 }],
    [200, { before: 2, after: 1 }],
    [254, { before: 2, after: 0 }],
  ])('scrolled by %i px', (scroll, edges) => {
    expect(hiddenEdges({ left: 0, right: 260 }, at(scroll))).toEqual(edges);
  });
});

import { describe, expect, it } from 'vitest';
import { gridStep } from './gridKeys';

describe('gridStep', () => {
  // 10 cards in 4 columns: rows 0–3, 4–7, 8–9.
  it.each([
    ['ArrowRight', 3, 4],
    ['ArrowLeft', 4, 3],
    ['ArrowLeft', 0, null],
    ['ArrowRight', 9, null],
    ['ArrowDown', 1, 5],
    ['ArrowDown', 6, 9], // onto the shorter last row: its last card
    ['ArrowDown', 9, null],
    ['ArrowUp', 9, 5],
    ['ArrowUp', 2, null],
    ['Home', 7, 0],
    ['End', 2, 9],
    ['End', 9, null],
    ['Enter', 2, null],
  ] as const)('%s from %i goes to %s', (key, from, to) => {
    expect(gridStep(key, from, 4, 10)).toBe(to);
  });
});

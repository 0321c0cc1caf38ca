import { describe, expect, it } from 'vitest';
import type { Category } from '../../api/commands';
import { dropPlace } from '../../common/useRowDrag';
import { keywordConflicts, keywordsFromText, moveByKey, normalizeKeyword, rowChanged } from './categoriesLogic';

const cat = (id: number, name: string, keywords: string[]) => ({ id, name, keywords }) as Category;

describe('keywords', () => {
  // The same inputs and answers as the core's own table of its normal form.
  it.each([
    ['Hide & Seek!', 'hide seek'],
    ['Co-Op', 'co op'],
    ['  --  ', ''],
    ['GUN_GAME', 'gun game'],
    ['Straße ÜBER', 'straße über'],
    ['Ｔｅｓｔ²', 'ｔｅｓｔ²'],
    ['a\uFFFDb', 'a b'],
  ])('normalise %j as the core does: %j', (text, want) => expect(normalizeKeyword(text)).toBe(want));

  it('split at commas, trimmed, without empty pieces', () => {
    expect(keywordsFromText('knife, , Messer ')).toEqual(['knife', 'Messer']);
  });

  it('conflict with the first other category that has the same normal form', () => {
    const list = [cat(1, 'MELEE', ['Knife', 'messer']), cat(2, 'ZOMBIE', ['knife']), cat(3, 'TDM', ['team'])];
    expect(keywordConflicts(3, 'knife, Knife!, Team', list)).toEqual([
      { word: 'knife', name: 'MELEE' },
      { word: 'knife', name: 'MELEE' },
    ]);
    expect(keywordConflicts(1, 'knife', list)).toEqual([{ word: 'knife', name: 'ZOMBIE' }]);
  });

  it('a row changes with its name or the order of its keywords', () => {
    const c = cat(1, 'MELEE', ['knife', 'messer']);
    expect(rowChanged(c, ' MELEE ', 'knife, messer')).toBe(false);
    expect(rowChanged(c, 'MELEE', 'messer, knife')).toBe(true);
    expect(rowChanged(c, 'Melee', 'knife, messer')).toBe(true);
  });
});

describe('reordering', () => {
  it('Alt+arrows move one place and nothing at the ends', () => {
    expect(moveByKey([1, 2, 3], 1, true)).toBeNull();
    expect(moveByKey([1, 2, 3], 3, false)).toBeNull();
    expect(moveByKey([1, 2, 3], 2, true)).toEqual([2, 1, 3]);
    expect(moveByKey([1, 2, 3], 2, false)).toEqual([1, 3, 2]);
  });
  it('a drop takes the position of the row under the pointer, else the gap by the middles', () => {
    const rows = [1, 2, 3, 4].map((id, i) => ({ id, top: i * 40, bottom: i * 40 + 36 }));
    expect(dropPlace(rows, 1, 100)).toBe(2); // over row 3, dragged down: below it
    expect(dropPlace(rows, 4, 5)).toBe(0); // over row 1, dragged up: above it
    expect(dropPlace(rows, 2, 50)).toBe(1); // over itself: its own place
    expect(dropPlace(rows, 1, 500)).toBe(3); // past the last row
    expect(dropPlace(rows, 4, 37)).toBe(1); // in the gap under row 1, dragged up
  });
});

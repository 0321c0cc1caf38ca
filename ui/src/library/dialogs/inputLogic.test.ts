import { describe, expect, it } from 'vitest';
import { didYouMean, matchSuggestions, splitTagText, suggestionList } from './inputLogic';

describe('the suggestion rule', () => {
  it('groups by letter case under the most used spelling, first spelling on a tie; most used first', () => {
    expect(suggestionList([' fun ', 'Fun', 'Fun', 'coop', 'Coop', '', null, 'Zeta', 'alpha'])).toEqual([
      { value: 'Fun', count: 3 },
      { value: 'coop', count: 2 },
      { value: 'alpha', count: 1 },
      { value: 'Zeta', count: 1 },
    ]);
  });
  it('offers what begins with the text before what contains it, without present tags or the text itself', () => {
    const list = suggestionList(['Arena', 'Arena', 'Sniper Arena', 'arenas', 'Fun', 'Night']);
    expect(matchSuggestions(list, '#are', ['ARENAS']).map((s) => s.value)).toEqual(['Arena', 'Sniper Arena']);
    expect(matchSuggestions(list, 'arena').map((s) => s.value)).toEqual(['arenas', 'Sniper Arena']);
    expect(matchSuggestions(suggestionList('abcdefgh'.split('').map((c) => `x${c}`)), 'x')).toHaveLength(6);
  });
});

describe('the tag field', () => {
  it.each([
    [[], '#Fun, coop,', ['Fun', 'coop'], ''],
    [['Fun', 'coop'], 'fun,', ['Fun', 'coop'], ''],
    [[], ' ## a , ,b,c', ['a', 'b'], 'c'],
    [[], 'no comma', [], 'no comma'],
  ])('%o + %j gives %o and keeps %j', (tags, text, out, rest) => {
    expect(splitTagText(tags, text)).toEqual({ tags: out, rest });
  });
});

describe('"Did you mean" for creators', () => {
  const creators = suggestionList(['Bobby', 'Bobby', 'Bobbi', 'Anna', 'Anna', 'Anne', 'Cleopatra']);
  it.each([
    ['Bob', null], // 2 edits from the nearest, but only 1 allowed up to 4 characters
    ['Ana', 'Anna'],
    ['Bobbx', 'Bobby'], // tie at 1 with Bobbi: more maps win
    ['bobby', 'Bobby'], // compared lower-cased
    ['Bobby', null], // a known creator as typed
    ['Kleopatar', null], // 3 edits: too far
    ['Cleopatrra', 'Cleopatra'],
    ['An', null], // shorter than 3
  ])('%s → %s', (typed, want) => expect(didYouMean(typed, creators)?.value ?? null).toBe(want));
});

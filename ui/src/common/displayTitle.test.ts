import { describe, expect, it } from 'vitest';
import { displayTitle } from './displayTitle';

describe('displayTitle', () => {
  it.each([
    // display name, file name, title
    ['Zombie Run', 'x.pugc', 'Zombie Run'],
    [null, ' 07 Zombie Run.pugc ', 'Zombie Run.pugc'],
    ['  ', 'Alpha.pugc', 'Alpha.pugc'],
    ['12Abc', 'x', 'Abc'],
    ['12 abc', 'x', 'abc'],
    ['12abc', 'x', '12abc'],
    ['123 Abc', 'x', '123 Abc'],
    ['1 Abc', 'x', '1 Abc'],
    ['05 Ärger', 'x', 'Ärger'],
    ['05   Spaced  ', 'x', 'Spaced'],
    // Nothing would be left: the trimmed name stays.
    ['07 ', 'x', '07'],
    ['12', 'x', '12'],
  ])('%j / %j → %j', (displayName, filename, want) => {
    expect(displayTitle(displayName, filename)).toBe(want);
  });
});

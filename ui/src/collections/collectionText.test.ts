import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatTimestamp } from '../common/format';
import { isCollectionPath } from '../inbox/inboxLogic';
import { defaultFileName, joinList, savedFileName } from './collectionText';

afterEach(() => vi.unstubAllGlobals());

describe('the file name an export proposes', () => {
  it.each([
    ['Zombie Nights', 'Zombie Nights.vantrel'],
    ['<>:"/\\|?*', 'Vantrel.vantrel'],
    [' . .. ', 'Vantrel.vantrel'],
    ['', 'Vantrel.vantrel'],
    ['Maps: Best', 'Maps Best.vantrel'],
    ['a \t\n  b', 'a b.vantrel'],
    ['Tour v2. . ', 'Tour v2.vantrel'],
    ['line\u0001break\u001f', 'line break.vantrel'],
  ])('%j gives %j', (title, name) => expect(defaultFileName(title)).toBe(name));
});

describe('the file the saved view names', () => {
  it.each([
    ['/home/mara/Share/Zombies', 'Zombies.vantrel'],
    ['C:\\Users\\mara\\Zombies.VANTREL', 'Zombies.VANTREL'],
    ['/tmp/a.vantrel', 'a.vantrel'],
    ['/tmp/a.zip', 'a.zip.vantrel'],
  ])('%j shows as %j', (path, name) => expect(savedFileName(path)).toBe(name));
});

describe('a collection file', () => {
  it.each([
    ['/in/Tour.vantrel', true],
    ['/in/Tour.VanTrel', true],
    ['/in/Tour.vantrel.zip', false],
    ['/in/vantrel', false],
    ['/in/Tour.pugc', false],
  ])('%j is one: %s', (path, yes) => expect(isCollectionPath(path)).toBe(yes));
});

describe('the creation date', () => {
  it.each([
    ['2026-03-05T10:00:00Z', 'de', '05.03.2026'],
    ['2026-03-05T10:00:00Z', 'en', '5 Mar 2026'],
    ['2026-12-24 12:00:00', 'en', '24 Dec 2026'],
    ['yesterday', 'de', 'yesterday'],
  ])('%j in %s reads %j', (text, lang, shown) => expect(formatTimestamp(text, lang)).toBe(shown));
});

describe('names in running text', () => {
  it('follows the language’s list format', () => {
    expect(joinList(['A', 'B', 'C'], 'en')).toBe('A, B, and C');
    expect(joinList(['A', 'B'], 'de')).toBe('A und B');
    expect(joinList(['A'], 'de')).toBe('A');
  });

  it('joins by ", " where the platform has no list format', () => {
    vi.stubGlobal('Intl', { ...Intl, ListFormat: undefined });
    expect(joinList(['A', 'B', 'C'], 'de')).toBe('A, B, C');
  });
});

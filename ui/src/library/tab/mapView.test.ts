import { describe, expect, it } from 'vitest';
import type { Category, LocalMap } from '../../api/commands';
import {
  applyFilters,
  baseList,
  cardTitle,
  categoryList,
  clickCategory,
  filterCounts,
  matchesSearch,
  matchingTags,
  sortMaps,
  stackMaps,
  type Filters,
} from './mapView';

let next = 1;
function map(p: Partial<LocalMap>): LocalMap {
  return {
    id: next++,
    status: 'installed',
    filename: 'x.pugc',
    displayName: null,
    creator: null,
    version: null,
    tags: [],
    gameMode: null,
    rating: null,
    favorite: false,
    addedAt: '2026-01-01 00:00:00',
    standby: false,
    pubgPrefix: null,
    proposedFilename: '',
    variantLabel: null,
    variantFix: false,
    variantOf: null,
    variantCount: 0,
    variantOutdated: false,
    variantSuggestion: null,
    thumbnailPath: null,
    thumbnailFit: null,
    trashedAt: null,
    sourceUrl: null,
    summary: null,
    description: null,
    playlistIds: [],
    ...p,
  };
}
const names = (l: LocalMap[]) => l.map((m) => m.displayName ?? m.filename);
const none: Filters = { status: 'installed', search: '', categories: [], tags: [], unnamedOnly: false, variants: 'all', placement: 'all' };

describe('card title', () => {
  it.each([
    ['01 Sniper Alley', 'Sniper Alley'],
    ['07Sniper', 'Sniper'],
    ['07sniper', '07sniper'],
    ['  12  ', '12'],
    ['12 ', '12'],
    ['123 Rooftops', '123 Rooftops'],
  ])('%j gives %j', (name, title) => {
    expect(cardTitle(map({ displayName: name }))).toBe(title);
  });
});

describe('search', () => {
  const m = map({ displayName: 'Big map', filename: 'big.pugc', creator: 'creator', tags: ['FunRace', 'Duo'] });
  it.each([
    ['#', true],
    ['#fun', true],
    ['#race', true],
    ['#solo', false],
    ['CREATOR', true],
    ['map creator', false],
    ['big.pugc', true],
    ['funrace', true],
    ['', true],
  ])('%j matches: %s', (q, hit) => {
    expect(matchesSearch(m, q)).toBe(hit);
  });
});

describe('filters and their counts', () => {
  const list = [
    map({ displayName: 'A', gameMode: 'Deathmatch', tags: ['Duo'] }),
    map({ displayName: 'B', gameMode: ' deathmatch ', variantLabel: 'Night', standby: true }),
    map({ displayName: 'C', gameMode: null, proposedFilename: 'C new.pugc', filename: 'C.pugc' }),
    map({ displayName: 'D', status: 'archived', standby: true }),
    map({ displayName: 'E', status: 'trashed' }),
  ];
  it.each<[Partial<Filters>, string[]]>([
    [{}, ['A', 'B', 'C']],
    [{ categories: ['DEATHMATCH'] }, ['A', 'B']],
    [{ categories: [''] }, ['C']],
    [{ tags: ['duo'] }, ['A']],
    [{ unnamedOnly: true }, ['C']],
    [{ variants: 'hide' }, ['A', 'C']],
    [{ variants: 'only' }, ['B']],
    [{ placement: 'pubg' }, ['A', 'C']],
    [{ placement: 'standby' }, ['B']],
    [{ status: 'archived' }, ['D']],
    [{ status: 'trashed' }, ['E']],
  ])('%j keeps %j', (f, kept) => {
    const all = { ...none, ...f };
    expect(names(applyFilters(baseList(list, all.status, all.search), all))).toEqual(kept);
  });

  it('counts over status and search only, not over the other filters', () => {
    expect(filterCounts(baseList(list, 'installed', ''))).toEqual({ variants: 1, pubg: 2, standby: 1 });
    expect(filterCounts(baseList(list, 'archived', ''))).toEqual({ variants: 0, pubg: 0, standby: 1 });
  });

  it('offers matching tags, most maps first, then by name', () => {
    const l = [map({ tags: ['FunRace', 'fun'] }), map({ tags: ['Fun', 'Funky'] }), map({ tags: ['funky'] })];
    expect(matchingTags(l, 'fun')).toEqual([
      { tag: 'fun', count: 2 },
      { tag: 'Funky', count: 2 },
      { tag: 'FunRace', count: 1 },
    ]);
  });
});

describe('sorting', () => {
  it('by rating: highest first, unrated after 1 star, equals by name with numbers in order', () => {
    const l = [
      map({ displayName: 'Map 10', rating: 3 }),
      map({ displayName: 'none', rating: null }),
      map({ displayName: 'Map 2', rating: 3 }),
      map({ displayName: 'low', rating: 1 }),
    ];
    expect(names(sortMaps(l, 'rating'))).toEqual(['Map 2', 'Map 10', 'low', 'none']);
  });
  it('by name ignores case and accents; added is newest first', () => {
    const l = [
      map({ displayName: 'émile', addedAt: '2026-01-02' }),
      map({ displayName: 'Zulu', addedAt: '2026-01-03' }),
      map({ displayName: 'anna', addedAt: '2026-01-01' }),
    ];
    expect(names(sortMaps(l, 'name'))).toEqual(['anna', 'émile', 'Zulu']);
    expect(names(sortMaps(l, 'added'))).toEqual(['Zulu', 'émile', 'anna']);
  });
  it('by name as the card shows it, the hidden in-game number breaking ties', () => {
    const l = [
      map({ displayName: '01 Zulu' }),
      map({ displayName: 'Bravo' }),
      map({ displayName: '03 Alpha' }),
      map({ displayName: '02 Alpha' }),
      map({ displayName: null, filename: '04Charlie.pugc' }),
    ];
    expect(names(sortMaps(l, 'name'))).toEqual(['02 Alpha', '03 Alpha', 'Bravo', '04Charlie.pugc', '01 Zulu']);
  });
  it('by creator and category: the ones without come last', () => {
    const l = [map({ displayName: 'A' }), map({ displayName: 'B', creator: 'zed', gameMode: 'TDM' }), map({ displayName: 'C', creator: 'Anna', gameMode: 'Arena' })];
    expect(names(sortMaps(l, 'creator'))).toEqual(['C', 'B', 'A']);
    expect(names(sortMaps(l, 'category'))).toEqual(['C', 'B', 'A']);
  });
});

describe('stacks', () => {
  it('gathers shown variants under their base at the member with an in-game number', () => {
    const base = map({ displayName: 'Base' });
    const v1 = map({ displayName: 'V1', variantOf: base.id });
    const v2 = map({ displayName: 'V2', variantOf: base.id, pubgPrefix: '03' });
    const other = map({ displayName: 'Other' });
    const stacks = stackMaps([v1, base, other, v2]);
    expect(stacks.map((s) => [s.rep.displayName, names(s.members)])).toEqual([
      ['Other', ['Other']],
      ['V2', ['Base', 'V1', 'V2']],
    ]);
  });
  it('a variant whose base is filtered out gets its own card', () => {
    const v = map({ displayName: 'V', variantOf: 9999 });
    expect(stackMaps([v]).map((s) => s.members.length)).toEqual([1]);
  });
});

describe('category list of the sidebar', () => {
  const cat = (id: number, name: string, sortOrder: number): Category => ({
    id, name, sortOrder, keywords: [], builtin: true, builtinKey: null, color: '#fff', icon: '',
  });
  const defined = [cat(1, 'Zombie', 0), cat(2, 'Arena', 1), cat(3, 'Empty', 2)];
  const list = [map({ gameMode: 'zombie' }), map({ gameMode: 'Arena' }), map({ gameMode: 'Custom' }), map({ gameMode: 'custom' }), map({})];

  it('lists defined ones in stored or name order, then undefined ones, "no category" last; empty ones only when selected', () => {
    const shown = (sort: 'custom' | 'name', selected: string[] = []) =>
      categoryList(list, defined, selected, sort).map((e) => `${e.name}:${e.count}`);
    expect(shown('custom')).toEqual(['Zombie:1', 'Arena:1', 'Custom:2', ':1']);
    expect(shown('name')).toEqual(['Arena:1', 'Zombie:1', 'Custom:2', ':1']);
    expect(shown('custom', ['Empty', 'Ghost'])).toEqual(['Zombie:1', 'Arena:1', 'Empty:0', 'Custom:2', 'Ghost:0', ':1']);
  });

  it.each<[string[], string, boolean, string[]]>([
    [[], 'Arena', false, ['Arena']],
    [['Arena'], 'arena', false, []],
    [['Arena', 'Zombie'], 'Arena', false, ['Arena']],
    [['Arena'], 'Zombie', true, ['Arena', 'Zombie']],
    [['Arena', 'Zombie'], 'ARENA', true, ['Zombie']],
  ])('selected %j, click on %j (add: %s) gives %j', (sel, name, add, out) => {
    expect(clickCategory(sel, name, add)).toEqual(out);
  });
});

import { describe, expect, it } from 'vitest';
import type { CleanupAnalysis, CleanupGroupRow, CleanupNameRow } from '../api/commands';
import i18next from '../i18n';
import { mapRecord } from '../test/mapRecord';
import {
  backTarget,
  categoryChips,
  favoriteCandidates,
  groupOutcome,
  groupPicks,
  initialNameEdit,
  itemOutcome,
  nameChoice,
  NO_TOTALS,
  savedTags,
  stepList,
  summaryText,
  tileName,
  toggleChosen,
  versionLabel,
  type NameEdit,
} from './wizardLogic';

const en = i18next.getFixedT('en');
const de = i18next.getFixedT('de');

const analysis = (over: Partial<CleanupAnalysis>): CleanupAnalysis => ({
  mapCount: 3,
  names: [],
  categories: [],
  groups: [],
  firstPlaylist: false,
  ...over,
});

const nameRow = (over: Partial<CleanupNameRow> = {}): CleanupNameRow => ({
  mapId: 1,
  currentFilename: 'harbor_run.pugc',
  displayName: 'Harbor Run',
  version: '1.2',
  creator: 'Mo',
  category: null,
  proposedFilename: 'Harbor Run v1.2 - Mo.pugc',
  sure: true,
  checked: true,
  reason: null,
  storedName: null,
  storedVersion: null,
  storedCreator: null,
  ...over,
});

const group = (over: Partial<CleanupGroupRow>): CleanupGroupRow => ({
  kind: 'version',
  keepId: 1,
  keepName: 'Keep',
  keepFilename: 'Keep.pugc',
  keepLabel: null,
  otherId: 2,
  otherName: 'Other',
  otherFilename: 'Other.pugc',
  otherLabel: null,
  variantLabel: null,
  archiveOriginal: false,
  ...over,
});

const row = { sure: nameRow(), cats: [{ mapId: 1, name: 'A', suggested: null, similarTo: null, nameContains: null, preselected: null }] };

describe('the step list and the way back', () => {
  it.each([
    ['everything', analysis({ names: [row.sure], categories: row.cats, groups: [group({})], firstPlaylist: true }), ['names', 'categories', 'groups', 'favorites']],
    ['only the first playlist: one step', analysis({ firstPlaylist: true }), ['favorites']],
    ['nothing', analysis({}), []],
    ['categories and groups', analysis({ categories: row.cats, groups: [group({})] }), ['categories', 'groups']],
  ])('%s', (_what, a, steps) => {
    expect(stepList(a)).toEqual(steps);
  });

  it('leads back to the overview from names, to an unapplied step before, and nowhere after an applied one', () => {
    const steps = ['names', 'categories', 'groups'] as const;
    expect(backTarget([...steps], 'names', [])).toBe('overview');
    expect(backTarget([...steps], 'categories', [])).toBe('names');
    expect(backTarget([...steps], 'categories', ['names'])).toBeNull();
    expect(backTarget(['groups', 'favorites'], 'groups', [])).toBeNull();
    expect(backTarget(['groups', 'favorites'], 'favorites', [])).toBe('groups');
  });
});

describe('a name row', () => {
  const edit = (over: Partial<NameEdit>): NameEdit => ({ ...initialNameEdit(nameRow()), ...over });

  it.each([
    ['as the analysis proposed', {}, { mapId: 1, displayName: 'Harbor Run', version: '1.2', creator: 'Mo' }],
    ['edited, trimmed', { displayName: '  Harbour Run ', version: ' 2 ', creator: ' Ann ' }, { mapId: 1, displayName: 'Harbour Run', version: '2', creator: 'Ann' }],
    ['blank name: the proposal; blank version and creator: null', { displayName: '  ', version: ' ', creator: '' }, { mapId: 1, displayName: 'Harbor Run', version: null, creator: null }],
  ])('sends its choice %s', (_what, over, choice) => {
    expect(nameChoice(nameRow(), edit(over))).toEqual(choice);
  });

  it('starts from the analysis, a missing version or creator as empty text', () => {
    expect(initialNameEdit(nameRow({ version: null, creator: null, checked: false }))).toEqual({
      ticked: false,
      editing: false,
      displayName: 'Harbor Run',
      version: '',
      creator: '',
    });
  });

  it.each([
    ['a new version and creator beside no stored ones', nameRow(), {}, false,
      [{ kind: 'version', old: '–', value: '1.2' }, { kind: 'creator', old: '–', value: 'Mo' }]],
    ['stored values kept: shown without an old one', nameRow({ storedVersion: '1.2', storedCreator: ' Mo ' }), {}, false,
      [{ kind: 'version', old: null, value: '1.2' }, { kind: 'creator', old: null, value: 'Mo' }]],
    ['stored values removed', nameRow({ version: null, creator: null, storedVersion: '3', storedCreator: 'Ann' }), {}, false,
      [{ kind: 'version', old: '3', value: null }, { kind: 'creator', old: 'Ann', value: null }]],
    ['nothing before or after: no tags', nameRow({ version: null, creator: null }), {}, false, []],
    ['the name only while the file name stays', nameRow({ version: null, creator: null, storedName: ' 03 Harbor ' }), {}, true,
      [{ kind: 'name', old: '03 Harbor', value: 'Harbor Run' }]],
    ['no name tag when the file name changes', nameRow({ version: null, creator: null, storedName: 'Harbor' }), {}, false, []],
    ['no name tag for the same name', nameRow({ version: null, creator: null, storedName: 'Harbor Run ' }), {}, true, []],
    ['an edited name against the stored one, and the category', nameRow({ version: null, creator: null, storedName: 'Old', category: 'Race' }),
      { displayName: ' New ' }, true, [{ kind: 'name', old: 'Old', value: 'New' }, { kind: 'category', old: null, value: 'Race' }]],
  ])('shows its saved tags: %s', (_what, r, over, stays, tags) => {
    expect(savedTags(r, { ...initialNameEdit(r), ...over }, stays)).toEqual(tags);
  });
});

describe('the groups', () => {
  it.each([
    [null, 'The older version', 'Der ältere Stand'],
    ['', 'The older version', 'Der ältere Stand'],
    ['1.2', 'v1.2', 'v1.2'],
    ['10', 'v10', 'v10'],
    ['2026-03-05', 'as of 2026-03-05', 'Stand 05.03.2026'],
    ['v1.2', 'v1.2', 'v1.2'],
    ['1..2', '1..2', '1..2'],
    ['2026-3-05', '2026-3-05', '2026-3-05'],
    ['Beta', 'Beta', 'Beta'],
  ])('shows the version label %j', (label, english, german) => {
    expect(versionLabel(label, en)).toBe(english);
    expect(versionLabel(label, de)).toBe(german);
  });

  it('sends one pick per row, the archive only for an applied fix', () => {
    const groups = [
      group({ kind: 'fix', otherId: 2, archiveOriginal: true }),
      group({ kind: 'fix', otherId: 3, archiveOriginal: true }),
      group({ kind: 'version', otherId: 4 }),
      group({ kind: 'duplicate', otherId: 5 }),
    ];
    const choices = [
      { apply: true, archive: true },
      { apply: false, archive: true },
      { apply: true, archive: true },
      { apply: false, archive: false },
    ];
    expect(groupPicks(groups, choices)).toEqual([
      { kind: 'fix', keepId: 1, otherId: 2, apply: true, archiveOriginal: true },
      { kind: 'fix', keepId: 1, otherId: 3, apply: false, archiveOriginal: false },
      { kind: 'version', keepId: 1, otherId: 4, apply: true, archiveOriginal: false },
      { kind: 'duplicate', keepId: 1, otherId: 5, apply: false, archiveOriginal: false },
    ]);
  });

  it('counts applied suggestions by kind and names the failures by the other map', () => {
    const groups = [
      group({ kind: 'version', otherName: 'Old Run' }),
      group({ kind: 'fix', otherName: 'Run Fix', otherId: 3 }),
      group({ kind: 'duplicate', otherName: 'Copy', otherId: 4 }),
      group({ kind: 'variant', otherName: 'Night', otherId: 5 }),
      group({ kind: 'version', otherName: 'Older', otherId: 6 }),
    ];
    const picks = groupPicks(groups, [
      { apply: true, archive: false },
      { apply: true, archive: false },
      { apply: false, archive: false },
      { apply: true, archive: false },
      { apply: true, archive: false },
    ]);
    const results = [
      { otherId: 2, ok: true, error: null },
      { otherId: 3, ok: false, error: 'The map no longer exists.' },
      { otherId: 4, ok: true, error: null },
      { otherId: 5, ok: true, error: null },
      { otherId: 6, ok: false, error: null },
    ];
    expect(groupOutcome(groups, picks, results, en)).toEqual({
      counts: { versions: 1, variants: 1 },
      problems: ['Run Fix: The map no longer exists.', "Older: Didn't work."],
    });
  });
});

describe('names and categories applied', () => {
  it('counts the maps that worked and gives a line for each that did not', () => {
    const results = [
      { id: 1, ok: true, filename: 'A.pugc', error: null },
      { id: 2, ok: false, filename: 'b.pugc', error: 'The name is taken.' },
      { id: 3, ok: false, filename: 'c.pugc', error: null },
    ];
    expect(itemOutcome('names', results, de)).toEqual({
      counts: { names: 1 },
      problems: ['b.pugc: The name is taken.', 'c.pugc: Hat nicht geklappt.'],
    });
  });
});

describe('the summary', () => {
  it('lists the non-zero totals in their order, the playlist last', () => {
    const totals = { ...NO_TOTALS, favorites: 3, names: 1, duplicates: 2, versions: 4, playlists: 1 };
    expect(summaryText(totals, 'My top maps', en)).toBe(
      '1 name adjusted · 4 versions merged · 2 duplicate files sorted out · 3 favorites set · Playlist “My top maps” created',
    );
    expect(summaryText({ ...NO_TOTALS, categories: 2, fixes: 1, variants: 1 }, null, de)).toBe(
      '2 Kategorien gesetzt · 1 Fix verknüpft · 1 Variante verknüpft',
    );
  });

  it('says nothing changed without totals, and names no playlist it does not know', () => {
    expect(summaryText(NO_TOTALS, null, en)).toBe('Nothing changed.');
    expect(summaryText({ ...NO_TOTALS, playlists: 1 }, null, de)).toBe('Nichts verändert.');
  });
});

describe('the favourites', () => {
  const m = (id: number, displayName: string | null, over: Record<string, unknown> = {}) =>
    mapRecord({ id, displayName, filename: `file${id}.pugc`, ...over });

  it('lists the installed maps in German order: case and accents ignored, numbers by value', () => {
    const maps = [
      m(1, 'Map 10'),
      m(2, 'Äpfel'),
      m(3, 'Map 2'),
      m(4, 'apfel'),
      m(5, null, { filename: 'Zulu.pugc' }),
      m(6, 'Birne', { status: 'archived' }),
      m(7, 'Bär'),
    ];
    expect(favoriteCandidates(maps).map((x) => x.id)).toEqual([2, 4, 7, 3, 1, 5]);
  });

  it('orders the chips by count, then by name', () => {
    const maps = [
      m(1, 'a', { gameMode: 'Zombie' }),
      m(2, 'b', { gameMode: 'Race' }),
      m(3, 'c', { gameMode: 'Zombie' }),
      m(4, 'd', { gameMode: 'Arena' }),
      m(5, 'e', { gameMode: null }),
    ];
    expect(categoryChips(maps)).toEqual([
      { name: 'Zombie', count: 2 },
      { name: 'Arena', count: 1 },
      { name: 'Race', count: 1 },
    ]);
  });

  it('keeps the ids chosen at first, appends new ones and drops unchosen ones', () => {
    let chosen = [4, 2];
    chosen = toggleChosen(chosen, 7);
    chosen = toggleChosen(chosen, 4);
    chosen = toggleChosen(chosen, 1);
    expect(chosen).toEqual([2, 7, 1]);
  });

  it('names a tile without its sort number and with its variant label', () => {
    expect(tileName(m(1, ' 07 Harbor Run ', { variantLabel: 'Night' }))).toBe('Harbor Run [Night]');
    expect(tileName(m(2, null, { filename: 'Plain.pugc' }))).toBe('Plain.pugc');
  });
});

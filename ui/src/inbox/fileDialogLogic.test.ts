import { describe, expect, it } from 'vitest';
import type { Category, InboxNameProposal, MapRecord, Playlist, PugcInfo } from '../api/commands';
import { inboxFile } from '../test/inboxFiles';
import {
  AUTO_CATEGORY,
  categoryFromText,
  defaultPlaylist,
  offeredMaps,
  parsedFields,
  proposalFields,
  suggestions,
  takeOverRequest,
  versionStart,
  withCollection,
  withInfo,
  withoutInfo,
  type MapFields,
  type RequestInput,
} from './fileDialogLogic';

const parse: InboxNameProposal = {
  proposedFilename: 'Zombie Run by Kes.pugc',
  parsedMode: null,
  parsedName: 'Zombie Run',
  parsedCreator: 'Kes',
  parsedVersion: 'v1',
  detectedCategory: null,
};
const category = (id: number, name: string, keywords: string[]): Category => ({
  id, name, keywords, sortOrder: id, builtin: false, builtinKey: null, color: '#888888', icon: 'tag',
});
const cats: Category[] = [category(1, 'Zombie', ['Untote']), category(2, 'Parkour', ['jump', 'fun'])];
const info: PugcInfo = {
  url: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/zr',
  title: 'Zombie Run II by Kestrel',
  creator: 'Kestrel',
  categories: ['Zombie'],
  fileIds: [1],
  fileNames: [],
  summary: 'Run.',
  description: 'From them.',
  mainFile: null,
  images: [],
};

describe('versionStart', () => {
  it.each([
    ['a newer file', { newVersionOf: 7 }, null, { assignment: 'version', mapId: 7, label: '2026-12-31' }],
    [
      'a deleted older version',
      { olderVersionOf: 5, olderVersionLabel: 'v0.9', olderVersionHasFile: false },
      null,
      { assignment: 'version', mapId: 5, label: 'v0.9' },
    ],
    [
      'an archived older version',
      { olderVersionOf: 5, olderVersionLabel: 'v0.9', olderVersionHasFile: true },
      null,
      { assignment: 'own', mapId: null, label: '2026-12-31' },
    ],
    ['neither', {}, null, { assignment: 'own', mapId: null, label: '2026-12-31' }],
  ] as const)('%s', (_, over, stored, want) => {
    expect(versionStart(inboxFile(over), stored)).toMatchObject(want);
  });

  it.each([
    [null, null, 'archive'],
    ['delete', 'delete', 'delete'],
    ['archive', 'archive', 'archive'],
    ['Delete', null, 'archive'],
  ])('stored %j remembers %j and starts with %j', (stored, remembered, oldVersion) => {
    expect(versionStart(inboxFile(), stored)).toMatchObject({ remembered, oldVersion });
  });
});

describe('defaultPlaylist', () => {
  const pl = (id: number, active: boolean, isFavorites = false) => ({ id, active, isFavorites }) as Playlist;
  it.each([
    [[pl(1, true, true), pl(2, false), pl(3, true)], 3],
    [[pl(1, true, true), pl(2, false)], 1],
    [[pl(1, false)], null],
    [[], null],
  ])('%#', (lists, want) => {
    expect(defaultPlaylist(lists)?.id ?? null).toBe(want);
  });
});

const fields = (over: Partial<MapFields> = {}): MapFields => ({ ...parsedFields(parse), ...over });

describe('an info in the fields', () => {
  it('takes title, creator, link, texts and category; the version only from the matched info', () => {
    const typed = fields({ targetEdited: true, tags: ['Mine'] });
    const applied = withInfo(typed, parse, info, cats, 'v1.2');
    expect(applied).toEqual({
      ...typed,
      name: 'Zombie Run II',
      creator: 'Kestrel',
      sourceUrl: info.url,
      summary: 'Run.',
      description: 'From them.',
      category: 'Zombie',
      version: 'v1.2',
      prefill: 'v1.2',
      targetEdited: false,
    });
    expect(withInfo(typed, parse, info, cats, undefined)).toMatchObject({ version: 'v1', prefill: null });
  });

  it('falls back to the parsed creator and to automatic for an unmatched category', () => {
    const applied = withInfo(fields(), parse, { ...info, creator: null, title: 'Zombie Run - kes', categories: ['Misc'] }, cats, undefined);
    expect(applied).toMatchObject({ name: 'Zombie Run', creator: 'Kes', category: AUTO_CATEGORY });
  });

  it('deselecting brings the parsed values back', () => {
    const applied = withInfo(fields({ targetName: 'Mine.pugc', tags: ['T'] }), parse, info, cats, 'v1.2');
    expect(withoutInfo(applied, parse)).toEqual({ ...fields(), tags: ['T'] });
  });
});

describe('withCollection', () => {
  const item = {
    itemId: 9, collectionTitle: 'Evening', sender: 'Ana', name: 'Sky Tower', creator: 'Bo', version: 'v3',
    category: 'parkour', tags: ['Jump'], rating: 4, sourceUrl: 'https://x.example/s',
  };
  it('fills what the item has and keeps the rest', () => {
    expect(withCollection(fields({ targetEdited: true }), item, cats)).toEqual(
      fields({ name: 'Sky Tower', creator: 'Bo', version: 'v3', prefill: 'v3', sourceUrl: 'https://x.example/s', category: 'Parkour', tags: ['Jump'] }),
    );
    const bare = { ...item, creator: null, version: null, category: 'Nope', tags: [], sourceUrl: null };
    expect(withCollection(fields(), bare, cats)).toEqual(fields({ name: 'Sky Tower' }));
  });
});

describe('categoryFromText', () => {
  it.each([
    ['Flee the undead: untote everywhere', 'Zombie'],
    ['zombie-parkour, jump jump!', 'Parkour'],
    ['zombie and parkour', null],
    // "fun" is left out, a word inside another word does not count.
    ['fun fun fun, zombies', null],
    ['', null],
  ])('%j suggests %j', (text, want) => {
    expect(categoryFromText(cats, text, '')).toBe(want);
  });
  it('reads summary and description together', () => {
    expect(categoryFromText(cats, 'zombie', 'zombie parkour')).toBe('Zombie');
  });
});

const map = (over: Partial<MapRecord>): MapRecord => ({ id: 1, filename: 'a.pugc', displayName: null, status: 'installed', ...over });

describe('suggestions and offered maps', () => {
  const maps = [
    map({ id: 1, creator: 'kestrel', tags: ['Parkour'] }),
    map({ id: 2, creator: 'Kestrel ', tags: ['parkour', 'Event'] }),
    map({ id: 3, creator: 'Kestrel', tags: ['parkour'] }),
    map({ id: 4, creator: 'Trash', tags: ['Gone'], status: 'trashed' }),
    map({ id: 5, creator: '  ' }),
  ];
  it('offers the most frequent spelling of each group, trash left out', () => {
    expect(suggestions(maps, (m) => [m.creator])).toEqual(['Kestrel']);
    expect(suggestions(maps, (m) => m.tags ?? [])).toEqual(['parkour', 'Event']);
  });

  it('lists maps by display title without the in-game prefix, archived marked', () => {
    const got = offeredMaps(
      [
        map({ id: 1, filename: 'ZZ_07 Bravo.pugc', displayName: '07 Bravo', pubgPrefix: 'ZZ_' }),
        map({ id: 2, filename: 'Alpha.pugc', status: 'archived' }),
        map({ id: 3, filename: 'Gone.pugc', status: 'trashed' }),
      ],
      ' (archived)',
    );
    expect(got).toEqual([
      { id: 2, label: 'Alpha.pugc — Alpha.pugc (archived)' },
      { id: 1, label: 'Bravo — 07 Bravo.pugc' },
    ]);
  });
});

describe('takeOverRequest', () => {
  const file = inboxFile({ absolutePath: '/in/Zombie Run.pugc', collection: null });
  const filled = fields({
    name: ' Zombie Run ', creator: '', version: ' v1.2 ', prefill: 'v1.2', category: 'Zombie',
    sourceUrl: ' https://x ', summary: '', description: ' D ', tags: ['Parkour'], targetName: 'Zombie Run.pugc',
  });
  const input = (over: Partial<RequestInput>): RequestInput => ({
    file, assignment: 'own', fields: filled, mapId: 7, versionLabel: 'v0.9', initialLabel: 'v0.9',
    oldVersion: 'delete', playlistId: 3, infoPath: '/in/pugc-info-z.json', ...over,
  });

  it('a new map sends its fields trimmed, null where empty', () => {
    expect(takeOverRequest(input({}))).toEqual({
      sourcePath: '/in/Zombie Run.pugc', targetFilename: 'Zombie Run.pugc', displayName: 'Zombie Run', gameMode: 'Zombie',
      creator: null, version: 'v1.2', versionPrefilled: true, sourceUrl: 'https://x', summary: null, description: 'D',
      versionOf: null, oldVersion: null, versionLabel: null, playlistId: 3, infoPath: '/in/pugc-info-z.json',
      collectionItemId: null, tags: ['Parkour'],
    });
  });

  it.each([
    [{ version: 'v1.3', prefill: 'v1.2' }, false],
    [{ version: '', prefill: '' }, false],
    [{ version: 'v1.2', prefill: null }, false],
    [{ version: 'v1.2 ', prefill: ' v1.2' }, true],
  ])('versionPrefilled for %j is %j', (over, want) => {
    expect(takeOverRequest(input({ fields: { ...filled, ...over } })).versionPrefilled).toBe(want);
  });

  it('a new map with the automatic category sends none', () => {
    expect(takeOverRequest(input({ fields: { ...filled, category: AUTO_CATEGORY }, playlistId: null }))).toMatchObject({
      gameMode: null,
      playlistId: null,
    });
  });

  it('a version sends only the map, the choice, the texts and a changed label', () => {
    const item = { itemId: 9 } as NonNullable<typeof file.collection>;
    const version = takeOverRequest(input({ assignment: 'version', file: { ...file, collection: item } }));
    expect(version).toEqual({
      sourcePath: '/in/Zombie Run.pugc', targetFilename: '', displayName: null, gameMode: null, creator: null,
      version: null, versionPrefilled: false, sourceUrl: 'https://x', summary: null, description: 'D', versionOf: 7,
      oldVersion: 'delete', versionLabel: null, playlistId: null, infoPath: '/in/pugc-info-z.json',
      collectionItemId: 9, tags: [],
    });
    expect(takeOverRequest(input({ assignment: 'version', versionLabel: ' v2 ' })).versionLabel).toBe('v2');
    expect(takeOverRequest(input({ assignment: 'version', versionLabel: '  ' })).versionLabel).toBeNull();
  });
});

describe('proposalFields', () => {
  it('leaves out empty fields and the automatic category', () => {
    expect(proposalFields(fields({ name: ' A ', creator: ' ', version: '', category: AUTO_CATEGORY }))).toEqual({ name: 'A' });
    expect(proposalFields(fields({ category: 'Zombie' }))).toEqual({ name: 'Zombie Run', creator: 'Kes', version: 'v1', category: 'Zombie' });
  });
});

import i18next from 'i18next';
import { beforeAll, describe, expect, it } from 'vitest';
import '../i18n';
import type { Category, PugcInfo } from '../api/commands';
import {
  buildQueue,
  fileNameKey,
  firstUnseen,
  mapPage,
  metadataUpdate,
  missingOf,
  reviewRows,
  shortLink,
  textSummary,
  versionFromLabel,
  type FillMap,
} from './fillInfosLogic';

beforeAll(async () => {
  await i18next.changeLanguage('en');
});

let nextId = 1;
const map = (over: Partial<FillMap> = {}): FillMap =>
  ({
    id: nextId++, status: 'installed', filename: 'Arena.pugc', displayName: null, creator: null, version: null, tags: ['x'],
    gameMode: null, rating: 4, favorite: false, addedAt: '', standby: false, pubgPrefix: null, proposedFilename: '',
    variantLabel: null, variantFix: false, variantOf: null, variantCount: 0, variantOutdated: false, variantSuggestion: null,
    thumbnailPath: null, thumbnailFit: null, trashedAt: null, sourceUrl: null, summary: null, description: null,
    playlistIds: [], categorySource: 'hint', detectedCategory: null, notes: 'mine', fileHash: null, fileSize: null,
    originalFilename: null, variantBaseLabel: null, updatedAt: '',
    ...over,
  }) as FillMap;

const info = (over: Partial<PugcInfo> = {}): PugcInfo => ({
  url: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/arena',
  title: 'Arena',
  creator: null,
  categories: [],
  fileIds: [],
  fileNames: [],
  summary: null,
  description: null,
  mainFile: null,
  images: [],
  ...over,
});

const cat = (id: number, name: string, keywords: string[] = []): Category => ({
  id, name, keywords, sortOrder: id, builtin: false, builtinKey: null, color: '#888888', icon: 'tag',
});

const LINK = 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/arena';

describe('the queue', () => {
  it('holds installed and archived maps that lack infos, no variants, none set aside, by title without case or accents', () => {
    const maps = [
      map({ displayName: 'zulu' }),
      map({ displayName: 'Éclair', status: 'archived' }),
      map({ displayName: 'eagle' }),
      map({ displayName: '07 Alpha' }),
      map({ displayName: 'Trashed', status: 'trashed' }),
      map({ displayName: 'Wish', status: 'wish' }),
      map({ displayName: 'Variant', variantOf: 1 }),
      map({ displayName: 'Labelled', variantLabel: 'night' }),
      map({ displayName: 'Complete', sourceUrl: LINK, summary: 'Run.' }),
      map({ displayName: 'Only text', summary: 'Run.' }),
      map({ displayName: 'Aside' }),
    ];
    const aside = maps[maps.length - 1].id;
    const titles = (q: FillMap[]) => q.map((m) => m.displayName);
    expect(titles(buildQueue(maps, [aside], 'de'))).toEqual(['07 Alpha', 'eagle', 'Éclair', 'Only text', 'zulu']);
    // One map, whatever it lacks or whether it is set aside.
    expect(titles(buildQueue(maps, [aside], 'de', maps[8].id))).toEqual(['Complete']);
    expect(titles(buildQueue(maps, [aside], 'de', aside))).toEqual(['Aside']);
  });

  it.each([
    // source link, summary, description, lacks link, lacks text
    [null, null, null, true, true],
    ['  ', 'Run.', null, true, false],
    [LINK, ' ', null, false, true],
    [LINK, null, 'Long.', false, false],
  ])('a map with %j, %j, %j lacks a link: %j, a text: %j', (sourceUrl, summary, description, link, text) => {
    expect(missingOf({ sourceUrl, summary, description })).toEqual({ link, text });
  });
});

describe('the page of a map', () => {
  it.each([
    [{ sourceUrl: ` ${LINK} ` }, { url: LINK, known: true }],
    [{ sourceUrl: 'https://example.com/arena', displayName: 'Sky Tower (v2)' }, { url: 'https://www.curseforge.com/pubg-battlegrounds/search?search=Sky%20Tower', known: false }],
    [{ displayName: ' ', filename: '07 Big_Arena.pugc' }, { url: 'https://www.curseforge.com/pubg-battlegrounds/search?search=Big%20Arena', known: false }],
    [{ displayName: '(x)', filename: 'x.pugc' }, null],
  ])('%j opens %j', (over, want) => {
    expect(mapPage(map(over), i18next.t)).toEqual(want);
  });
});

describe('the version from a main file label', () => {
  it.each([
    ['v1.2.10', '1.2.10'],
    [' V.2 ', '2'],
    ['1.2.3.4', '1.2.3.4'],
    ['1.2.3.4.5', null],
    ['1.2 beta', null],
    ['1234567', null],
    ['v', null],
    ['', null],
  ])('%j gives %j', (label, want) => {
    expect(versionFromLabel(label)).toBe(want);
  });

  it.each([
    [' Arena (2).PUGC ', 'arena'],
    ['Arena(12)', 'arena'],
    ['(2)', '(2)'],
    ['Arena (1234)', 'arena (1234)'],
    ['.pugc', ''],
  ])('the file name %j compares as %j', (name, key) => {
    expect(fileNameKey(name)).toBe(key);
  });
});

describe('the review rows', () => {
  const full = info({
    url: LINK,
    title: 'Arena by Kestrel',
    creator: 'Kestrel',
    summary: 'Run.',
    description: 'Long.',
    mainFile: { id: 5, label: 'v1.2.10', name: 'Arena (1).pugc' },
    categories: ['Zombie'],
  });
  const keys = (rows: { key: string; on: boolean }[]) => rows.map((r) => `${r.key}${r.on ? '+' : ''}`);

  it('offers every field the page fills, ticked over empty fields, the ticked first', () => {
    const m = map({ creator: 'Other', version: '1.0', displayName: 'Arena' });
    const rows = reviewRows(m, full, [cat(1, 'ZOMBIE')]);
    expect(keys(rows)).toEqual(['sourceUrl+', 'summary+', 'description+', 'category+', 'version', 'creator']);
    expect(rows.find((r) => r.key === 'version')).toEqual({ key: 'version', before: '1.0', after: '1.2.10', on: false, note: { kind: 'main' } });
  });

  it('names rows only where the page differs, both sides trimmed', () => {
    const m = map({ sourceUrl: ` ${LINK}`, summary: 'Run. ', description: 'Long.', creator: 'Kestrel', displayName: 'Arena', version: '1.2.10', gameMode: 'ZOMBIE' });
    expect(reviewRows(m, full, [cat(1, 'ZOMBIE')])).toEqual([]);
  });

  it.each([
    // main file name, map file, original file, rows
    ['Arena (1).pugc', 'Arena.pugc', null, ['sourceUrl+', 'version+', 'name+']],
    ['arena v2.pugc', '07 Arena.pugc', 'Arena v2.pugc', ['sourceUrl+', 'version+', 'name+']],
    ['Other.pugc', 'Arena.pugc', null, ['sourceUrl+', 'name+', 'version']],
    [null, 'Arena.pugc', null, ['sourceUrl+', 'name+', 'version']],
  ])('a main file %j against %j / %j gives %j', (name, filename, originalFilename, want) => {
    const i = info({ mainFile: { id: 1, label: 'v2', name } });
    expect(keys(reviewRows(map({ filename, originalFilename }), i, []))).toEqual(want);
  });

  it('takes no version from a label that is no version', () => {
    const i = info({ mainFile: { id: 1, label: '1.2 beta', name: 'Arena.pugc' } });
    expect(keys(reviewRows(map(), i, []))).toEqual(['sourceUrl+', 'name+']);
  });

  it.each([
    // info categories, category row value, note
    [['Survival', 'Zombie Maps'], 'ZOMBIE', { kind: 'categories', list: 'Survival, Zombie Maps' }],
    [['zombie'], 'ZOMBIE', undefined],
    [['Zombie', 'Parkour'], null, undefined],
    [['Survival'], null, undefined],
  ])('categories %j give %j with note %j', (categories, after, note) => {
    const rows = reviewRows(map({ displayName: 'Arena' }), info({ categories }), [cat(1, 'ZOMBIE', ['untot']), cat(2, 'PARKOUR', ['jump'])]);
    const row = rows.find((r) => r.key === 'category');
    expect(row?.after ?? null).toBe(after);
    expect(row?.note).toEqual(note);
  });

  it.each([
    // title, info creator, map creator, name row
    ['Arena by Kestrel', 'Kestrel', null, 'Arena'],
    ['Arena von kestrel', null, 'Kestrel', 'Arena'],
    ['Arena - Kestrel', 'Kestrel', 'Other', 'Arena'],
    ['Arena by Kestrel', null, null, 'Arena by Kestrel'],
  ])('the title %j with creators %j / %j names the map %j', (title, creator, mapCreator, want) => {
    const rows = reviewRows(map({ creator: mapCreator }), info({ title, creator }), []);
    expect(rows.find((r) => r.key === 'name')?.after).toBe(want);
  });
});

describe('the update', () => {
  it('takes the ticked rows over the map and keeps the rest', () => {
    const m = map({ displayName: 'Arena', creator: 'Me', gameMode: 'TDM' });
    const i = info({ title: 'Arena 2', creator: 'Kestrel', summary: 'Run.', categories: ['Zombie'] });
    const rows = reviewRows(m, i, [cat(1, 'ZOMBIE')]);
    expect(metadataUpdate(m, rows, new Set(['summary', 'creator']))).toEqual({
      displayName: 'Arena', creator: 'Kestrel', version: null, sourceUrl: null, summary: 'Run.', description: null,
      notes: 'mine', rating: 4, tags: ['x'],
    });
    expect(metadataUpdate(m, rows, new Set(['category', 'name']))).toMatchObject({ displayName: 'Arena 2', category: { mode: 'set', name: 'ZOMBIE' } });
  });

  it('takes the first info file not seen, in list order', () => {
    const entry = (path: string) => ({ ...info(), path, filename: path, folderKind: 'downloads' as const });
    expect(firstUnseen([entry('a'), entry('b'), entry('c')], new Set(['a']))?.path).toBe('b');
    expect(firstUnseen([entry('a')], new Set(['a']))).toBeNull();
  });
});

describe('values for the table', () => {
  it.each([
    ['https://www.curseforge.com/pubg-battlegrounds/custom-maps/arena', 'curseforge.com/…/arena'],
    ['https://example.com/arena/', 'example.com/arena'],
    ['http://WWW.Example.com', 'example.com'],
    ['https://wwwx.example.com/a/b', 'wwwx.example.com/…/b'],
    ['not a link', 'not a link'],
    ['ftp://example.com/a', 'ftp://example.com/a'],
  ])('%j is shown as %j', (link, want) => {
    expect(shortLink(link)).toBe(want);
  });

  it.each([
    ['One line.', { firstLine: 'One line.', paragraphs: 1, tables: 0 }],
    ['### Title\n\nFirst.\nStill first.\n\n| a | b |\n| --- | --- |\n\n  \nSecond.', { firstLine: '### Title', paragraphs: 2, tables: 1 }],
    ['| a |\nnot a row\n\n####### Seven', { firstLine: '| a |', paragraphs: 2, tables: 0 }],
    ['## Only a heading', { firstLine: '## Only a heading', paragraphs: 0, tables: 0 }],
  ])('%j sums up as %j', (text, want) => {
    expect(textSummary(text)).toEqual(want);
  });
});

import i18next from 'i18next';
import { beforeEach, describe, expect, it } from 'vitest';
import '../i18n';
import type { ImportResult, InfoFileEntry } from '../api/commands';
import { inboxFile } from '../test/inboxFiles';
import {
  cardLines,
  cardNames,
  cardStatus,
  dragHint,
  importNotice,
  keepUnchanged,
  mapLabel,
  mapsById,
  orphanInfos,
  splitDrop,
} from './inboxLogic';

const t = i18next.t.bind(i18next);
beforeEach(async () => {
  await i18next.changeLanguage('en');
});

const collection = (sender: string | null) => ({
  itemId: 4, collectionTitle: 'Abendrunde', sender, name: 'Alpha', creator: null, version: null,
  category: null, tags: [], rating: null, sourceUrl: null,
});

const maps = mapsById([
  { id: 1, filename: '03 Alpha.pugc', displayName: null },
  { id: 2, filename: 'b.pugc', displayName: '07Bravo Run ' },
]);

describe('a file card', () => {
  it.each([
    ['known', { knownMapId: 1 }, 'installed', 'In library', ['Already in library']],
    ['older', { olderVersionOf: 2, olderVersionLabel: 'v1.0' }, 'archived', 'Old version', ['Older version of Bravo Run (v1.0)']],
    ['newer', { newVersionOf: 1 }, 'update', 'New version?', ['New version of Alpha.pugc?']],
    ['copy', { duplicateOf: 'Alpha.pugc', duplicateOfFolder: 'downloads' as const }, 'archived', 'Duplicate', ['Duplicate of Alpha.pugc']],
    ['incoming, with an info', { info: { path: '/in/pugc-info-a.json', matchedBy: 'filename' as const, version: null } }, 'new', 'Incoming', ['Info from the browser helper']],
    // The first status that holds wins; each line that applies is shown.
    ['known copy', { knownMapId: 1, duplicateOf: 'A.pugc' }, 'installed', 'In library', ['Already in library', 'Duplicate of A.pugc']],
    ['collection item and new version', { newVersionOf: 2, collection: collection('Mara') }, 'update', 'New version?', ['New version of Bravo Run?', "From Mara's collection"]],
    ['collection item without sender', { collection: collection(null) }, 'new', 'Incoming', ['From the collection “Abendrunde”']],
    ['a map no longer listed', { newVersionOf: 12 }, 'update', 'New version?', ['New version of Map 12?']],
  ])('%s', (_name, over, badge, status, lines) => {
    const f = inboxFile(over);
    const s = cardStatus(f);
    expect([s.badge, t(s.key)]).toEqual([badge, status]);
    expect(cardLines(t, f, cardNames(f, maps), false)).toEqual(lines);
  });

  it('names the copy’s folder only while folder labels are shown', () => {
    const f = inboxFile({ duplicateOf: 'A.pugc', duplicateOfFolder: 'inbox' });
    expect(cardLines(t, f, cardNames(f, maps), true)).toEqual(['Duplicate of A.pugc (PUGC-Inbox)']);
    expect(cardLines(t, f, cardNames(f, maps), false)).toEqual(['Duplicate of A.pugc']);
  });

  it('a poll with the same records keeps what is drawn; a changed record alone is new', () => {
    const prev = [inboxFile({ filename: 'a.pugc' }), inboxFile({ filename: 'b.pugc' })];
    const same = prev.map((f) => ({ ...f }));
    expect(keepUnchanged(prev, same)).toBe(prev);
    const changed = [{ ...prev[0] }, { ...prev[1], knownMapId: 3 }];
    const kept = keepUnchanged(prev, changed);
    expect(kept[0]).toBe(prev[0]);
    expect(kept[1]).toBe(changed[1]);
    // Another order, or a record gone, is a new list of the same records.
    const swapped = keepUnchanged(prev, [{ ...prev[1] }, { ...prev[0] }]);
    expect(swapped).not.toBe(prev);
    expect(swapped[0]).toBe(prev[1]);
    expect(keepUnchanged(prev, [{ ...prev[0] }])).toEqual([prev[0]]);
  });

  it('labels a map by its display title', () => {
    expect([mapLabel(maps, 1), mapLabel(maps, 2), mapLabel(maps, 99)]).toEqual(['Alpha.pugc', 'Bravo Run', 'Map 99']);
  });
});

describe('the import notice', () => {
  const r = (copied: string[], skipped: ImportResult['skipped'] = []): ImportResult => ({ copied, skipped });
  it.each([
    ['en', r([]), 'Nothing copied'],
    ['en', r(['a.pugc']), '1 file copied to the Inbox'],
    ['de', r(['a.pugc', 'b.pugc']), '2 Dateien in die Inbox kopiert'],
    [
      'en',
      r(['a.pugc'], [
        { name: 'notes.txt', reason: 'notAMap' },
        { name: 'b.pugc', reason: 'alreadyThere' },
        { name: 'gone.pugc', reason: 'notFound' },
        { name: 'c.pugc', reason: 'failed', detail: 'The drive is full.' },
      ]),
      '1 file copied to the Inbox · notes.txt: not a map file · b.pugc: already in the Inbox · gone.pugc: not found · c.pugc: couldn\'t be copied (The drive is full.)',
    ],
    ['de', r([], [{ name: 'c.pugc', reason: 'failed', detail: 'Auf dem Laufwerk ist kein Platz mehr.' }, { name: 'x', reason: 'notAMap' }]),
      'Nichts kopiert · c.pugc: konnte nicht kopiert werden (Auf dem Laufwerk ist kein Platz mehr.) · x: keine Map-Datei'],
  ])('%s %j', async (lang, result, want) => {
    await i18next.changeLanguage(lang);
    expect(importNotice(t, result)).toBe(want);
  });
});

describe('dragged files', () => {
  it.each([
    ['en', ['/d/a.pugc'], '1 file: 1 map (.pugc)'],
    ['en', ['/d/a.PUGC', 'C:\\dl\\PUGC-Info-x.JSON', '/d/x.vantrel', '/d/notes.txt'],
      '4 files: 1 map (.pugc), 1 PUGC-Info file, 1 collection (will be opened), 1 other is ignored'],
    ['de', ['/a.pugc', '/b.pugc', '/pugc-info-1.json', '/pugc-info-2.json', '/s1.vantrel', '/s2.Vantrel', '/x', '/y.json'],
      '8 Dateien: 2 Maps (.pugc), 2 PUGC-Info, 2 Sammlungen (die erste wird geöffnet), 2 andere werden ignoriert'],
    // Only the file name counts for an info file.
    ['de', ['/pugc-info-dir/readme.json'], '1 Datei: 1 andere wird ignoriert'],
  ])('%s %j', async (lang, paths, want) => {
    await i18next.changeLanguage(lang);
    expect(dragHint(t, paths)).toBe(want);
  });

  it.each([
    [['/a.pugc', '/s.vantrel', '/b.pugc', '/t.VANTREL'], '/s.vantrel', ['/a.pugc', '/b.pugc']],
    [['/s.vantrel'], '/s.vantrel', []],
    [['/a.pugc', '/notes.txt'], null, ['/a.pugc', '/notes.txt']],
  ])('a drop of %j opens %j and copies %j', (paths, collectionPath, copies) => {
    expect(splitDrop(paths)).toEqual({ collection: collectionPath, copies });
  });
});

describe('orphan infos', () => {
  const info = (path: string): InfoFileEntry => ({
    path, filename: path.slice(4), folderKind: 'downloads', url: 'https://x', title: 'T', creator: null,
    categories: [], fileIds: [], fileNames: [], summary: null, description: null, mainFile: null, images: [],
  });
  it('are the info files no listed file is paired with', () => {
    const files = [
      inboxFile({ info: { path: '/in/pugc-info-a.json', matchedBy: 'fileId', version: null } }),
      inboxFile({ filename: 'B.pugc' }),
    ];
    const infos = [info('/in/pugc-info-a.json'), info('/in/pugc-info-b.json')];
    expect(orphanInfos(files, infos).map((i) => i.path)).toEqual(['/in/pugc-info-b.json']);
    expect(orphanInfos([], infos)).toHaveLength(2);
  });
});

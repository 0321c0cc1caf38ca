import i18next from 'i18next';
import { describe, expect, it } from 'vitest';
import '../i18n';
import type { BackupInfo, BackupPreview } from '../api/backupCommands';
import { confirmContent, confirmTitle, previewText, savedName, savedNotice, sendsMaps } from './backupLogic';

const preview = (p: Partial<BackupPreview>): BackupPreview => ({
  mapFiles: 0,
  mapBytes: 0,
  trashFiles: 0,
  versionFiles: 0,
  mapsTooBig: false,
  ...p,
});

const info = (i: Partial<BackupInfo>): BackupInfo => ({
  format: 'vantrel-backup',
  formatVersion: 1,
  createdAt: '2026-03-05T10:00:00+00:00',
  appVersion: '0.6.0',
  schemaVersion: 18,
  maps: 0,
  playlists: 0,
  images: 0,
  mapFiles: 0,
  mapBytes: 0,
  ...i,
});

const de = i18next.getFixedT('de');
const en = i18next.getFixedT('en');

describe('the size summary beside the check box', () => {
  it.each([
    ['en', { mapFiles: 12, versionFiles: 2, trashFiles: 3, mapBytes: 1536 }, '10 maps (7 in your library, 3 in the trash) + 2 older versions · 1.5 KB'],
    ['de', { mapFiles: 12, versionFiles: 2, trashFiles: 3, mapBytes: 1536 }, '10 Maps (7 in der Library, 3 im Papierkorb) + 2 ältere Versionen · 1,5 KB'],
    ['en', { mapFiles: 15, versionFiles: 3, trashFiles: 2, mapBytes: 3 * 1024 * 1024 }, '12 maps (10 in your library, 2 in the trash) + 3 older versions · 3.00 MB'],
    ['en', { mapFiles: 4, mapBytes: 512 }, '4 maps · 512 B'],
    ['de', { mapFiles: 1, mapBytes: 1023 }, '1 Map · 1023 B'],
    ['en', { mapFiles: 2, versionFiles: 1, mapBytes: 2048 }, '1 map + 1 older version · 2.0 KB'],
    // One form for every count in the trash text.
    ['de', { mapFiles: 1, trashFiles: 1, mapBytes: 0 }, '1 Maps (0 in der Library, 1 im Papierkorb) · 0 B'],
  ] as const)('%s %j', (lang, p, text) => {
    expect(previewText(preview(p), lang === 'de' ? de : en, lang)).toBe(text);
  });
});

describe('whether the map files go along', () => {
  it.each([
    [true, null, true],
    [true, preview({ mapsTooBig: false }), true],
    [true, preview({ mapsTooBig: true }), false],
    [false, preview({}), false],
  ])('ticked %s, preview %j', (ticked, p, sent) => {
    expect(sendsMaps(ticked, p)).toBe(sent);
  });
});

describe('the saved file and the saved notice', () => {
  it.each([
    ['/a/b/x.zip', 'x.zip'],
    ['dir/', 'dir/'],
    ['C:\\Users\\me\\Vantrel-Sicherung.zip', 'Vantrel-Sicherung.zip'],
    ['mixed\\sub/last.zip', 'last.zip'],
  ])('%s → %s', (path, name) => {
    expect(savedName(path)).toBe(name);
  });

  it('names the map files only when there are any, in both languages', () => {
    expect(savedNotice(info({ maps: 300, images: 1, mapFiles: 12 }), '/b/x.zip', en)).toBe(
      'Backed up: 300 maps, 1 image and 12 map files in “x.zip”.',
    );
    expect(savedNotice(info({ maps: 1, images: 2, mapFiles: 0 }), '/b/x.zip', en)).toBe(
      'Backed up: 1 map, 2 images in “x.zip”.',
    );
    expect(savedNotice(info({ maps: 2, images: 1, mapFiles: 1 }), '/b/y.zip', de)).toBe(
      'Gesichert: 2 Maps, 1 Bild und 1 Map-Datei in „y.zip“.',
    );
  });
});

describe('the confirmation', () => {
  it('counts what the backup holds, map files only when it has any', () => {
    expect(confirmContent(info({ maps: 300, playlists: 2, images: 40, mapFiles: 1 }), en)).toBe(
      '300 maps, 2 playlists, 40 images, 1 map file.',
    );
    expect(confirmContent(info({ maps: 1, playlists: 1, images: 0 }), de)).toBe('1 Map, 1 Playlist, 0 Bilder.');
  });

  it.each([
    // The tests run in Berlin's time: the local calendar date is shown.
    ['2026-03-04T23:30:00+00:00', 'de', 'Sicherung vom 05.03.2026 wiederherstellen?'],
    ['2026-03-05T12:00:00-02:00', 'en', 'Restore the backup from 5 Mar 2026?'],
    // Without "T" the time is UTC.
    ['2026-12-31 23:30:00', 'en', 'Restore the backup from 1 Jan 2027?'],
    ['yesterday', 'en', 'Restore the backup from yesterday?'],
  ] as const)('the date of %s (%s)', (createdAt, lang, title) => {
    expect(confirmTitle(info({ createdAt }), lang === 'de' ? de : en, lang)).toBe(title);
  });
});

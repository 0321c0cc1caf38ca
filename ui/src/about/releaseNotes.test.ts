import { describe, expect, it } from 'vitest';
import { findReleaseSection, parseReleaseItem, releaseNotesEntry, shouldShowWhatsNew } from './releaseNotes';

const NOTES = [
  '# Änderungen',
  '',
  '## 0.6.0 – Große Runde',
  '',
  'Ein Absatz, der nicht gelesen wird.',
  '### Neu',
  '- **Bibliothek:** Karten mit **Bild** und `Tags`',
  '  weiter auf der nächsten Zeile',
  '- Ohne Führung',
  'ein Satz ohne Einzug',
  '### Behoben',
  '- **Fehler:** nicht neu',
  '### Neu ',
  '- **Zweiter Abschnitt:** zählt auch',
  '## 0.4.2 – Älter',
  '### Neu',
  '- **Alt:** gehört zu 0.4.2',
].join('\n');

describe('findReleaseSection', () => {
  it('reads the items of the named section of one release, continuation lines joined', () => {
    expect(findReleaseSection(NOTES, '0.6.0')).toEqual({
      title: '0.6.0 – Große Runde',
      items: [
        { lead: 'Bibliothek', text: 'Karten mit Bild und Tags weiter auf der nächsten Zeile' },
        { text: 'Ohne Führung' },
        { lead: 'Zweiter Abschnitt', text: 'zählt auch' },
      ],
    });
    expect(findReleaseSection(NOTES, '0.4.2')?.items).toEqual([{ lead: 'Alt', text: 'gehört zu 0.4.2' }]);
    expect(findReleaseSection(NOTES, '0.6.0', 'Behoben')?.items).toEqual([{ lead: 'Fehler', text: 'nicht neu' }]);
  });

  it.each([
    ['no version', NOTES, ''],
    ['a shorter version than the heading', NOTES, '0.6'],
    ['a version named only in a title', '## 1.0.0 – nach 0.6.0\n### Neu\n- **x:** y', '0.6.0'],
    ['an empty section', '## 0.6.0 – leer\n### Neu\n\n### Behoben\n- **a:** b', '0.6.0'],
    ['a release without the section', '## 0.6.0 – x\n### Behoben\n- **a:** b', '0.6.0'],
  ])('gives nothing for %s', (_name, notes, version) => {
    expect(findReleaseSection(notes, version)).toBeNull();
  });

  it('takes CR LF line ends and a version followed directly by the line end', () => {
    const notes = '## 0.6.0\r\n### Neu\r\n- **A:** b\r\n  c\r\n';
    expect(findReleaseSection(notes, '0.6.0')).toEqual({ title: '0.6.0', items: [{ lead: 'A', text: 'b c' }] });
  });
});

describe('parseReleaseItem', () => {
  it.each([
    ['**Lead:** text', { lead: 'Lead', text: 'text' }],
    ['**Lead:**text', { lead: 'Lead', text: 'text' }],
    ['**a:** b **c:** d', { lead: 'a', text: 'b c: d' }],
    ['**bold** only', { text: 'bold only' }],
    ['`code` and `` kept', { text: 'code and `` kept' }],
    ['  plain  ', { text: 'plain' }],
  ])('%s', (line, item) => {
    expect(parseReleaseItem(line)).toEqual(item);
  });
});

describe('releaseNotesEntry', () => {
  it.each([
    ['de', 'Bibliothek'],
    ['de-AT', 'Bibliothek'],
    ['en', 'Library'],
    ['fr', 'Library'],
  ])('%s reads the notes of its language', (lang, lead) => {
    const entry = releaseNotesEntry(lang, '0.6.0');
    expect(entry?.title).toMatch(/^0\.6\.0 – /);
    expect(entry?.items[0].lead).toBe(lead);
  });

  it('has no entry for a release the program never had', () => {
    expect(releaseNotesEntry('de', '0.4.2')).toBeNull();
    expect(releaseNotesEntry('en', '9.9.9')).toBeNull();
  });
});

describe('shouldShowWhatsNew', () => {
  it.each([
    ['the first start', false, '0.6.0', null, true, false],
    ['a version already seen', true, '0.6.0', '0.6.0', true, false],
    ['a newer version', true, '0.6.0', '0.5.0', true, true],
    ['an older version than the one seen', true, '0.6.0', '0.7.0', true, true],
    ['nothing seen yet after setup', true, '0.6.0', null, true, true],
    ['no entry for this version', true, '0.6.0', '0.5.0', false, false],
    ['an unknown version', true, null, '0.5.0', true, false],
  ])('%s', (_name, setupDone, version, seen, hasEntry, want) => {
    expect(shouldShowWhatsNew(setupDone, version, seen, hasEntry)).toBe(want);
  });
});

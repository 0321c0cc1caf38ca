import { describe, expect, it, vi } from 'vitest';
import '../i18n';
import { freshPageEachTest } from '../test/freshPage';
import { Failure, fakeCore } from '../test/fakeCore';
import { entriesOf, memoryStorage } from '../test/memoryStorage';
import { applyRestoredUiState, applyUiState, collectUiState } from './uiState';

freshPageEachTest();

const KEY_101 = 'pugc' + 'x'.repeat(97);

describe('collecting the interface state', () => {
  it('holds the keys that begin with pugc or vantrel, case-sensitively and of any length', () => {
    const s = memoryStorage({
      pugc: '1',
      pug: 'no',
      vantrel: '2',
      'Vantrel.language': 'no',
      'Pugc-upper': 'no',
      'vantrel.language': 'de',
      'pugc-palette': 'vikendi',
      'other.app': 'no',
      [KEY_101]: 'long',
    });
    expect(JSON.parse(collectUiState(s)!)).toEqual({
      pugc: '1',
      vantrel: '2',
      'vantrel.language': 'de',
      'pugc-palette': 'vikendi',
      [KEY_101]: 'long',
    });
  });

  it('reads the storage it is given, the page storage only by default', () => {
    window.localStorage.setItem('pugc-palette', 'erangel');
    expect(collectUiState(memoryStorage({ 'pugc.cardTitle': 'overlay' }))).toBe('{"pugc.cardTitle":"overlay"}');
    expect(collectUiState()).toBe('{"pugc-palette":"erangel"}');
  });

  it('gives null without storage and when the storage throws', () => {
    expect(collectUiState(null)).toBeNull();
    const broken = memoryStorage({ 'pugc-palette': 'vikendi' });
    broken.getItem = () => {
      throw new Error('refused');
    };
    expect(collectUiState(broken)).toBeNull();
  });
});

describe('applying a snapshot', () => {
  it.each(['not json', '[1,2]', '[]', 'null', '"text"', '42', 'true'])('refuses %j and leaves storage alone', (text) => {
    const s = memoryStorage({ 'pugc-palette': 'vikendi' });
    expect(applyUiState(text, s)).toBe(false);
    expect(entriesOf(s)).toEqual({ 'pugc-palette': 'vikendi' });
  });

  it('refuses without storage', () => {
    expect(applyUiState('{}', null)).toBe(false);
  });

  it('"{}" removes every covered key and stores none', () => {
    const s = memoryStorage({ pugc: 'a', 'vantrel.language': 'de', 'pugc.libraryView': '{}', 'other.app': 'kept' });
    expect(applyUiState('{}', s)).toBe(true);
    expect(entriesOf(s)).toEqual({ 'other.app': 'kept' });
  });

  it('replaces the covered keys whole, writing only text members of covered names', () => {
    const s = memoryStorage({ 'vantrel.language': 'de', 'pugc.cardTitle': 'overlay', 'other.app': 'kept' });
    const ok = applyUiState(
      JSON.stringify({
        'pugc-palette': 'vikendi',
        'pugc.cardTitle': 3,
        'pugc.flag': true,
        'pugc.nothing': null,
        'pugc.view': { a: 1 },
        'foreign.key': 'x',
        'Pugc.upper': 'x',
        'pugc.libraryView': '{"a":1}',
        [KEY_101]: 'long',
      }),
      s,
    );
    expect(ok).toBe(true);
    expect(entriesOf(s)).toEqual({
      'other.app': 'kept',
      'pugc-palette': 'vikendi',
      'pugc.libraryView': '{"a":1}',
      [KEY_101]: 'long',
    });
  });

  it('writes the page storage by default', () => {
    window.localStorage.setItem('pugc-palette', 'erangel');
    expect(applyUiState('{"pugc-palette":"vikendi"}')).toBe(true);
    expect(window.localStorage.getItem('pugc-palette')).toBe('vikendi');
  });

  it('a storage that fails while writing gives false', () => {
    const s = memoryStorage({ 'pugc-palette': 'erangel' }, 1);
    expect(applyUiState('{"pugc-palette":"vikendi","pugc.cardTitle":"overlay"}', s)).toBe(false);
    // removing went through, the second write did not
    expect(entriesOf(s)).toEqual({ 'pugc-palette': 'vikendi' });
  });

  it('round-trips values with line breaks, quotes and non-ASCII text unchanged', () => {
    const values = { 'pugc.libraryView': '{"q":"Größe \\"x\\""}\n', 'vantrel.language': 'en', 'pugc.note': 'Zeile 1\r\nÄ 🗺' };
    const from = memoryStorage(values);
    const snap = collectUiState(from)!;
    const to = memoryStorage({ 'pugc.old': 'gone' });
    expect(applyUiState(snap, to)).toBe(true);
    expect(entriesOf(to)).toEqual(values);
  });
});

describe('the state a restore left', () => {
  it.each([
    [null, false],
    ['', false],
    ['[]', false],
    ['not json', false],
    ['{}', true],
    ['{"pugc-palette":"vikendi"}', true],
  ])('take_restored_ui answering %j gives %s', async (answer, want) => {
    fakeCore({ take_restored_ui: answer });
    const s = memoryStorage({ 'pugc-palette': 'erangel', 'other.app': 'kept' });
    expect(await applyRestoredUiState(s)).toBe(want);
    expect(s.getItem('other.app')).toBe('kept');
    expect(s.getItem('pugc-palette')).toBe(answer === '{}' ? null : want ? 'vikendi' : 'erangel');
  });

  it('a failed take_restored_ui gives false', async () => {
    fakeCore({ take_restored_ui: new Failure('kaputt') });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await applyRestoredUiState(memoryStorage())).toBe(false);
  });

  it('without storage still takes the restored state, so it is not offered again', async () => {
    const core = fakeCore({ take_restored_ui: '{"pugc-palette":"vikendi"}' });
    expect(await applyRestoredUiState(null)).toBe(false);
    expect(core.names()).toEqual(['take_restored_ui']);
  });
});

import { describe, expect, it, vi } from 'vitest';
import '../i18n';
import { freshPageEachTest } from '../test/freshPage';
import { Failure, fakeCore } from '../test/fakeCore';
import { applyUiState, snapshotUiState, takeRestoredUiState } from './uiState';

freshPageEachTest();

describe('interface-state snapshot', () => {
  it('holds only the keys of this program', () => {
    window.localStorage.setItem('vantrel.language', 'de');
    window.localStorage.setItem('pugc-palette', 'vikendi');
    window.localStorage.setItem('other.app', 'x');
    window.localStorage.setItem('Pugc-upper', 'no');
    expect(JSON.parse(snapshotUiState()!)).toEqual({ 'vantrel.language': 'de', 'pugc-palette': 'vikendi' });
  });

  it.each(['not json', '[1,2]', 'null', '"text"', '42', 'true'])('refuses %j and leaves storage alone', (text) => {
    window.localStorage.setItem('pugc-palette', 'vikendi');
    expect(applyUiState(text)).toBe(false);
    expect(window.localStorage.getItem('pugc-palette')).toBe('vikendi');
  });

  it('replaces the covered keys whole, writing only text members of covered names', () => {
    window.localStorage.setItem('vantrel.language', 'de');
    window.localStorage.setItem('pugc.cardTitle', 'overlay');
    window.localStorage.setItem('other.app', 'kept');
    const ok = applyUiState(
      JSON.stringify({ 'pugc-palette': 'vikendi', 'pugc.cardTitle': 3, 'foreign.key': 'x', 'pugc.libraryView': '{"a":1}' }),
    );
    expect(ok).toBe(true);
    const all = Object.fromEntries(Object.entries(window.localStorage));
    expect(all).toEqual({ 'pugc-palette': 'vikendi', 'pugc.libraryView': '{"a":1}', 'other.app': 'kept' });
  });

  it('round-trips', () => {
    window.localStorage.setItem('pugc-palette', 'vikendi');
    window.localStorage.setItem('vantrel.language', 'en');
    const snap = snapshotUiState()!;
    window.localStorage.clear();
    expect(applyUiState(snap)).toBe(true);
    expect(snapshotUiState()).toBe(snap);
  });
});

describe('the state a restore left', () => {
  it.each([
    [null, false],
    ['', false],
    ['[]', false],
    ['{"pugc-palette":"vikendi"}', true],
  ])('take_restored_ui answering %j gives %s', async (answer, want) => {
    fakeCore({ take_restored_ui: answer });
    expect(await takeRestoredUiState()).toBe(want);
  });

  it('a failed take_restored_ui gives false', async () => {
    fakeCore({ take_restored_ui: new Failure('kaputt') });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await takeRestoredUiState()).toBe(false);
  });
});

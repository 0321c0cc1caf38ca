import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import {
  applyUiState,
  bootInterface,
  languageChoice,
  resolveLanguage,
  setLanguageChoice,
  snapshotUiState,
  startLanguageBridge,
  takeRestoredUiState,
} from './language';

beforeEach(() => {
  window.localStorage.clear();
});
afterEach(async () => {
  vi.unstubAllGlobals();
  resetCarrierConfig();
  await i18next.changeLanguage('en');
});

describe('resolveLanguage', () => {
  it.each([
    [null, ['de-AT', 'en'], 'de'],
    [null, ['en-US', 'de'], 'en'],
    [null, ['DE'], 'de'],
    [null, ['De-ch'], 'de'],
    [null, ['dea'], 'en'],
    [null, [], 'en'],
    ['en', ['de-DE'], 'en'],
    ['de', ['en-US'], 'de'],
    ['fr', ['de'], 'de'],
    ['DE', ['en'], 'en'],
    [undefined, ['fr'], 'en'],
  ])('choice %j with %j gives %s', (choice, preferred, want) => {
    expect(resolveLanguage(choice, preferred)).toBe(want);
  });
});

describe('language choice', () => {
  it('reads only "de" and "en" as a choice', () => {
    expect(languageChoice()).toBe('auto');
    window.localStorage.setItem('vantrel.language', 'fr');
    expect(languageChoice()).toBe('auto');
    window.localStorage.setItem('vantrel.language', 'de');
    expect(languageChoice()).toBe('de');
  });

  it('stores a choice, removes it for "auto", and switches the language', async () => {
    await setLanguageChoice('de');
    expect(window.localStorage.getItem('vantrel.language')).toBe('de');
    expect(i18next.language).toBe('de');
    expect(i18next.t('common.cancel')).toBe('Abbrechen');
    await setLanguageChoice('auto');
    expect(window.localStorage.getItem('vantrel.language')).toBeNull();
    expect(i18next.language).toBe('en'); // jsdom prefers en-US
  });
});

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

describe('restored state and the language bridge', () => {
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

  it('sends the language once at start and once per change, always de or en', async () => {
    const core = fakeCore({ set_language: null });
    const stop = await startLanguageBridge();
    await i18next.changeLanguage('de');
    await i18next.changeLanguage('en');
    stop();
    await i18next.changeLanguage('de');
    await vi.waitFor(() => expect(core.calls).toHaveLength(3));
    expect(core.calls.map((c) => c.args)).toEqual([{ language: 'en' }, { language: 'de' }, { language: 'en' }]);
  });

  it('a failed set_language is only a console warning', async () => {
    fakeCore({ set_language: new Failure('unsupported language: x') });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const stop = await startLanguageBridge();
    stop();
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/:$/), 'unsupported language: x');
  });
});

describe('bootInterface', () => {
  it('applies a restored state without a language, then sends the preferred language before mounting', async () => {
    window.localStorage.setItem('vantrel.language', 'de');
    await i18next.changeLanguage('de');
    const order: string[] = [];
    fakeCore({
      take_restored_ui: () => {
        order.push('take_restored_ui');
        return '{"pugc-palette":"vikendi"}';
      },
      set_language: (args: { language: string }) => {
        order.push(`set_language ${args.language}`);
        return null;
      },
    });
    await bootInterface(() => order.push('mount'));
    expect(order).toEqual(['take_restored_ui', 'set_language en', 'mount']);
    expect(window.localStorage.getItem('vantrel.language')).toBeNull();
    expect(window.localStorage.getItem('pugc-palette')).toBe('vikendi');
  });

  it('mounts also when every call fails', async () => {
    fakeCore({});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const mount = vi.fn();
    await bootInterface(mount);
    expect(mount).toHaveBeenCalledOnce();
  });
});

import i18next from 'i18next';
import { describe, expect, it, vi } from 'vitest';
import '../i18n';
import { freshPageEachTest } from '../test/freshPage';
import { Failure, fakeCore } from '../test/fakeCore';
import { languageChoice, resolveLanguage, setLanguageChoice, startLanguageBridge } from './language';

freshPageEachTest();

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

describe('the language bridge', () => {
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

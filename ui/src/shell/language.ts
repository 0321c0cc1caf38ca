// The display language: the stored choice, the language at start, and the
// bridge that tells the core every change (for its error texts).
import i18next from 'i18next';
import { setLanguage } from '../api/commands';
import { uiStorage } from './uiState';

export type Language = 'de' | 'en';
export type LanguageChoice = 'auto' | Language;

export const LANGUAGE_KEY = 'vantrel.language';

function preferredLanguages(): readonly string[] {
  const nav = window.navigator;
  if (nav.languages && nav.languages.length > 0) return nav.languages;
  if (nav.language) return [nav.language];
  return [];
}

/** Pure: the choice when it is "de" or "en", else the first preferred language's family. */
export function resolveLanguage(choice: string | null | undefined, preferred: readonly string[]): Language {
  if (choice === 'de' || choice === 'en') return choice;
  const first = (preferred[0] ?? '').toLowerCase();
  return first === 'de' || first.startsWith('de-') ? 'de' : 'en';
}

/** The stored choice; `storage` defaults to the page's local storage. */
export function languageChoice(storage: Storage | null = uiStorage()): LanguageChoice {
  let v: string | null = null;
  try {
    v = storage?.getItem(LANGUAGE_KEY) ?? null;
  } catch {
    v = null;
  }
  return v === 'de' || v === 'en' ? v : 'auto';
}

export function initialLanguage(): Language {
  const c = languageChoice();
  return resolveLanguage(c === 'auto' ? null : c, preferredLanguages());
}

/** Stores the choice ("auto" removes it) in `storage`, by default the page's local storage, and switches to it. */
export async function setLanguageChoice(choice: LanguageChoice, storage: Storage | null = uiStorage()): Promise<void> {
  try {
    if (choice === 'auto') storage?.removeItem(LANGUAGE_KEY);
    else storage?.setItem(LANGUAGE_KEY, choice);
  } catch {
    // a choice that cannot be stored is used for this session only
  }
  const lang = choice === 'auto' ? resolveLanguage(null, preferredLanguages()) : choice;
  await i18next.changeLanguage(lang);
}

function coreLanguage(tag: string): Language {
  return tag.toLowerCase().startsWith('de') ? 'de' : 'en';
}

async function sendLanguage(tag: string): Promise<void> {
  try {
    await setLanguage(coreLanguage(tag));
  } catch (e) {
    console.warn('Sprache an den Kern senden:', e);
  }
}

/** Sends every language change to the core; completes after the first send. */
export async function startLanguageBridge(): Promise<() => void> {
  const onChange = (lng: string) => {
    void sendLanguage(lng);
  };
  i18next.on('languageChanged', onChange);
  await sendLanguage(i18next.language ?? 'en');
  return () => i18next.off('languageChanged', onChange);
}

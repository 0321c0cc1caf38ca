// Display language, the language bridge to the core, and the interface-state
// snapshot that backups carry.
import i18next from 'i18next';
import { setLanguage, takeRestoredUi } from '../api/commands';

export type Language = 'de' | 'en';
export type LanguageChoice = 'auto' | Language;

export const LANGUAGE_KEY = 'vantrel.language';
const STATE_PREFIXES = ['pugc', 'vantrel'] as const;

function storage(): Storage | null {
  try {
    const s = window.localStorage;
    if (!s || typeof s.getItem !== 'function') return null;
    return s;
  } catch {
    return null;
  }
}

function isCovered(key: string): boolean {
  return STATE_PREFIXES.some((p) => key.startsWith(p));
}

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

export function languageChoice(): LanguageChoice {
  let v: string | null = null;
  try {
    v = storage()?.getItem(LANGUAGE_KEY) ?? null;
  } catch {
    v = null;
  }
  return v === 'de' || v === 'en' ? v : 'auto';
}

export function initialLanguage(): Language {
  const c = languageChoice();
  return resolveLanguage(c === 'auto' ? null : c, preferredLanguages());
}

export async function setLanguageChoice(choice: LanguageChoice): Promise<void> {
  try {
    const s = storage();
    if (choice === 'auto') s?.removeItem(LANGUAGE_KEY);
    else s?.setItem(LANGUAGE_KEY, choice);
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

/** JSON text of every stored key that begins with "pugc" or "vantrel"; null without storage. */
export function snapshotUiState(): string | null {
  const s = storage();
  if (!s) return null;
  try {
    const out: Record<string, string> = {};
    for (let i = 0; i < s.length; i++) {
      const key = s.key(i);
      if (key === null || !isCovered(key)) continue;
      const value = s.getItem(key);
      if (value === null) continue;
      out[key] = value;
    }
    return JSON.stringify(out);
  } catch {
    return null;
  }
}

/** Replaces every covered key by the snapshot's text members; false when nothing could be applied. */
export function applyUiState(text: string): boolean {
  const s = storage();
  if (!s) return false;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return false;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return false;
  try {
    const old: string[] = [];
    for (let i = 0; i < s.length; i++) {
      const key = s.key(i);
      if (key !== null && isCovered(key)) old.push(key);
    }
    for (const key of old) s.removeItem(key);
    for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) {
      if (isCovered(key) && typeof value === 'string') s.setItem(key, value);
    }
    return true;
  } catch {
    return false;
  }
}

export async function takeRestoredUiState(): Promise<boolean> {
  let text: string | null;
  try {
    text = await takeRestoredUi();
  } catch (e) {
    console.warn('Wiederhergestellte Oberfläche holen:', e);
    return false;
  }
  if (typeof text !== 'string' || text === '') return false;
  return applyUiState(text);
}

/** The start sequence; `mount` renders the frame and runs whatever happened before. */
export async function bootInterface(mount: () => void): Promise<void> {
  try {
    if (await takeRestoredUiState()) await setLanguageChoice(languageChoice());
    await startLanguageBridge();
  } catch (e) {
    console.warn('Start der Oberfläche:', e);
  } finally {
    mount();
  }
}

// The interface's own state in the page's local storage, as a backup carries
// it: a snapshot of this program's keys, applying one, and taking the one a
// restore left behind. Every function takes the storage it reads or writes;
// left out, that is the page's local storage, and null stands for none.
import { takeRestoredUi } from '../api/commands';

const STATE_PREFIXES = ['pugc', 'vantrel'] as const;

/** The page's local storage, or null where the browser refuses it. */
export function uiStorage(): Storage | null {
  try {
    const s = window.localStorage;
    if (!s || typeof s.getItem !== 'function') return null;
    return s;
  } catch {
    return null;
  }
}

// The prefix alone decides here; the core also caps a key's length, so a
// longer key is sent and dropped there rather than guessed at twice.
function isCovered(key: string): boolean {
  return STATE_PREFIXES.some((p) => key.startsWith(p));
}

/** JSON text of every stored key that begins with "pugc" or "vantrel"; null without storage or on any error. */
export function collectUiState(storage: Storage | null = uiStorage()): string | null {
  if (!storage) return null;
  try {
    const out: Record<string, string> = {};
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key === null || !isCovered(key)) continue;
      const value = storage.getItem(key);
      if (value === null) continue;
      out[key] = value;
    }
    return JSON.stringify(out);
  } catch {
    return null;
  }
}

/**
 * Replaces every covered key by the snapshot's text members. False, with the
 * storage untouched, for a text that is not a JSON object; false also when
 * the storage fails midway, and then it may be partly replaced.
 */
export function applyUiState(text: string, storage: Storage | null = uiStorage()): boolean {
  if (!storage) return false;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return false;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return false;
  try {
    // Keys are gathered before any removal: removing shifts the indexes.
    const old: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key !== null && isCovered(key)) old.push(key);
    }
    for (const key of old) storage.removeItem(key);
    for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) {
      if (isCovered(key) && typeof value === 'string') storage.setItem(key, value);
    }
    return true;
  } catch {
    return false;
  }
}

/**
 * Takes the state a restore left (the core hands it out once) and applies it.
 * The core is asked even without storage, so the taken state is not offered
 * again at the next start.
 */
export async function applyRestoredUiState(storage: Storage | null = uiStorage()): Promise<boolean> {
  let text: string | null;
  try {
    text = await takeRestoredUi();
  } catch (e) {
    console.warn('Wiederhergestellte Oberfläche holen:', e);
    return false;
  }
  if (typeof text !== 'string' || text === '') return false;
  return applyUiState(text, storage);
}

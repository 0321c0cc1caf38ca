// The interface's own state in the page's local storage, as a backup carries
// it: a snapshot of this program's keys, applying one, and taking the one a
// restore left behind.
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

function isCovered(key: string): boolean {
  return STATE_PREFIXES.some((p) => key.startsWith(p));
}

/** JSON text of every stored key that begins with "pugc" or "vantrel"; null without storage. */
export function snapshotUiState(): string | null {
  const s = uiStorage();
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
  const s = uiStorage();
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

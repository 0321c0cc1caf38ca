// The categories manager's rules: keywords as text, the keyword conflicts
// (normalised as the core does it), whether a row changed, and the new order
// after a drag or an Alt+arrow key.
import type { Category, LocalMap } from '../../api/commands';

export const CATEGORY_COLORS = [
  '#ff4f8b', '#ff9f1a', '#c62828', '#ffe03a', '#2fb2ff', '#f1ece2', '#d84dff', '#b9a3ff',
  '#1f9e7a', '#3ff0e0', '#c4ff2e', '#36d96b', '#ff5a1f', '#3446d6', '#a3855a', '#9aa62a',
  '#ff8a80', '#8a7dff', '#8796a8', '#ff1fb4', '#c0703a', '#ffc2e0',
] as const;

/** 'knife, , Messer ' gives ['knife', 'Messer']. */
export function keywordsFromText(text: string): string[] {
  return text
    .split(',')
    .map((k) => k.trim())
    .filter((k) => k !== '');
}

export const keywordsText = (keywords: string[]) => keywords.join(', ');

/** Lower-cased, every run of characters that are neither alphabetic nor numeric one space, trimmed. */
export function normalizeKeyword(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^\p{Alphabetic}\p{N}]+/gu, ' ')
    .trim();
}

export interface KeywordConflict {
  word: string;
  name: string;
}

/** For each typed keyword, the first other category (in list order) that has it too. */
export function keywordConflicts(rowId: number, text: string, categories: Category[]): KeywordConflict[] {
  const out: KeywordConflict[] = [];
  for (const k of keywordsFromText(text)) {
    const word = normalizeKeyword(k);
    if (word === '') continue;
    const other = categories.find((c) => c.id !== rowId && c.keywords.some((w) => normalizeKeyword(w) === word));
    if (other) out.push({ word, name: other.name });
  }
  return out;
}

export function rowChanged(c: Category, name: string, keywords: string): boolean {
  return name.trim() !== c.name || keywordsFromText(keywords).join('|') !== c.keywords.join('|');
}

/** Maps not in the trash per category name, letter case ignored. */
export function mapCounts(maps: LocalMap[]): Map<string, number> {
  const out = new Map<string, number>();
  for (const m of maps) {
    if (m.status === 'trashed') continue;
    const k = (m.gameMode ?? '').trim().toLowerCase();
    if (k !== '') out.set(k, (out.get(k) ?? 0) + 1);
  }
  return out;
}

/** The ids with `id` taken out and put at `place` (counted without it); null when nothing moves. */
export function moveTo(ids: number[], id: number, place: number): number[] | null {
  const from = ids.indexOf(id);
  if (from < 0) return null;
  const rest = ids.filter((x) => x !== id);
  const at = Math.max(0, Math.min(place, rest.length));
  if (at === from) return null;
  return [...rest.slice(0, at), id, ...rest.slice(at)];
}

/** Alt+↑ / Alt+↓: one place up or down; nothing at the ends. */
export function moveByKey(ids: number[], id: number, up: boolean): number[] | null {
  const from = ids.indexOf(id);
  if (from < 0) return null;
  const to = up ? from - 1 : from + 1;
  if (to < 0 || to >= ids.length) return null;
  return moveTo(ids, id, to);
}


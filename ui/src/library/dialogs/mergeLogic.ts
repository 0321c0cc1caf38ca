// The merge dialog's rules: which maps may become versions of the map, how
// they are named, which ones are suggested, and the sentence of lost fields.
import type { TFunction } from 'i18next';
import type { LocalMap } from '../../api/commands';
import type { LostField } from '../../api/dialogCommands';
import { cardTitle, collator } from '../tab/mapView';

const DOTTED_NUMBER = /^\d+(?:\.\d+)*$/;
const VERSION_LIKE = /^v?\d+(?:\.\d+)*$/;

/** "Arena" and "1.2" give "Arena v1.2", "Beta" gives "Arena (Beta)". */
export function withLabel(name: string, label: string | null | undefined): string {
  const l = (label ?? '').trim();
  if (l === '') return name;
  return DOTTED_NUMBER.test(l) ? `${name} v${l}` : `${name} (${l})`;
}

export const pickerName = (m: LocalMap) => withLabel(cardTitle(m), m.version);

/** Installed maps other than `map` with the same variant link and label. */
export function mergeCandidates(map: LocalMap, maps: LocalMap[]): LocalMap[] {
  const label = (m: LocalMap) => (m.variantLabel ?? '').toLowerCase();
  return maps
    .filter((m) => m.id !== map.id && m.status === 'installed' && m.variantOf === map.variantOf && label(m) === label(map))
    .sort((a, b) => collator.compare(pickerName(a), pickerName(b)));
}

function nameWords(m: LocalMap): Set<string> {
  const base = m.displayName && m.displayName.trim() !== '' ? m.displayName : m.filename.replace(/\.pugc$/i, '');
  return new Set(
    base
      .toLowerCase()
      .split(/[^\p{L}\p{N}]+/u)
      .filter((w) => [...w].length >= 3 && !VERSION_LIKE.test(w)),
  );
}

const lowerTrim = (s: string | null | undefined) => (s ?? '').trim().toLowerCase();

/** 4 for each shared name word, 2 for the same creator, 1 for the same category. */
export function pickerScore(map: LocalMap, other: LocalMap): number {
  const mine = nameWords(map);
  let score = 0;
  for (const w of nameWords(other)) if (mine.has(w)) score += 4;
  if (lowerTrim(map.creator) !== '' && lowerTrim(map.creator) === lowerTrim(other.creator)) score += 2;
  if (lowerTrim(map.gameMode) !== '' && lowerTrim(map.gameMode) === lowerTrim(other.gameMode)) score += 1;
  return score;
}

export const SUGGESTIONS = 3;

/** Up to three candidates scoring at least 3, highest first, ties by name. */
export function pickerSuggestions(map: LocalMap, candidates: LocalMap[]): LocalMap[] {
  return candidates
    .map((m) => ({ m, s: pickerScore(map, m) }))
    .filter((x) => x.s >= 3)
    .sort((a, b) => b.s - a.s || collator.compare(cardTitle(a.m), cardTitle(b.m)))
    .slice(0, SUGGESTIONS)
    .map((x) => x.m);
}

/** Search over name, file name and creator; "#text" searches the tags. */
export function matchesPickerSearch(m: LocalMap, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (q === '') return true;
  if (q.startsWith('#')) return m.tags.some((t) => t.toLowerCase().includes(q.slice(1)));
  return [cardTitle(m), m.filename, m.creator ?? ''].some((s) => s.toLowerCase().includes(q));
}

/** The sentence that names the fields the kept map does not take over; empty for none. */
export function lostSentence(t: TFunction, lost: LostField[], keep: string, gone: string): string {
  if (lost.length === 0) return '';
  if (lost.length === 1)
    return t('link.lostOne', { field: t(`link.field.${lost[0]}`), own: t(`link.own.${lost[0]}`), keep, gone });
  const names = lost.map((f) => t(`link.fieldName.${f}`));
  const list = `${names.slice(0, -1).join(', ')}${t('link.and')}${names[names.length - 1]}`;
  return t('link.lostMany', { fields: list.charAt(0).toUpperCase() + list.slice(1), keep, gone });
}

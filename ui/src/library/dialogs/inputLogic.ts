// Rules of the shared inputs of the map dialogs: the suggestion lists of tags
// and creators, the tag field's splitting, and "Did you mean" for creators.
import { collator } from '../tab/mapView';

export interface Suggestion {
  value: string;
  count: number;
}

export const SUGGESTION_LIMIT = 6;

/** Values grouped by lower-case form, each group under its most used spelling; most used first. */
export function suggestionList(values: Iterable<string | null | undefined>): Suggestion[] {
  const groups = new Map<string, { spellings: Map<string, number>; count: number }>();
  for (const raw of values) {
    const v = (raw ?? '').trim();
    if (v === '') continue;
    const key = v.toLowerCase();
    const g = groups.get(key) ?? { spellings: new Map<string, number>(), count: 0 };
    g.spellings.set(v, (g.spellings.get(v) ?? 0) + 1);
    g.count++;
    groups.set(key, g);
  }
  const out: Suggestion[] = [];
  for (const g of groups.values()) {
    let best = '';
    let bestN = 0;
    // Map keeps insertion order, so the first spelling wins a tie.
    for (const [s, n] of g.spellings) if (n > bestN) [best, bestN] = [s, n];
    out.push({ value: best, count: g.count });
  }
  return out.sort((a, b) => b.count - a.count || collator.compare(a.value, b.value));
}

/** Trimmed, leading "#" removed, trimmed again. */
export function cleanTag(text: string): string {
  return text.trim().replace(/^#+/, '').trim();
}

/** The tags with `text` added when it is new (letter case ignored). */
export function addTag(tags: string[], text: string): string[] {
  const tag = cleanTag(text);
  if (tag === '' || tags.some((t) => t.toLowerCase() === tag.toLowerCase())) return tags;
  return [...tags, tag];
}

/** Typed or pasted text: every part before the last comma becomes a tag, the rest stays in the field. */
export function splitTagText(tags: string[], text: string): { tags: string[]; rest: string } {
  const parts = text.split(',');
  const rest = parts.pop() ?? '';
  return { tags: parts.reduce(addTag, tags), rest };
}

/** Suggestions for a typed text: those that begin with it, then those that contain it; present values left out. */
export function matchSuggestions(list: Suggestion[], typed: string, present: string[] = []): Suggestion[] {
  const q = cleanTag(typed).toLowerCase();
  const skip = new Set(present.map((p) => p.toLowerCase()));
  const open = list.filter((s) => !skip.has(s.value.toLowerCase()) && s.value.toLowerCase() !== q);
  const starts = open.filter((s) => s.value.toLowerCase().startsWith(q));
  const contains = open.filter((s) => !s.value.toLowerCase().startsWith(q) && s.value.toLowerCase().includes(q));
  return [...starts, ...contains].slice(0, SUGGESTION_LIMIT);
}

/** Edit distance between two texts (insert, delete, replace), over code points. */
export function editDistance(a: string, b: string): number {
  const x = [...a];
  const y = [...b];
  let prev = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i++) {
    const cur = [i];
    for (let j = 1; j <= y.length; j++)
      cur[j] = Math.min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    prev = cur;
  }
  return prev[y.length];
}

/**
 * The known creator closest to a typed one: only for texts of 3 or more
 * characters that are not a known creator as typed, within 1 edit for texts
 * up to 4 characters and 2 for longer ones; of equally close ones the one
 * with more maps wins.
 */
export function didYouMean(typed: string, creators: Suggestion[]): Suggestion | null {
  const text = typed.trim();
  if ([...text].length < 3 || creators.some((c) => c.value === text)) return null;
  const limit = [...text].length <= 4 ? 1 : 2;
  const lower = text.toLowerCase();
  let best: Suggestion | null = null;
  let bestD = limit + 1;
  for (const c of creators) {
    const d = editDistance(lower, c.value.toLowerCase());
    if (d < bestD || (d === bestD && best !== null && c.count > best.count)) [best, bestD] = [c, d];
  }
  return bestD <= limit ? best : null;
}

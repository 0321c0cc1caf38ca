// The rules of the cleanup wizard, free of React: which steps an analysis
// offers and how the pages follow each other, what a name row sends and
// shows, what the group and favourites steps send, and how the answers add
// up to the summary of the done page.
import type { TFunction } from 'i18next';
import type {
  CleanupAnalysis,
  CleanupGroupRow,
  CleanupNameRow,
  GroupPick,
  GroupResult,
  LocalMap,
  NameChoice,
} from '../api/commands';
import type { ItemResult } from '../api/dialogCommands';
import { displayTitle } from '../common/displayTitle';

export type StepKey = 'names' | 'categories' | 'groups' | 'favorites';
export type WizardPage = 'overview' | StepKey | 'done';

/** The steps that have something to offer, in their fixed order. */
export function stepList(a: CleanupAnalysis): StepKey[] {
  const steps: StepKey[] = [];
  if (a.names.length > 0) steps.push('names');
  if (a.categories.length > 0) steps.push('categories');
  if (a.groups.length > 0) steps.push('groups');
  if (a.firstPlaylist) steps.push('favorites');
  return steps;
}

/** The page after a step: the next step, or the done page after the last. */
export function pageAfter(steps: StepKey[], step: StepKey): WizardPage {
  return steps[steps.indexOf(step) + 1] ?? 'done';
}

/**
 * Where "Back" leads from a step, or null when it is not offered: the names
 * page goes back to the overview; a later step to the one before it, unless
 * that one was applied (an applied step is never visited again).
 */
export function backTarget(steps: StepKey[], step: StepKey, applied: readonly StepKey[]): WizardPage | null {
  if (step === 'names') return 'overview';
  const at = steps.indexOf(step);
  if (at <= 0) return null;
  const previous = steps[at - 1];
  return applied.includes(previous) ? null : previous;
}

// ---------------------------------------------------------------- names

/** A name row as the user has it: ticked or not, and the three edit texts. */
export interface NameEdit {
  ticked: boolean;
  editing: boolean;
  displayName: string;
  version: string;
  creator: string;
}

export function initialNameEdit(row: CleanupNameRow): NameEdit {
  return { ticked: row.checked, editing: false, displayName: row.displayName, version: row.version ?? '', creator: row.creator ?? '' };
}

/** What a row sends: a blank name keeps the analysis' proposal, a blank version or creator clears it. */
export function nameChoice(row: CleanupNameRow, edit: NameEdit): NameChoice {
  const name = edit.displayName.trim();
  const version = edit.version.trim();
  const creator = edit.creator.trim();
  return {
    mapId: row.mapId,
    displayName: name === '' ? row.displayName : name,
    version: version === '' ? null : version,
    creator: creator === '' ? null : creator,
  };
}

/** Whether any row's edit texts differ from the analysis (only then is a preview worth asking for). */
export function anyNameEdited(rows: CleanupNameRow[], edits: ReadonlyMap<number, NameEdit>): boolean {
  return rows.some((row) => {
    const e = edits.get(row.mapId);
    return (
      e !== undefined &&
      (e.displayName !== row.displayName || e.version !== (row.version ?? '') || e.creator !== (row.creator ?? ''))
    );
  });
}

/** The new file name a row shows: the preview's when one is held, else the analysis' proposal. */
export function shownFilename(row: CleanupNameRow, previews: Readonly<Record<string, string>>): string {
  return previews[String(row.mapId)] ?? row.proposedFilename;
}

/** One tag of a row's "Saved" list: `old` struck through before an arrow, `value` null for "removed". */
export interface SavedTag {
  kind: 'name' | 'category' | 'version' | 'creator';
  old: string | null;
  value: string | null;
}

function changeTag(kind: 'version' | 'creator', text: string, stored: string | null): SavedTag | null {
  const now = text.trim();
  const before = (stored ?? '').trim();
  if (now === '' && now === before) return null;
  return { kind, old: now === before ? null : before === '' ? '–' : before, value: now === '' ? null : now };
}

/** The "Saved" tags of a name row, in the order they are shown; empty when there is nothing to show. */
export function savedTags(row: CleanupNameRow, edit: NameEdit, fileStays: boolean): SavedTag[] {
  const tags: SavedTag[] = [];
  const stored = (row.storedName ?? '').trim();
  const name = edit.displayName.trim() === '' ? row.displayName : edit.displayName.trim();
  if (fileStays && stored !== '' && name !== stored) tags.push({ kind: 'name', old: stored, value: name });
  if (row.category) tags.push({ kind: 'category', old: null, value: row.category });
  const version = changeTag('version', edit.version, row.storedVersion);
  if (version) tags.push(version);
  const creator = changeTag('creator', edit.creator, row.storedCreator);
  if (creator) tags.push(creator);
  return tags;
}

// ---------------------------------------------------------------- groups

const VERSION_NUMBER = /^\d+(?:\.\d+)*$/;
const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** How a version label reads in a group's sentence. */
export function versionLabel(label: string | null, t: TFunction): string {
  if (label == null || label === '') return t('cleanup.olderVersion');
  if (VERSION_NUMBER.test(label)) return `v${label}`;
  const day = DAY.exec(label);
  if (day) return t('cleanup.asOf', { y: day[1], m: day[2], d: day[3] });
  return label;
}

/** The user's choice on a group row: apply the suggestion, and for a fix whether the original goes to the archive. */
export interface GroupChoice {
  apply: boolean;
  archive: boolean;
}

export const initialGroupChoice = (g: CleanupGroupRow): GroupChoice => ({ apply: true, archive: g.archiveOriginal });

/** One pick per group, in row order; the archive only for an applied fix. */
export function groupPicks(groups: CleanupGroupRow[], choices: GroupChoice[]): GroupPick[] {
  return groups.map((g, i) => {
    const c = choices[i] ?? initialGroupChoice(g);
    return {
      kind: g.kind,
      keepId: g.keepId,
      otherId: g.otherId,
      apply: c.apply,
      archiveOriginal: c.apply && g.kind === 'fix' && c.archive,
    };
  });
}

// ---------------------------------------------------------------- favourites

/** The order of the favourites' tiles and chips: German, case and accents ignored, numbers by value. */
export const favoritesCollator = new Intl.Collator('de', { sensitivity: 'base', numeric: true });

const mapName = (m: LocalMap) => (m.displayName != null && m.displayName !== '' ? m.displayName : m.filename);

/** The installed maps, by name. */
export function favoriteCandidates(maps: LocalMap[]): LocalMap[] {
  return maps
    .filter((m) => m.status === 'installed')
    .sort((a, b) => favoritesCollator.compare(mapName(a), mapName(b)));
}

/** A tile's name: without a sort number, with the variant label in brackets. */
export function tileName(m: LocalMap): string {
  const name = displayTitle(m.displayName, m.filename);
  return m.variantLabel ? `${name} [${m.variantLabel}]` : name;
}

export interface CategoryChip {
  name: string;
  count: number;
}

/** One chip per category of the maps: more maps first, then by name. */
export function categoryChips(maps: LocalMap[]): CategoryChip[] {
  const counts = new Map<string, number>();
  for (const m of maps) if (m.gameMode) counts.set(m.gameMode, (counts.get(m.gameMode) ?? 0) + 1);
  return [...counts]
    .map(([name, count]) => ({ name, count }))
    .sort((a, b) => b.count - a.count || favoritesCollator.compare(a.name, b.name));
}

/** The chosen ids after a tile was pressed: a new one goes to the end, a chosen one leaves. */
export function toggleChosen(chosen: readonly number[], id: number): number[] {
  return chosen.includes(id) ? chosen.filter((c) => c !== id) : [...chosen, id];
}

// ---------------------------------------------------------------- outcomes

export interface Totals {
  names: number;
  categories: number;
  versions: number;
  fixes: number;
  variants: number;
  duplicates: number;
  favorites: number;
  playlists: number;
}

export const NO_TOTALS: Totals = {
  names: 0,
  categories: 0,
  versions: 0,
  fixes: 0,
  variants: 0,
  duplicates: 0,
  favorites: 0,
  playlists: 0,
};

/** What one applied step adds: counts and one problem line per map that failed. */
export interface Outcome {
  counts: Partial<Totals>;
  problems: string[];
}

const problemLine = (name: string, error: string | null, t: TFunction) => `${name}: ${error ?? t('cleanup.failed')}`;

export function itemOutcome(key: 'names' | 'categories', results: ItemResult[], t: TFunction): Outcome {
  return {
    counts: { [key]: results.filter((r) => r.ok).length },
    problems: results.filter((r) => !r.ok).map((r) => problemLine(r.filename, r.error, t)),
  };
}

const KIND_TOTAL = { version: 'versions', fix: 'fixes', variant: 'variants', duplicate: 'duplicates' } as const;

/** The answers matched to the picks by position; only an applied suggestion counts for its kind. */
export function groupOutcome(groups: CleanupGroupRow[], picks: GroupPick[], results: GroupResult[], t: TFunction): Outcome {
  const counts: Partial<Totals> = {};
  const problems: string[] = [];
  results.forEach((r, i) => {
    const pick = picks[i];
    if (!pick) return;
    if (!r.ok) {
      problems.push(problemLine(groups[i].otherName, r.error, t));
    } else if (pick.apply) {
      const key = KIND_TOTAL[pick.kind];
      counts[key] = (counts[key] ?? 0) + 1;
    }
  });
  return { counts, problems };
}

export function addTotals(totals: Totals, counts: Partial<Totals>): Totals {
  const sum = { ...totals };
  for (const k of Object.keys(counts) as (keyof Totals)[]) sum[k] += counts[k] ?? 0;
  return sum;
}

export const countsAnything = (counts: Partial<Totals>) => Object.values(counts).some((n) => (n ?? 0) > 0);

const SUMMARY_ORDER = ['names', 'categories', 'versions', 'fixes', 'variants', 'duplicates', 'favorites'] as const;

/** The done page's line: the non-zero totals in their order, and the playlist made. */
export function summaryText(totals: Totals, playlist: string | null, t: TFunction): string {
  const parts: string[] = SUMMARY_ORDER.filter((k) => totals[k] > 0).map((k) =>
    t(`cleanup.summary.${k}`, { count: totals[k] }),
  );
  if (totals.playlists > 0 && playlist) parts.push(t('cleanup.summary.playlist', { name: playlist }));
  return parts.length === 0 ? t('cleanup.nothingChanged') : parts.join(' · ');
}

/** A category's colour by its name; grey for one the list does not know. */
export function categoryColor(categories: { name: string; color: string }[], name: string | null): string {
  return categories.find((c) => c.name === name)?.color ?? '#8a9099';
}

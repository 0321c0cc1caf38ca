// The fill-infos dialog's decisions, kept out of the component: which maps it
// offers and in which order, what a map lacks, which page it opens, what an
// info would change (the review rows), the update it writes, and how values
// are shortened for the table.
import type { TFunction } from 'i18next';
import type { Category, InfoFileEntry, PugcInfo } from '../api/commands';
import type { MapMetadataUpdate, MapRecord } from '../api/dialogCommands';
import { displayTitle } from '../common/displayTitle';
import { fillInfosCategoryFromInfo, titleWithoutCreator } from '../inbox/infoMatch';
import { modSiteSearchLink, sourceLinkKind, trimmedOrNull } from '../inbox/sourceLinks';

export type Phase = 'map' | 'waiting' | 'review' | 'done';

/** A map as the dialog reads it: the library's full record. */
export type FillMap = MapRecord;

export const titleOf = (m: Pick<FillMap, 'displayName' | 'filename'>) => displayTitle(m.displayName, m.filename);

export interface Missing {
  link: boolean;
  text: boolean;
}

/** A link is missing when the source link is blank; a text when summary and description both are. */
export function missingOf(m: Pick<FillMap, 'sourceUrl' | 'summary' | 'description'>): Missing {
  return {
    link: trimmedOrNull(m.sourceUrl) === null,
    text: trimmedOrNull(m.summary) === null && trimmedOrNull(m.description) === null,
  };
}

export const lacksSomething = (m: Missing) => m.link || m.text;

/**
 * The assistant's maps: installed or archived, lacking a link or a text, no
 * variant and not set aside as not found; by display title, letters compared
 * without case or accents. With `only` the one map, whatever it lacks.
 */
export function buildQueue(maps: FillMap[], notFound: number[], lang: string, only?: number): FillMap[] {
  if (only !== undefined) return maps.filter((m) => m.id === only);
  const aside = new Set(notFound);
  const collator = new Intl.Collator(lang, { sensitivity: 'base' });
  return maps
    .filter(
      (m) =>
        (m.status === 'installed' || m.status === 'archived') &&
        m.variantOf == null &&
        !m.variantLabel &&
        !aside.has(m.id) &&
        lacksSomething(missingOf(m)),
    )
    .map((m) => ({ m, title: titleOf(m) }))
    .sort((a, b) => collator.compare(a.title, b.title))
    .map((e) => e.m);
}

export interface MapPage {
  url: string;
  /** The map's own page (its CurseForge link), not a search. */
  known: boolean;
}

/** The map's CurseForge link, else the search for its name, else nothing to open. */
export function mapPage(m: Pick<FillMap, 'sourceUrl' | 'displayName' | 'filename'>, t: TFunction): MapPage | null {
  if (sourceLinkKind(m.sourceUrl, t).kind === 'curseforge') return { url: m.sourceUrl!.trim(), known: true };
  const search = modSiteSearchLink(trimmedOrNull(m.displayName) ?? m.filename);
  return search === null ? null : { url: search, known: false };
}

/**
 * The version a main file's label names ("v1.2.10" → "1.2.10"): a leading v
 * and an optional dot dropped, then 1 to 4 dot-separated runs of 1 to 6
 * digits. The core pairs inbox files by the same rule.
 */
export function versionFromLabel(label: string | null | undefined): string | null {
  let t = (label ?? '').trim();
  if (/^[vV]/.test(t)) t = t.slice(1).replace(/^\./, '');
  return /^\d{1,6}(?:\.\d{1,6}){0,3}$/.test(t) ? t : null;
}

/** A file name as file names are compared: no ".pugc", no copy counter " (2)", lower case. */
export function fileNameKey(name: string | null | undefined): string {
  let t = (name ?? '').trim().replace(/\.pugc$/i, '').trim();
  const counter = /^(.*\S)\s*\(\d{1,3}\)$/su.exec(t);
  if (counter) t = counter[1];
  return t.toLowerCase();
}

/** The info's main file is this map's file (by its original or present name). */
export function isOwnMainFile(m: Pick<FillMap, 'filename' | 'originalFilename'>, info: PugcInfo): boolean {
  const key = fileNameKey(info.mainFile?.name);
  if (key === '') return false;
  return key === fileNameKey(m.originalFilename) || key === fileNameKey(m.filename);
}

export type RowKey = 'sourceUrl' | 'summary' | 'description' | 'version' | 'creator' | 'name' | 'category';

export type RowNote = { kind: 'main' } | { kind: 'categories'; list: string };

export interface ReviewRow {
  key: RowKey;
  before: string | null;
  after: string;
  /** Ticked when the review opens. */
  on: boolean;
  note?: RowNote;
}

interface Candidate {
  key: RowKey;
  before: string | null | undefined;
  after: string | null | undefined;
  mayPreselect?: boolean;
  note?: RowNote;
}

/** The library category the info's categories point to, with the other info categories as note. */
function categoryCandidate(m: FillMap, info: PugcInfo, categories: Category[]): Candidate {
  const hit = fillInfosCategoryFromInfo(categories, info.categories);
  if (!hit) return { key: 'category', before: m.gameMode, after: null };
  const others = info.categories.map((c) => c.trim()).filter((c) => c.toLowerCase() !== hit.name.toLowerCase());
  return {
    key: 'category',
    before: m.gameMode,
    after: hit.name,
    note: others.length > 0 ? { kind: 'categories', list: others.join(', ') } : undefined,
  };
}

/**
 * What the info would change on the map: a row wherever the info has a value
 * that differs from the map's; rows over an empty field come first, ticked.
 */
export function reviewRows(m: FillMap, info: PugcInfo, categories: Category[]): ReviewRow[] {
  const creator = trimmedOrNull(info.creator) ?? trimmedOrNull(m.creator);
  const candidates: Candidate[] = [
    { key: 'sourceUrl', before: m.sourceUrl, after: info.url },
    { key: 'summary', before: m.summary, after: info.summary },
    { key: 'description', before: m.description, after: info.description },
    {
      key: 'version',
      before: m.version,
      after: versionFromLabel(info.mainFile?.label),
      mayPreselect: isOwnMainFile(m, info),
      note: { kind: 'main' },
    },
    { key: 'creator', before: m.creator, after: info.creator },
    { key: 'name', before: m.displayName, after: titleWithoutCreator(info.title, creator) },
    categoryCandidate(m, info, categories),
  ];
  const rows: ReviewRow[] = [];
  for (const c of candidates) {
    const after = trimmedOrNull(c.after);
    const before = trimmedOrNull(c.before);
    if (after === null || after === before) continue;
    const row: ReviewRow = { key: c.key, before, after, on: before === null && c.mayPreselect !== false };
    if (c.note) row.note = c.note;
    rows.push(row);
  }
  return [...rows.filter((r) => r.on), ...rows.filter((r) => !r.on)];
}

/** The ticked rows' values over the map's own; notes, rating and tags as they are. */
export function metadataUpdate(m: FillMap, rows: ReviewRow[], ticked: ReadonlySet<RowKey>): MapMetadataUpdate {
  const value = (key: RowKey, own: string | null) => {
    const row = rows.find((r) => r.key === key);
    return row && ticked.has(key) ? row.after : own;
  };
  const update: MapMetadataUpdate = {
    displayName: value('name', m.displayName),
    creator: value('creator', m.creator),
    version: value('version', m.version),
    sourceUrl: value('sourceUrl', m.sourceUrl),
    summary: value('summary', m.summary),
    description: value('description', m.description),
    notes: m.notes,
    rating: m.rating,
    tags: m.tags,
  };
  const category = rows.find((r) => r.key === 'category');
  if (category && ticked.has('category')) update.category = { mode: 'set', name: category.after };
  return update;
}

/** The first listed info file not seen before, in list order. */
export function firstUnseen(list: InfoFileEntry[], seen: ReadonlySet<string>): InfoFileEntry | null {
  return list.find((i) => !seen.has(i.path)) ?? null;
}

/** A link as the table shows it: the host without "www." and the path's first or last segment. */
export function shortLink(link: string): string {
  let url: URL;
  try {
    url = new URL(link.trim());
  } catch {
    return link;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return link;
  const host = url.hostname.replace(/^www\./i, '');
  const segments = url.pathname.split('/').filter((s) => s !== '');
  if (segments.length === 0) return host;
  if (segments.length === 1) return `${host}/${segments[0]}`;
  return `${host}/…/${segments[segments.length - 1]}`;
}

export interface TextSummary {
  firstLine: string;
  paragraphs: number;
  tables: number;
}

/**
 * A description in a few words: its first line and how many paragraphs and
 * tables it holds. Blocks lie between blank lines; a block of "|" lines is a
 * table, a one-line "# …" block a heading, which counts as neither.
 */
export function textSummary(text: string): TextSummary {
  const lines = text.trim().split(/\r?\n/);
  const blocks: string[][] = [];
  let block: string[] = [];
  for (const line of lines) {
    if (line.trim() === '') {
      if (block.length > 0) blocks.push(block);
      block = [];
    } else {
      block.push(line);
    }
  }
  if (block.length > 0) blocks.push(block);
  let paragraphs = 0;
  let tables = 0;
  for (const b of blocks) {
    if (b.every((l) => l.startsWith('|'))) tables++;
    else if (!(b.length === 1 && /^#{1,6} /.test(b[0]))) paragraphs++;
  }
  return { firstLine: lines[0].trim(), paragraphs, tables };
}

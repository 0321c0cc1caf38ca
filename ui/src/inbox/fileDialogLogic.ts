// The inbox file dialog's decisions, kept out of the component: where it
// starts, how an info, a collection item or the description fills the
// fields, what it offers, and the request it sends.
import type {
  Category,
  InboxFile,
  InboxNameProposal,
  MapRecord,
  Playlist,
  PugcInfo,
  TakeOverRequest,
} from '../api/commands';
import { displayTitle } from '../common/displayTitle';
import { trimmedOrNull } from './sourceLinks';
import { dialogCategoryFromInfo, titleWithoutCreator } from './infoMatch';

export const AUTO_CATEGORY = '__auto__';
export const CLIPBOARD_PATH = 'clipboard:';
export const OLD_VERSION_KEY = 'pugc.oldVersionAction';

export type Assignment = 'own' | 'version';
export type OldVersionAction = 'archive' | 'delete';

/** The fields of a new map, as the user sees them. */
export interface MapFields {
  name: string;
  creator: string;
  version: string;
  category: string;
  sourceUrl: string;
  summary: string;
  description: string;
  tags: string[];
  targetName: string;
  /** The target name was typed by hand: proposals no longer replace it. */
  targetEdited: boolean;
  /** The version an info or a collection item brought. */
  prefill: string | null;
}

export function parsedFields(parse: InboxNameProposal): MapFields {
  return {
    name: parse.parsedName ?? '',
    creator: parse.parsedCreator ?? '',
    version: parse.parsedVersion ?? '',
    category: AUTO_CATEGORY,
    sourceUrl: '',
    summary: '',
    description: '',
    tags: [],
    targetName: parse.proposedFilename,
    targetEdited: false,
    prefill: null,
  };
}

/** Anything but "archive" or "delete" counts as no remembered action. */
export function rememberedAction(stored: string | null): OldVersionAction | null {
  return stored === 'archive' || stored === 'delete' ? stored : null;
}

export interface VersionStart {
  assignment: Assignment;
  mapId: number | null;
  /** The label the dialog starts with; sending it unchanged leaves the label to the core. */
  label: string;
  remembered: OldVersionAction | null;
  oldVersion: OldVersionAction;
}

export function versionStart(file: InboxFile, stored: string | null): VersionStart {
  const deletedOlder = file.olderVersionOf != null && !file.olderVersionHasFile;
  const mapId = file.newVersionOf ?? (deletedOlder ? file.olderVersionOf : null);
  const remembered = rememberedAction(stored);
  return {
    assignment: mapId != null ? 'version' : 'own',
    mapId,
    label: deletedOlder ? (file.olderVersionLabel ?? file.suggestedLabel) : file.suggestedLabel,
    remembered,
    oldVersion: remembered ?? 'archive',
  };
}

/** The first active playlist that is not the favourites, else the first active one. */
export function defaultPlaylist(playlists: Playlist[]): Playlist | null {
  const active = playlists.filter((p) => p.active);
  return active.find((p) => !p.isFavorites) ?? active[0] ?? null;
}

/** The info's values in the fields; the version only from the file's own matched info. */
export function withInfo(
  fields: MapFields,
  parse: InboxNameProposal,
  info: PugcInfo,
  categories: Category[],
  matchedVersion: string | null | undefined,
): MapFields {
  const creator = trimmedOrNull(info.creator) ?? trimmedOrNull(parse.parsedCreator);
  const category = dialogCategoryFromInfo(categories, info.categories);
  const next: MapFields = {
    ...fields,
    name: titleWithoutCreator(info.title, creator),
    creator: creator ?? '',
    sourceUrl: info.url ?? '',
    summary: info.summary ?? '',
    description: info.description ?? '',
    category: category ? category.name : AUTO_CATEGORY,
    targetEdited: false,
  };
  if (matchedVersion !== undefined) {
    next.version = matchedVersion ?? '';
    next.prefill = matchedVersion;
  }
  return next;
}

/** Back to what the file name gave, after an applied info was deselected. */
export function withoutInfo(fields: MapFields, parse: InboxNameProposal): MapFields {
  const parsed = parsedFields(parse);
  return {
    ...fields,
    name: parsed.name,
    creator: parsed.creator,
    version: parsed.version,
    prefill: null,
    sourceUrl: '',
    summary: '',
    description: '',
    category: AUTO_CATEGORY,
    targetName: parse.proposedFilename,
  };
}

/** A received collection item's values, where it has them. */
export function withCollection(
  fields: MapFields,
  item: NonNullable<InboxFile['collection']>,
  categories: Category[],
): MapFields {
  const next: MapFields = { ...fields, name: item.name, targetEdited: false };
  if (item.creator) next.creator = item.creator;
  if (item.version) {
    next.version = item.version;
    next.prefill = item.version;
  }
  if (item.sourceUrl) next.sourceUrl = item.sourceUrl;
  const wanted = (item.category ?? '').toLowerCase();
  const category = wanted === '' ? undefined : categories.find((c) => c.name.toLowerCase() === wanted);
  if (category) next.category = category.name;
  if (item.tags.length > 0) next.tags = [...item.tags];
  return next;
}

// Words that name a way of playing rather than a kind of map: too common in
// descriptions to say anything.
const IGNORED_WORDS = new Set(['fun', 'rush', '2v2', '3v3', '4v4', '5v5']);
const blanked = (s: string) =>
  s
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, ' ')
    .trim();

function wholeWordCount(text: string, term: string): number {
  const hay = ` ${text} `;
  const needle = ` ${term} `;
  let n = 0;
  for (let at = hay.indexOf(needle); at !== -1; at = hay.indexOf(needle, at + 1)) n++;
  return n;
}

/** The category the description names most often, by its name and keywords; none on a tie. */
export function categoryFromText(categories: Category[], summary: string, description: string): string | null {
  const text = blanked(`${summary}\n${description}`);
  if (text === '') return null;
  let best: string | null = null;
  let bestCount = 0;
  let tie = false;
  for (const c of categories) {
    const terms = new Set([c.name, ...c.keywords].map(blanked).filter((w) => w !== '' && !IGNORED_WORDS.has(w)));
    let count = 0;
    for (const term of terms) count += wholeWordCount(text, term);
    if (count > bestCount) {
      best = c.name;
      bestCount = count;
      tie = false;
    } else if (count === bestCount && count > 0) tie = true;
  }
  return tie ? null : best;
}

const inTrash = (m: MapRecord) => m.status === 'trashed';

/** Each spelling group's most frequent spelling (the first seen on a tie), maps in the trash left out. */
export function suggestions(maps: MapRecord[], values: (m: MapRecord) => (string | null | undefined)[]): string[] {
  const groups = new Map<string, Map<string, number>>();
  for (const m of maps) {
    if (inTrash(m)) continue;
    for (const raw of values(m)) {
      const v = (raw ?? '').trim();
      if (v === '') continue;
      const key = v.toLowerCase();
      const spellings = groups.get(key) ?? new Map<string, number>();
      spellings.set(v, (spellings.get(v) ?? 0) + 1);
      groups.set(key, spellings);
    }
  }
  return [...groups.values()].map((spellings) => {
    let best = '';
    let most = 0;
    for (const [s, n] of spellings) if (n > most) [best, most] = [s, n];
    return best;
  });
}

export interface MapOption {
  id: number;
  label: string;
}

/** The maps a file can become a version of: not in the trash, by display title. */
export function offeredMaps(maps: MapRecord[], archivedSuffix: string): MapOption[] {
  return maps
    .filter((m) => !inTrash(m))
    .map((m) => ({ m, title: displayTitle(m.displayName, m.filename) }))
    .sort((a, b) => a.title.localeCompare(b.title))
    .map(({ m, title }) => {
      const prefix = m.pubgPrefix ?? '';
      const file = prefix !== '' && m.filename.startsWith(prefix) ? m.filename.slice(prefix.length) : m.filename;
      return { id: m.id, label: `${title} — ${file}${m.status === 'archived' ? archivedSuffix : ''}` };
    });
}

export interface RequestInput {
  file: InboxFile;
  assignment: Assignment;
  fields: MapFields;
  mapId: number | null;
  versionLabel: string;
  initialLabel: string;
  oldVersion: OldVersionAction;
  /** The default playlist's id when the add-to-playlist box is ticked. */
  playlistId: number | null;
  infoPath: string | null;
}

/** The take-over request for the dialog's state. */
export function takeOverRequest(s: RequestInput): TakeOverRequest {
  const own = s.assignment === 'own';
  const f = s.fields;
  const version = trimmedOrNull(f.version);
  const label = trimmedOrNull(s.versionLabel);
  return {
    sourcePath: s.file.absolutePath,
    targetFilename: own ? f.targetName : '',
    displayName: own ? trimmedOrNull(f.name) : null,
    gameMode: own && f.category !== AUTO_CATEGORY ? f.category : null,
    creator: own ? trimmedOrNull(f.creator) : null,
    version: own ? version : null,
    versionPrefilled: own && version !== null && version === (f.prefill ?? '').trim(),
    sourceUrl: trimmedOrNull(f.sourceUrl),
    summary: trimmedOrNull(f.summary),
    description: trimmedOrNull(f.description),
    versionOf: own ? null : s.mapId,
    oldVersion: own ? null : s.oldVersion,
    versionLabel: !own && label !== null && label !== s.initialLabel.trim() ? label : null,
    playlistId: own ? s.playlistId : null,
    infoPath: s.infoPath,
    collectionItemId: s.file.collection?.itemId ?? null,
    tags: own ? f.tags : [],
  };
}

/** The fields the name proposal is asked for: trimmed, left out when empty, no category while automatic. */
export function proposalFields(f: MapFields) {
  const out: { name?: string; creator?: string; category?: string; version?: string } = {};
  const put = (k: keyof typeof out, v: string) => {
    const t = v.trim();
    if (t !== '') out[k] = t;
  };
  put('name', f.name);
  put('creator', f.creator);
  put('version', f.version);
  if (f.category !== AUTO_CATEGORY) put('category', f.category);
  return out;
}

// The inbox tab's rules, apart from the components: what a card says, how a
// drop is split and announced, and which info files no map file claims.
import type { TFunction } from 'i18next';
import type {
  ImportResult,
  InboxFile,
  InboxFolderInfo,
  InboxFolderKind,
  InfoFileEntry,
  MapRecord,
} from '../api/commands';
import { displayTitle } from '../common/displayTitle';

export type BadgeClass = 'installed' | 'archived' | 'update' | 'new';

export interface CardStatus {
  badge: BadgeClass;
  key: string;
}

/** The card's badge: the first of known, older, newer, copy that holds, else incoming. */
export function cardStatus(f: InboxFile): CardStatus {
  if (f.knownMapId != null) return { badge: 'installed', key: 'inbox.status.inLibrary' };
  if (f.olderVersionOf != null) return { badge: 'archived', key: 'inbox.status.oldVersion' };
  if (f.newVersionOf != null) return { badge: 'update', key: 'inbox.status.newVersion' };
  if (f.duplicateOf != null) return { badge: 'archived', key: 'inbox.status.duplicate' };
  return { badge: 'new', key: 'inbox.status.incoming' };
}

const FOLDER_LABELS: Record<InboxFolderKind, string> = { inbox: 'PUGC-Inbox', downloads: 'Downloads' };

export function folderLabel(kind: InboxFolderKind): string {
  return FOLDER_LABELS[kind] ?? kind;
}

/** Folder names are worth showing only when there is more than one folder to tell apart. */
export function showFolderLabels(folders: InboxFolderInfo[]): boolean {
  return folders.length > 1;
}

export type MapsById = ReadonlyMap<number, MapRecord>;

export function mapsById(maps: MapRecord[]): MapsById {
  return new Map(maps.map((m) => [m.id, m]));
}

/** A library map as a card names it; a map that is no longer listed by its id. */
export function mapLabel(maps: MapsById, id: number): string {
  const m = maps.get(id);
  return m ? displayTitle(m.displayName, m.filename) : `Map ${id}`;
}

/** The names of the library maps a card refers to, so that a card need not see the whole library. */
export interface CardNames {
  newVersion: string | null;
  olderVersion: string | null;
}

export function cardNames(f: InboxFile, maps: MapsById): CardNames {
  return {
    newVersion: f.newVersionOf != null ? mapLabel(maps, f.newVersionOf) : null,
    olderVersion: f.olderVersionOf != null ? mapLabel(maps, f.olderVersionOf) : null,
  };
}

/** The lines under a card's title, each one that applies, in this order. */
export function cardLines(t: TFunction, f: InboxFile, names: CardNames, labels: boolean): string[] {
  const lines: string[] = [];
  if (f.knownMapId != null) lines.push(t('inbox.alreadyInLibrary'));
  if (names.newVersion != null) lines.push(t('inbox.newVersionOf', { name: names.newVersion }));
  if (names.olderVersion != null) {
    lines.push(t('inbox.olderVersionOf', { name: names.olderVersion, label: f.olderVersionLabel ?? '' }));
  }
  if (f.duplicateOf != null) {
    const where = labels && f.duplicateOfFolder ? ` (${folderLabel(f.duplicateOfFolder)})` : '';
    lines.push(t('inbox.duplicateOf', { name: f.duplicateOf }) + where);
  }
  if (f.info) lines.push(t('inbox.hasInfo'));
  if (f.collection) {
    lines.push(
      f.collection.sender != null
        ? t('inbox.fromCollection', { sender: f.collection.sender })
        : t('inbox.fromCollectionNoSender', { title: f.collection.collectionTitle }),
    );
  }
  return lines;
}

/**
 * The new listing with each record that did not change replaced by the one
 * shown before, and the previous list itself when nothing changed: a poll
 * that finds the same files then draws nothing again.
 */
export function keepUnchanged(prev: InboxFile[], next: InboxFile[]): InboxFile[] {
  const before = new Map(prev.map((f) => [f.absolutePath, f]));
  let same = prev.length === next.length;
  const out = next.map((f, i) => {
    const old = before.get(f.absolutePath);
    if (old && JSON.stringify(old) === JSON.stringify(f)) {
      if (prev[i] !== old) same = false;
      return old;
    }
    same = false;
    return f;
  });
  return same ? prev : out;
}

/** A state update that keeps the previous list when the new one holds the same values, so that nothing draws again. */
export function keepSame<T>(next: T[]): (prev: T[]) => T[] {
  return (prev) => (prev.length === next.length && JSON.stringify(prev) === JSON.stringify(next) ? prev : next);
}

const SKIP_KEYS = {
  notAMap: 'inbox.skip.notAMap',
  alreadyThere: 'inbox.skip.alreadyThere',
  notFound: 'inbox.skip.notFound',
  failed: 'inbox.skip.failed',
} as const;

/** What a copy into the inbox did, as one line. */
export function importNotice(t: TFunction, r: ImportResult): string {
  const parts = [r.copied.length === 0 ? t('inbox.nothingCopied') : t('inbox.copied', { count: r.copied.length })];
  for (const s of r.skipped) {
    const reason = t(SKIP_KEYS[s.reason] ?? SKIP_KEYS.failed);
    parts.push(`${s.name}: ${reason}${s.detail != null && s.detail !== '' ? ` (${s.detail})` : ''}`);
  }
  return parts.join(' · ');
}

export type DroppedKind = 'map' | 'info' | 'collection' | 'other';

function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

export function isCollectionPath(path: string): boolean {
  return path.toLowerCase().endsWith('.vantrel');
}

export function droppedKind(path: string): DroppedKind {
  const lower = path.toLowerCase();
  if (lower.endsWith('.pugc')) return 'map';
  const name = baseName(lower);
  if (name.startsWith('pugc-info-') && name.endsWith('.json')) return 'info';
  if (isCollectionPath(path)) return 'collection';
  return 'other';
}

const DRAG_KEYS: [DroppedKind, string][] = [
  ['map', 'inbox.dragMaps'],
  ['info', 'inbox.dragInfos'],
  ['collection', 'collections.inbox.drag'],
  ['other', 'inbox.dragOther'],
];

/** The drop overlay's hint: how many files of each kind are being dragged. */
export function dragHint(t: TFunction, paths: string[]): string {
  const counts = new Map<DroppedKind, number>();
  for (const p of paths) counts.set(droppedKind(p), (counts.get(droppedKind(p)) ?? 0) + 1);
  const parts = DRAG_KEYS.filter(([k]) => counts.has(k)).map(([k, key]) => t(key, { count: counts.get(k) }));
  return t('inbox.dragFiles', { count: paths.length, parts: parts.join(', ') });
}

/** A drop: the first collection file is opened; every path that is no collection file is copied. */
export function splitDrop(paths: string[]): { collection: string | null; copies: string[] } {
  return {
    collection: paths.find(isCollectionPath) ?? null,
    copies: paths.filter((p) => !isCollectionPath(p)),
  };
}

/** The info files that no listed map file is paired with. */
export function orphanInfos(files: InboxFile[], infos: InfoFileEntry[]): InfoFileEntry[] {
  const claimed = new Set(files.map((f) => f.info?.path).filter((p): p is string => p != null));
  return infos.filter((i) => !claimed.has(i.path));
}

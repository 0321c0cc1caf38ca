// The playlists of the sidebar and the orders sent for them.
import type { TFunction } from 'i18next';
import type { LocalMap, Playlist } from '../../api/commands';

export interface PlaylistGroups {
  favorites: Playlist | null;
  quick: Playlist | null;
  own: Playlist[];
  archived: Playlist[];
}

export function groupPlaylists(list: Playlist[]): PlaylistGroups {
  const rest = list.filter((p) => !p.isFavorites && !p.isQuick);
  return {
    favorites: list.find((p) => p.isFavorites) ?? null,
    quick: list.find((p) => p.isQuick) ?? null,
    own: rest.filter((p) => !p.archived),
    archived: rest.filter((p) => p.archived),
  };
}

export function displayName(t: TFunction, p: Playlist): string {
  if (p.isFavorites) return t('playlists.favorites');
  if (p.isQuick) return t('playlists.quick');
  return p.name;
}

const loose = new Intl.Collator(undefined, { sensitivity: 'base' });

export function sortedOwn(own: Playlist[], sort: 'custom' | 'name'): Playlist[] {
  return sort === 'name' ? [...own].sort((a, b) => loose.compare(a.name, b.name)) : own;
}

export const FIND_FROM = 8;

export function findPlaylists(list: Playlist[], query: string): Playlist[] {
  const q = query.trim().toLowerCase();
  if (q === '') return list;
  return list.filter((p) => p.active || p.name.toLowerCase().includes(q));
}

/**
 * Moves `id` to `place` among the `visible` ids and gives the new custom
 * order. While the visible entries stand in the custom order, they change
 * places among the slots they hold and hidden ones stay; in another order
 * (by name) the moved entry goes right after the one before it in the
 * visible order (first, when it is first there). Null when nothing changes.
 */
export function moveInOrder(custom: number[], visible: number[], id: number, place: number): number[] | null {
  const from = visible.indexOf(id);
  if (from < 0 || place < 0 || place >= visible.length || place === from) return null;
  const vis = [...visible];
  vis.splice(from, 1);
  vis.splice(place, 0, id);
  const visSet = new Set(vis);
  const slotsInCustom = custom.filter((x) => visSet.has(x));
  const sameOrderAsCustom = visible.every((x, i) => x === slotsInCustom[i]);
  let next: number[];
  if (sameOrderAsCustom) {
    const queue = [...vis];
    next = custom.map((x) => (visSet.has(x) ? queue.shift()! : x));
  } else {
    const before = place > 0 ? vis[place - 1] : null;
    next = custom.filter((x) => x !== id);
    next.splice(before == null ? 0 : next.indexOf(before) + 1, 0, id);
  }
  return next.every((x, i) => x === custom[i]) ? null : next;
}

/** The complete order to send for a moved playlist: the own list, then the archived ones; null when nothing changes. */
export function movePlaylist(groups: PlaylistGroups, visible: Playlist[], id: number, place: number): number[] | null {
  const next = moveInOrder(groups.own.map((p) => p.id), visible.map((p) => p.id), id, place);
  return next && [...next, ...groups.archived.map((p) => p.id)];
}

/**
 * The members of a playlist after the shown cards were reordered: each slot
 * that held a shown map takes the next of the new shown order, hidden
 * members keep theirs. Members in the trash are left out, since the core
 * takes only the others (and puts those in the trash behind them).
 */
export function reorderMembers(members: number[], shownNew: number[], trashed: Set<number>): number[] {
  const shown = new Set(shownNew);
  const queue = [...shownNew];
  return members.map((id) => (shown.has(id) ? queue.shift()! : id)).filter((id) => !trashed.has(id));
}

/** Moves an item of a list to `to` (clamped). */
export function moveItem<T>(list: T[], from: number, to: number): T[] {
  const place = Math.max(0, Math.min(list.length - 1, to));
  const out = [...list];
  const [x] = out.splice(from, 1);
  out.splice(place, 0, x);
  return out;
}

/** Whether every target is in the playlist. */
export function allIn(p: Playlist, targets: LocalMap[]): boolean {
  const set = new Set(p.mapIds);
  return targets.length > 0 && targets.every((m) => set.has(m.id));
}

// Which maps the library grid shows and in which order, with the counts of
// the toolbar and the sidebar. Pure functions over the loaded list; the
// screen memoises them per change of their inputs.
import type { Category, LocalMap, Playlist } from '../../api/commands';
import type { PlacementFilter, SortKey, VariantFilter, ViewSettings, ViewStatus } from './viewSettings';

export const collator = new Intl.Collator('de', { sensitivity: 'base', numeric: true });

export function mapName(m: LocalMap): string {
  return m.displayName && m.displayName !== '' ? m.displayName : m.filename;
}

const IN_GAME_NUMBER = /^\d\d(?: |(?=\p{Lu}))/u;
export const LONG_TITLE = 40;

/** The name without a leading in-game number ("01 Name", "01Name"); the whole name when nothing would remain. */
export function cardTitle(m: LocalMap): string {
  const name = mapName(m).trim();
  const rest = name.replace(IN_GAME_NUMBER, '').trim();
  return rest === '' ? name : rest;
}

export function categoryKey(m: LocalMap): string {
  return (m.gameMode ?? '').trim().toLowerCase();
}

export function needsNaming(m: LocalMap): boolean {
  return m.status === 'installed' && m.proposedFilename !== '' && m.proposedFilename !== m.filename;
}

export interface Filters {
  status: ViewStatus;
  search: string;
  categories: string[];
  tags: string[];
  unnamedOnly: boolean;
  variants: VariantFilter;
  placement: PlacementFilter;
}

/** The filters of the library view; "unnamed only" stays off while a playlist is shown. */
export function viewFilters(view: ViewSettings, search: string, shown: Playlist | null): Filters {
  return {
    status: view.status,
    search,
    categories: view.categories,
    tags: view.tags,
    unnamedOnly: view.unnamedOnly && !shown,
    variants: view.variants,
    placement: view.placement,
  };
}

/** The search rule; a "#" alone filters nothing. */
export function matchesSearch(m: LocalMap, search: string): boolean {
  return matchesQuery(m, search.trim().toLowerCase());
}

/** The search rule for a search already trimmed and lower-cased. */
function matchesQuery(m: LocalMap, q: string): boolean {
  if (q === '' || q === '#') return true;
  if (q.startsWith('#')) {
    const tag = q.slice(1);
    return m.tags.some((t) => t.toLowerCase().includes(tag));
  }
  // Joined by line breaks so that a search never matches across two fields.
  const hay = [m.displayName, m.filename, m.creator, ...m.tags]
    .filter((s): s is string => typeof s === 'string' && s !== '')
    .join('\n')
    .toLowerCase();
  return hay.includes(q);
}

/** Status and search: the base of every count. */
export function baseList(maps: LocalMap[], status: ViewStatus, search: string): LocalMap[] {
  const q = search.trim().toLowerCase();
  return maps.filter((m) => m.status === status && matchesQuery(m, q));
}

/** The remaining rules over the base list. */
export function applyFilters(base: LocalMap[], f: Filters): LocalMap[] {
  const cats = new Set(f.categories.map((c) => c.trim().toLowerCase()));
  const tags = new Set(f.tags.map((t) => t.toLowerCase()));
  if (cats.size === 0 && tags.size === 0 && !f.unnamedOnly && f.variants === 'all' && f.placement === 'all') return base;
  return base.filter((m) => {
    if (cats.size > 0 && !cats.has(categoryKey(m))) return false;
    if (tags.size > 0 && !m.tags.some((t) => tags.has(t.toLowerCase()))) return false;
    if (f.unnamedOnly && !needsNaming(m)) return false;
    if (f.variants === 'hide' && m.variantLabel) return false;
    if (f.variants === 'only' && !m.variantLabel) return false;
    if (f.placement === 'pubg' && (m.status !== 'installed' || m.standby)) return false;
    if (f.placement === 'standby' && !m.standby) return false;
    return true;
  });
}

// Every comparison gets the card titles, worked out once per sort.
type Compare = (a: LocalMap, b: LocalMap, title: (m: LocalMap) => string) => number;

// By the name as the card shows it, its leading in-game number hidden; the
// name with the number decides between equal titles.
const byName: Compare = (a, b, title) =>
  collator.compare(title(a), title(b)) || collator.compare(mapName(a), mapName(b));

function withEmptyLast(a: string | null, b: string | null): number {
  const ea = !a || a.trim() === '';
  const eb = !b || b.trim() === '';
  if (ea !== eb) return ea ? 1 : -1;
  return ea ? 0 : collator.compare(a!, b!);
}

const COMPARE: Record<SortKey, Compare> = {
  name: byName,
  added: (a, b, t) => (a.addedAt < b.addedAt ? 1 : a.addedAt > b.addedAt ? -1 : 0) || byName(a, b, t),
  rating: (a, b, t) => (b.rating ?? -1) - (a.rating ?? -1) || byName(a, b, t),
  creator: (a, b, t) => withEmptyLast(a.creator, b.creator) || byName(a, b, t),
  category: (a, b, t) => withEmptyLast(a.gameMode, b.gameMode) || byName(a, b, t),
};

export function sortMaps(list: LocalMap[], key: SortKey): LocalMap[] {
  const titles = new Map(list.map((m) => [m, cardTitle(m)]));
  const title = (m: LocalMap) => titles.get(m)!;
  return [...list].sort((a, b) => COMPARE[key](a, b, title));
}

/** A playlist's installed-or-not members in its order; members not in `list` are left out. */
export function inPlaylistOrder(list: LocalMap[], playlist: Playlist): LocalMap[] {
  const byId = new Map(list.map((m) => [m.id, m]));
  return playlist.mapIds.map((id) => byId.get(id)).filter((m): m is LocalMap => m !== undefined);
}

export interface Stack {
  /** The map whose card stands for the stack. */
  rep: LocalMap;
  /** Base map first, then the variants in list order; one member for a plain card. */
  members: LocalMap[];
}

/** Gathers the shown variants under their shown base map, drawn at the first member with an in-game number. */
export function stackMaps(list: LocalMap[]): Stack[] {
  // Most lists hold no variant: every map its own card, without the maps below.
  if (!list.some((m) => m.variantOf != null)) return singles(list);
  const shown = new Map(list.map((m) => [m.id, m]));
  const groups = new Map<number, LocalMap[]>();
  const baseOf = (m: LocalMap) => (m.variantOf != null && shown.has(m.variantOf) ? m.variantOf : m.id);
  for (const m of list) {
    const b = baseOf(m);
    const g = groups.get(b);
    if (g) g.push(m);
    else groups.set(b, [m]);
  }
  const repOf = new Map<number, LocalMap>();
  const membersOf = new Map<number, LocalMap[]>();
  for (const [b, g] of groups) {
    const base = shown.get(b) ?? g[0];
    const members = [base, ...g.filter((m) => m.id !== base.id)];
    membersOf.set(b, members);
    repOf.set(b, g.find((m) => m.pubgPrefix) ?? base);
  }
  const out: Stack[] = [];
  for (const m of list) {
    const b = baseOf(m);
    if (repOf.get(b)?.id === m.id) out.push({ rep: m, members: membersOf.get(b)! });
  }
  return out;
}

export function singles(list: LocalMap[]): Stack[] {
  return list.map((m) => ({ rep: m, members: [m] }));
}

export interface TagCount {
  tag: string;
  count: number;
}

/** Tags containing `query`, most maps first, then by name; counted case-insensitively, shown as met first. */
export function matchingTags(base: LocalMap[], query: string): TagCount[] {
  const q = query.toLowerCase();
  const counts = new Map<string, TagCount>();
  for (const m of base) {
    const seen = new Set<string>();
    for (const t of m.tags) {
      const k = t.toLowerCase();
      if (!k.includes(q) || seen.has(k)) continue;
      seen.add(k);
      const c = counts.get(k);
      if (c) c.count++;
      else counts.set(k, { tag: t, count: 1 });
    }
  }
  return [...counts.values()].sort((a, b) => b.count - a.count || collator.compare(a.tag, b.tag));
}

export interface FilterCounts {
  variants: number;
  pubg: number;
  standby: number;
}

export function filterCounts(base: LocalMap[]): FilterCounts {
  let variants = 0;
  let pubg = 0;
  let standby = 0;
  for (const m of base) {
    if (m.variantLabel) variants++;
    if (m.standby) standby++;
    else if (m.status === 'installed') pubg++;
  }
  return { variants, pubg, standby };
}

export interface CategoryEntry {
  /** The name as shown ("" for maps without category). */
  name: string;
  count: number;
  category: Category | null;
}

/** The sidebar's category list; "no category" last. */
export function categoryList(
  base: LocalMap[],
  defined: Category[],
  selected: string[],
  sort: 'custom' | 'name',
): CategoryEntry[] {
  const counts = new Map<string, { name: string; count: number }>();
  for (const m of base) {
    const k = categoryKey(m);
    const c = counts.get(k);
    if (c) c.count++;
    else counts.set(k, { name: (m.gameMode ?? '').trim(), count: 1 });
  }
  const sel = new Set(selected.map((s) => s.trim().toLowerCase()));
  const listed = (k: string) => (counts.get(k)?.count ?? 0) > 0 || sel.has(k);
  const defs = [...defined].sort((a, b) => a.sortOrder - b.sortOrder);
  if (sort === 'name') defs.sort((a, b) => collator.compare(a.name, b.name));
  const known = new Set(defs.map((d) => d.name.trim().toLowerCase()));
  const out: CategoryEntry[] = defs
    .filter((d) => listed(d.name.trim().toLowerCase()))
    .map((d) => ({ name: d.name, count: counts.get(d.name.trim().toLowerCase())?.count ?? 0, category: d }));
  const extra: CategoryEntry[] = [];
  const extraKeys = new Set<string>();
  const addExtra = (name: string) => {
    const k = name.trim().toLowerCase();
    if (k === '' || known.has(k) || extraKeys.has(k) || !listed(k)) return;
    extraKeys.add(k);
    extra.push({ name: counts.get(k)?.name || name.trim(), count: counts.get(k)?.count ?? 0, category: null });
  };
  for (const c of counts.values()) addExtra(c.name);
  for (const s of selected) addExtra(s);
  if (sort === 'name') extra.sort((a, b) => collator.compare(a.name, b.name));
  out.push(...extra);
  if (listed('')) out.push({ name: '', count: counts.get('')?.count ?? 0, category: null });
  return out;
}

/** A click on a category name: only this one, or none when it already was the only one; with a modifier, add or take out. */
export function clickCategory(selected: string[], name: string, additive: boolean): string[] {
  const k = name.trim().toLowerCase();
  const has = selected.some((s) => s.trim().toLowerCase() === k);
  if (additive) return has ? selected.filter((s) => s.trim().toLowerCase() !== k) : [...selected, name];
  return has && selected.length === 1 ? [] : [name];
}

export interface LibraryCounts {
  installed: number;
  archived: number;
  trashed: number;
  unnamed: number;
  pubg: number;
  standby: number;
}

export function libraryCounts(maps: LocalMap[]): LibraryCounts {
  const c: LibraryCounts = { installed: 0, archived: 0, trashed: 0, unnamed: 0, pubg: 0, standby: 0 };
  for (const m of maps) {
    if (m.status === 'installed') {
      c.installed++;
      if (m.standby) c.standby++;
      else c.pubg++;
    } else if (m.status === 'archived') c.archived++;
    else if (m.status === 'trashed') c.trashed++;
    if (needsNaming(m)) c.unnamed++;
  }
  return c;
}

/** Tags of the non-trashed maps, each in the letter case used most often; sorted. */
export function tagSuggestions(maps: LocalMap[]): string[] {
  const forms = new Map<string, Map<string, number>>();
  for (const m of maps) {
    if (m.status === 'trashed') continue;
    for (const t of m.tags) {
      const k = t.toLowerCase();
      const f = forms.get(k) ?? new Map<string, number>();
      f.set(t, (f.get(t) ?? 0) + 1);
      forms.set(k, f);
    }
  }
  const out = [...forms.values()].map((f) => [...f.entries()].sort((a, b) => b[1] - a[1])[0][0]);
  return out.sort(collator.compare);
}

// The rules of a received collection's traces in the library view: which
// missing cards the filters leave, what a card's link button says, the name
// a detached playlist is offered, and which sender entries have something
// to show.
import type { MissingItem, SenderInfo } from '../api/collectionCommands';
import type { PlacementFilter, VariantFilter } from '../library/tab/viewSettings';

export interface MissingFilters {
  search: string;
  categories: string[];
  tags: string[];
  unnamedOnly: boolean;
  variants: VariantFilter;
  placement: PlacementFilter;
}

/**
 * The missing items the library's search and filters leave. Items have no
 * tags, variants or placement, so any filter on those hides them all.
 */
export function visibleMissing(items: MissingItem[], f: MissingFilters): MissingItem[] {
  const q = f.search.trim().toLowerCase();
  if (/^#./.test(q) || f.tags.length > 0 || f.unnamedOnly || f.variants === 'only' || f.placement !== 'all') return [];
  const cats = new Set(f.categories.map((c) => c.trim().toLowerCase()));
  return items.filter(
    (i) =>
      [i.name, i.creator ?? ''].join('\n').toLowerCase().includes(q) &&
      (cats.size === 0 || cats.has((i.category ?? '').trim().toLowerCase())),
  );
}

/** Whether a link leads to the CurseForge site or one of its sub-domains; a text that is no URL does not. */
export function isCurseForgeLink(url: string): boolean {
  let host: string;
  try {
    host = new URL(url).hostname.toLowerCase();
  } catch {
    return false;
  }
  return host === 'curseforge.com' || host.endsWith('.curseforge.com');
}

/** The name a detached playlist is offered: the part before its last " · ", trimmed; the whole name without one. */
export function detachedName(name: string): string {
  const at = name.lastIndexOf(' · ');
  return (at < 0 ? name : name.slice(0, at)).trim();
}

/** The sender entries worth a box: differing fields, a note, pictures or an older version. */
export function entriesToShow(entries: SenderInfo[]): SenderInfo[] {
  return entries.filter(
    (e) => e.differs.length > 0 || (e.notes != null && e.notes.trim() !== '') || e.images.length > 0 || e.olderVersion != null,
  );
}

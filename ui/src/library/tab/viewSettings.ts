// The library tab's stored view: read once, checked field by field, written
// whole after every change. A field of the wrong shape falls back to its
// default; the stored text is never trusted as it stands.

export const VIEW_KEY = 'pugc.libraryView';
export const CARD_TITLE_KEY = 'pugc.cardTitle';
export const OLD_VERSION_KEY = 'pugc.oldVersionAction';
/** Sent on the window when the card title placement changed in this document. */
export const CARD_TITLE_EVENT = 'pugc:cardTitle';

export type ViewStatus = 'installed' | 'archived' | 'trashed';
export type SortKey = 'name' | 'added' | 'rating' | 'creator' | 'category';
export type VariantFilter = 'all' | 'hide' | 'only';
export type PlacementFilter = 'all' | 'pubg' | 'standby';
export type Section = 'library' | 'playlists' | 'categories';
export type ListSort = 'custom' | 'name';
export type CardTitle = 'below' | 'overlay';

export interface ViewSettings {
  status: ViewStatus;
  sort: SortKey;
  categories: string[];
  tags: string[];
  tileSize: number;
  unnamedOnly: boolean;
  variants: VariantFilter;
  placement: PlacementFilter;
  sidebarOpen: boolean;
  collapsed: Section[];
  playlistSort: ListSort;
  categorySort: ListSort;
}

export const TILE_MIN = 160;
export const TILE_MAX = 1600;
export const TILE_DEFAULT = 280;
const SECTIONS: Section[] = ['library', 'playlists', 'categories'];

function oneOf<T extends string>(v: unknown, allowed: readonly T[], fallback: T): T {
  return typeof v === 'string' && (allowed as readonly string[]).includes(v) ? (v as T) : fallback;
}

function texts(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

export function clampTile(v: unknown): number {
  if (typeof v !== 'number' || !Number.isFinite(v)) return TILE_DEFAULT;
  return Math.min(TILE_MAX, Math.max(TILE_MIN, Math.round(v)));
}

/** Wide windows start with the sidebar open; an unknown width counts as wide. */
export function sidebarDefault(width: number | undefined): boolean {
  return typeof width !== 'number' || !Number.isFinite(width) || width >= 1300;
}

/** The view from the stored text; `width` is the window's inner width. */
export function parseView(text: string | null, width?: number): ViewSettings {
  let raw: Record<string, unknown> = {};
  if (text) {
    try {
      const v: unknown = JSON.parse(text);
      if (v && typeof v === 'object' && !Array.isArray(v)) raw = v as Record<string, unknown>;
    } catch {
      // not JSON: all defaults
    }
  }
  const collapsed = texts(raw.collapsed);
  return {
    // The trash view is never restored: a stored "trashed" gives the installed maps.
    status: oneOf(raw.status, ['installed', 'archived'] as const, 'installed'),
    sort: oneOf(raw.sort, ['name', 'added', 'rating', 'creator', 'category'] as const, 'name'),
    categories: texts(raw.categories),
    tags: texts(raw.tags),
    tileSize: clampTile(raw.tileSize),
    unnamedOnly: raw.unnamedOnly === true,
    variants: oneOf(raw.variants, ['all', 'hide', 'only'] as const, 'all'),
    placement: oneOf(raw.placement, ['all', 'pubg', 'standby'] as const, 'all'),
    sidebarOpen: typeof raw.sidebarOpen === 'boolean' ? raw.sidebarOpen : sidebarDefault(width),
    collapsed: SECTIONS.filter((s) => collapsed.includes(s)),
    playlistSort: oneOf(raw.playlistSort, ['custom', 'name'] as const, 'custom'),
    categorySort: oneOf(raw.categorySort, ['custom', 'name'] as const, 'custom'),
  };
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function loadView(): ViewSettings {
  let text: string | null = null;
  try {
    text = storage()?.getItem(VIEW_KEY) ?? null;
  } catch {
    // a storage that refuses the read gives the defaults
  }
  return parseView(text, typeof window !== 'undefined' ? window.innerWidth : undefined);
}

export function saveView(v: ViewSettings): void {
  try {
    storage()?.setItem(VIEW_KEY, JSON.stringify(v));
  } catch {
    // a refused write keeps the view for this session only
  }
}

export function parseCardTitle(v: string | null): CardTitle {
  return v === 'overlay' ? 'overlay' : 'below';
}

export function loadCardTitle(): CardTitle {
  try {
    return parseCardTitle(storage()?.getItem(CARD_TITLE_KEY) ?? null);
  } catch {
    return 'below';
  }
}

/** Stores the placement and tells every view of this document at once (`storage` reaches only other documents). */
export function saveCardTitle(v: CardTitle): void {
  try {
    storage()?.setItem(CARD_TITLE_KEY, v);
  } catch {
    // shown for this session only
  }
  window.dispatchEvent(new CustomEvent(CARD_TITLE_EVENT, { detail: v }));
}

export type OldVersionAction = 'archive' | 'delete';

export function loadOldVersionAction(): OldVersionAction | null {
  try {
    const v = storage()?.getItem(OLD_VERSION_KEY) ?? null;
    return v === 'archive' || v === 'delete' ? v : null;
  } catch {
    return null;
  }
}

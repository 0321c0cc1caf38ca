// Pure rules of the frame's header, kept apart from the component for tests.
import type { TFunction } from 'i18next';
import type { Playlist, PubgSelection, StartupProblem } from '../api/commands';

export type ModeKey = 'ugc' | 'killfeed' | 'config';
export interface Mode {
  key: ModeKey;
  label: string;
  soon: boolean;
}
export const MODES: Mode[] = [
  { key: 'ugc', label: 'UGC', soon: false },
  { key: 'killfeed', label: 'Killfeed', soon: true },
  { key: 'config', label: 'Config', soon: true },
];

export type Palette = 'erangel' | 'vikendi';
export const PALETTES: { key: Palette; swatch: string }[] = [
  { key: 'erangel', swatch: '#fce900' },
  { key: 'vikendi', swatch: '#6c8094' },
];
export const PALETTE_KEY = 'pugc-palette';

export function storedPalette(): Palette {
  try {
    const v = window.localStorage.getItem(PALETTE_KEY);
    return v === 'vikendi' || v === 'erangel' ? v : 'erangel';
  } catch {
    return 'erangel';
  }
}

export type Pick = { kind: 'playlist'; id: number } | { kind: 'all' };
export interface ShowRequest {
  pick: Pick;
  key: number;
  categories?: string[];
}

export function activePlaylist(list: Playlist[] | null | undefined): Playlist | null {
  return (Array.isArray(list) ? list.find((p) => p.active) : undefined) ?? null;
}

export function selectedCategories(sel: PubgSelection | null | undefined): string[] {
  return sel && sel.kind === 'categories' && Array.isArray(sel.names) ? sel.names : [];
}

/** The name part of the in-game status button. */
export function inPubgName(t: TFunction, playlist: Playlist | null, categories: string[]): string {
  if (playlist) {
    if (playlist.isFavorites) return t('playlists.favorites');
    if (playlist.isQuick) return t('playlists.quick');
    return playlist.name;
  }
  const names = categories.map((c) => (c === '' ? t('library.noCategory') : c));
  if (names.length === 1) return t('categorySwitch.label', { name: names[0] });
  if (names.length > 1) return t('categorySwitch.labelMany', { names: names.join(' + ') });
  return t('library.sidebar.allMaps');
}

export function nextShowRequest(
  prev: ShowRequest | null,
  playlist: Playlist | null,
  categories: string[],
): ShowRequest {
  const req: ShowRequest = {
    pick: playlist ? { kind: 'playlist', id: playlist.id } : { kind: 'all' },
    key: (prev?.key ?? 0) + 1,
  };
  if (!playlist && categories.length > 0) req.categories = categories;
  return req;
}

export function cleanupFound(a: { names?: unknown[]; categories?: unknown[]; groups?: unknown[] } | null): boolean {
  if (!a) return false;
  return (a.names?.length ?? 0) + (a.categories?.length ?? 0) + (a.groups?.length ?? 0) > 0;
}

export function hasProblem(p: StartupProblem | null | undefined): p is StartupProblem {
  return p != null && typeof p === 'object';
}

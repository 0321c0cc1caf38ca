// The fact sheet's rules without React: how a picture fits, which pictures
// are shown, the strip's drag slot and new order, the keys, the status and
// family facts and where the sheet sits in the window.
import type { TFunction } from 'i18next';
import type { Category, LocalMap, Screenshot, ScreenshotFit } from '../api/commands';
import { isWebAddress } from '../common/picturePath';

export type FitMode = ScreenshotFit;

/** The shown mode of a picture without a chosen fit: whole for shapes far from 16:9. */
export function autoFit(width: number, height: number): FitMode {
  if (!(width > 0) || !(height > 0)) return 'fill';
  const r = width / height;
  return r < 1.45 || r > 2.4 ? 'whole' : 'fill';
}

/** A stored fit as the record gives it ("fill", "whole", anything else: none). */
export const fitOf = (text: string | null | undefined): FitMode | null => (text === 'fill' || text === 'whole' ? text : null);

/** The pictures that lie in the data folder: a row whose path is a web address is left out. */
export function localPictures(shots: Screenshot[]): Screenshot[] {
  return shots.filter((s) => !isWebAddress(s.path));
}

/** Pixels the pointer must move sideways before a press on a thumbnail becomes a drag. */
export const DRAG_THRESHOLD = 5;

/** The slot under the pointer: the first thumbnail whose centre lies right of it, else the count. */
export function dropSlot(centres: number[], x: number): number {
  const i = centres.findIndex((c) => c > x);
  return i < 0 ? centres.length : i;
}

/** A slot that would put the dragged thumbnail back where it is. */
export const isOwnSlot = (from: number, slot: number) => slot === from || slot === from + 1;

/** The ids with the one at `from` put in again at `slot`; null when nothing moves. */
export function movedOrder(ids: number[], from: number, slot: number): number[] | null {
  const next = ids.filter((_, i) => i !== from);
  next.splice(slot > from ? slot - 1 : slot, 0, ids[from]);
  return next.some((id, i) => id !== ids[i]) ? next : null;
}

/** The ids with the picture at `index` in front. */
export const frontOrder = (ids: number[], index: number): number[] | null => movedOrder(ids, index, 0);

/**
 * The picture list put in the given order at once, the first marked as the
 * title picture, and the index of the picture that was current.
 */
export function reordered(shots: Screenshot[], ids: number[], current: number): { shots: Screenshot[]; index: number } {
  const byId = new Map(shots.map((s) => [s.id, s]));
  const next = ids.map((id, i) => ({ ...byId.get(id)!, isPrimary: i === 0 }));
  const currentId = shots[current]?.id;
  return { shots: next, index: Math.max(0, next.findIndex((s) => s.id === currentId)) };
}

/** What Escape does first: close the open menus, else leave the full-screen view, else close the sheet. */
export function escapeStep(s: { menuOpen: boolean; fullscreen: boolean }): 'menus' | 'fullscreen' | 'close' {
  if (s.menuOpen) return 'menus';
  if (s.fullscreen) return 'fullscreen';
  return 'close';
}

export type SheetKey = 'edit' | 'favorite' | 'quick' | 'next' | 'prev';

export interface SheetKeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  defaultPrevented: boolean;
}

/** The sheet's letter and arrow keys; Escape goes through the sheet's close. */
export function sheetKey(
  e: SheetKeyInput,
  s: { readOnly: boolean; typing: boolean; pictures: number; hasQuick: boolean },
): SheetKey | null {
  if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
    if (s.pictures < 2) return null;
    return e.key === 'ArrowRight' ? 'next' : 'prev';
  }
  if (e.ctrlKey || e.metaKey || e.altKey || s.readOnly || e.defaultPrevented || s.typing) return null;
  const k = e.key.toLowerCase();
  if (k === 'e') return 'edit';
  if (k === 'f') return 'favorite';
  if (k === 'b' && s.hasQuick) return 'quick';
  return null;
}

export const isReadOnly = (m: Pick<LocalMap, 'status'>) => m.status === 'trashed';

/** Where a map is (the status fact, and each place in the family row): trash, archive, parked, in the game with its number, in the game, else a dash. */
export function statusFact(t: TFunction, m: Pick<LocalMap, 'status' | 'standby' | 'pubgPrefix'>): string {
  if (m.status === 'trashed') return t('map.place.trashed');
  if (m.status === 'archived') return t('map.place.archived');
  if (m.standby) return t('library.more.parked');
  if (m.pubgPrefix && m.pubgPrefix.trim() !== '') return t('map.place.inPubg', { number: m.pubgPrefix.trim() });
  if (m.status === 'installed') return t('map.place.inPubgPlain');
  return '—';
}

/** The map's original and its variants, the original first; empty when there are fewer than two. */
export function familyOf(m: LocalMap, all: LocalMap[]): LocalMap[] {
  const originalId = m.variantOf ?? m.id;
  const original = all.find((x) => x.id === originalId) ?? (originalId === m.id ? m : null);
  const variants = all.filter((x) => x.variantOf === originalId && x.id !== originalId);
  const family = original ? [original, ...variants] : variants;
  return family.length >= 2 ? family : [];
}

/** Which fill notice the map wants: its source link, its text, or both are missing. */
export function fillNotice(m: Pick<LocalMap, 'sourceUrl' | 'summary' | 'description'>): 'both' | 'link' | 'text' | null {
  const noLink = (m.sourceUrl ?? '').trim() === '';
  const noText = !(m.summary ?? '').trim() && !(m.description ?? '').trim();
  if (noLink && noText) return 'both';
  if (noLink) return 'link';
  if (noText) return 'text';
  return null;
}

/** The map's category: the entry named like its game mode, without regard to case. */
export function categoryOf(categories: Category[], gameMode: string | null): Category | null {
  if (!gameMode) return null;
  const key = gameMode.toLowerCase();
  return categories.find((c) => c.name.toLowerCase() === key) ?? null;
}

/**
 * The sheet's top margin: a third of the free space it had when first laid
 * out, but never pushing its current height out at the bottom.
 */
export function topMargin(container: number, firstHeight: number, height: number): number {
  return Math.max(0, Math.min(Math.round((container - firstHeight) / 3), Math.round(container - height)));
}

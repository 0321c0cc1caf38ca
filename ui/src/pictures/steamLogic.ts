// The picker's selection and import result, kept apart from the component.
import type { SteamImportResult, SteamListing, SteamShotEntry } from '../api/commands';

/** A click on a tile: out when selected, else appended; an added shot is never selectable. */
export function toggleShot(selection: readonly string[], shot: SteamShotEntry): string[] {
  if (shot.alreadyAdded) return [...selection];
  return selection.includes(shot.id) ? selection.filter((id) => id !== shot.id) : [...selection, shot.id];
}

/** After a new listing: the selected ids it still holds as not added, in their selected order. */
export function keepSelectable(selection: readonly string[], listing: SteamListing): string[] {
  const open = new Set(listing.shots.filter((s) => !s.alreadyAdded).map((s) => s.id));
  return selection.filter((id) => open.has(id));
}

/** The error lines of an import that failed in part: the count line, then each failure line. */
export function importFailureText(
  result: SteamImportResult,
  total: number,
  t: (key: string, values: Record<string, unknown>) => string,
): string {
  return [t('steam.partly', { count: result.added, total }), ...result.failed].join('\n');
}

/** The blob type of a preview: PNG by the shot's name, else JPEG (what Steam writes). */
export const previewType = (name: string) => (name.toLowerCase().endsWith('.png') ? 'image/png' : 'image/jpeg');

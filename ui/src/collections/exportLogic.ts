// The export dialog's rules: which choice it starts on, what the choice
// sends, the title it proposes and when it may save.
import type { TFunction } from 'i18next';
import type { CollectionSelection, ExportSummary } from '../api/collectionCommands';
import type { Playlist } from '../api/commands';
import { displayName } from '../library/playlists/playlistLogic';

export type ExportMode = 'library' | 'one' | 'several';

export interface ExportChoice {
  mode: ExportMode;
  /** The playlist of mode "one", fixed when the dialog opens. */
  one: number | null;
  /** The ticked playlists of mode "several". */
  checked: number[];
}

export function initialChoice(playlists: Playlist[], initial: CollectionSelection): ExportChoice {
  const ids = initial.kind === 'playlists' ? initial.ids : [];
  const one = ids[0] ?? playlists[0]?.id ?? null;
  const mode: ExportMode =
    initial.kind === 'library' || playlists.length === 0 ? 'library' : ids.length > 1 ? 'several' : 'one';
  return { mode, one, checked: ids };
}

/** What the choice sends; null when it names nothing. */
export function selectionOf(c: ExportChoice, playlists: Playlist[]): CollectionSelection | null {
  if (c.mode === 'library') return { kind: 'library' };
  if (c.mode === 'one') return playlists.some((p) => p.id === c.one) ? { kind: 'playlists', ids: [c.one!] } : null;
  const ids = playlists.filter((p) => c.checked.includes(p.id)).map((p) => p.id);
  return ids.length > 0 ? { kind: 'playlists', ids } : null;
}

/** The title the field shows until the user types in it. */
export function defaultTitle(t: TFunction, c: ExportChoice, playlists: Playlist[]): string {
  if (c.mode === 'library') return t('collections.share.libraryTitle');
  if (c.mode === 'one') {
    const p = playlists.find((x) => x.id === c.one);
    return p ? displayName(t, p) : '';
  }
  return playlists
    .filter((p) => c.checked.includes(p.id))
    .map((p) => displayName(t, p))
    .join(' + ');
}

export function canSave(selection: CollectionSelection | null, saving: boolean, title: string, preview: ExportSummary | null) {
  return selection !== null && !saving && title.trim() !== '' && preview?.maps !== 0;
}

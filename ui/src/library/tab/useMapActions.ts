// What the tab does to maps (trash, archive, restore, delete for good,
// favourite, quick collection, rating, tags, playlists, category, the file
// and its source), with the tab's one error line and the quick collection's
// undo note.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  addToPlaylist,
  archiveMap,
  deleteMapForGood,
  emptyTrash,
  openUgcFolder,
  removeFromPlaylist,
  removeMapTag,
  reorderPlaylistMaps,
  restoreMap,
  revealMapFile,
  setFavorite,
  setMapCategory,
  setMapRating,
  setQuickCollection,
  trashMap,
  unarchiveMap,
  type CategoryChoice,
  type DeleteOutcome,
  type LocalMap,
  type Playlist,
} from '../../api/commands';
import { openUrl } from '../../api/shell';
import type { PlaylistGroups } from '../playlists/playlistLogic';
import { errorText } from '../../common/errorText';
import { emptyTrashInBatches, failureList, favoriteChange, quickChange, runEach, runUntilFailure, type Failure } from './actions';
import type { Progress } from '../../common/progress';

/**
 * `key`: a key or a card's button; it stops at the first failure and reloads
 * only on success. `menu`: one call per map, failures collected, a reload in
 * any case.
 */
export type RunStyle = 'key' | 'menu';

/** The last change of the quick collection, offered for undoing. */
export interface QuickNote {
  on: boolean;
  ids: number[];
}

const QUICK_NOTE_MS = 6000;

export function useMapActions(reload: () => void, quick: PlaylistGroups['quick'], inQuick: Set<number>) {
  const { t } = useTranslation();
  const [error, setError] = useState('');
  const [quickNote, setQuickNote] = useState<QuickNote | null>(null);

  useEffect(() => {
    if (!quickNote) return;
    const timer = setTimeout(() => setQuickNote(null), QUICK_NOTE_MS);
    return () => clearTimeout(timer);
  }, [quickNote]);

  const showFailures = (failures: Failure[], n: number) => {
    const f = failureList(failures, n);
    setError(!f ? '' : 'single' in f ? f.single : t('menu.someFailed', { list: f.list }));
  };
  const eachThenReload = async (targets: LocalMap[], fn: (m: LocalMap) => Promise<unknown>) => {
    setError('');
    showFailures(await runEach(targets, fn), targets.length);
    reload();
  };
  const onceThenReload = async (fn: () => Promise<unknown>) => {
    setError('');
    try {
      await fn();
    } catch (e) {
      setError(errorText(e));
    }
    reload();
  };
  const keysRun = async (fn: () => Promise<unknown>) => {
    setError('');
    try {
      await fn();
      reload();
    } catch (e) {
      setError(errorText(e));
    }
  };
  /** Names the files that could not be deleted; the list reloads in any case. */
  const deleteThenReload = async (fn: () => Promise<DeleteOutcome | null>) => {
    setError('');
    try {
      const problems = (await fn())?.problems ?? [];
      setError(problems.length > 0 ? t('library.trash.notDeleted', { list: problems.join(' · ') }) : '');
    } catch (e) {
      setError(errorText(e));
    }
    reload();
  };
  const ids = (targets: LocalMap[]) => targets.map((m) => m.id);
  const showError = (e: unknown) => setError(errorText(e));

  const quickToggle = async (targets: LocalMap[], note: boolean) => {
    if (!quick || targets.length === 0) return;
    const ch = quickChange(targets, inQuick);
    if (ch.ids.length === 0) return;
    setError('');
    try {
      await setQuickCollection(ch.ids, ch.on);
      if (note) setQuickNote({ on: ch.on, ids: ch.ids });
      reload();
    } catch (e) {
      setError(errorText(e));
    }
  };

  return {
    error,
    setError,
    quickNote,

    trash: (targets: LocalMap[], style: RunStyle) =>
      style === 'menu'
        ? eachThenReload(targets, (m) => trashMap(m.id))
        : keysRun(() => runUntilFailure(targets, (m) => trashMap(m.id))),
    archive: (targets: LocalMap[]) => eachThenReload(targets, (m) => archiveMap(m.id)),
    unarchive: (targets: LocalMap[]) => eachThenReload(targets, (m) => unarchiveMap(m.id)),
    restore: (targets: LocalMap[]) => eachThenReload(targets, (m) => restoreMap(m.id)),
    deleteForGood: (m: LocalMap) => deleteThenReload(() => deleteMapForGood(m.id)),
    /** The trashed maps with their progress; answers what came of it (problems included), or throws. */
    emptyTrash: async (trashed: LocalMap[], onProgress: (p: Progress) => void) => {
      setError('');
      try {
        return await emptyTrashInBatches(trashed, deleteMapForGood, emptyTrash, onProgress);
      } finally {
        reload();
      }
    },

    /** All on, or all off when every target already is a favourite. */
    favorite: (targets: LocalMap[], style: RunStyle) => {
      const ch = favoriteChange(targets);
      if (style === 'key') {
        return keysRun(() => runUntilFailure(ch.maps, (m) => setFavorite(m.id, ch.on)));
      }
      return eachThenReload(ch.maps, (m) => setFavorite(m.id, ch.on));
    },
    /** A card's star flips its own map. */
    flipFavorite: (m: LocalMap) => keysRun(() => setFavorite(m.id, !m.favorite)),
    /** `note`: offer the change for undoing. */
    quick: quickToggle,
    undoQuick: (n: QuickNote) => {
      setQuickNote(null);
      return onceThenReload(() => setQuickCollection(n.ids, !n.on));
    },
    rate: (targets: LocalMap[], rating: number | null, style: RunStyle) =>
      style === 'key' ? keysRun(() => setMapRating(ids(targets), rating)) : onceThenReload(() => setMapRating(ids(targets), rating)),
    setCategory: (targets: LocalMap[], choice: CategoryChoice) => onceThenReload(() => setMapCategory(ids(targets), choice)),
    removeTag: (targets: LocalMap[], tag: string) => onceThenReload(() => removeMapTag(ids(targets), tag)),

    /** Adds the targets missing from `p`, or takes all of them out. */
    togglePlaylist: (targets: LocalMap[], p: Playlist, on: boolean) => {
      const all = ids(targets);
      const missing = all.filter((id) => !p.mapIds.includes(id));
      return onceThenReload(() => (on ? addToPlaylist(p.id, missing) : removeFromPlaylist(p.id, all)));
    },
    removeFrom: (targets: LocalMap[], p: Playlist) =>
      onceThenReload(() => removeFromPlaylist(p.id, ids(targets.filter((m) => p.mapIds.includes(m.id))))),
    reorder: (playlistId: number, order: number[]) => onceThenReload(() => reorderPlaylistMaps(playlistId, order)),

    openSource: (url: string) => void openUrl(url).catch(showError),
    reveal: (m: LocalMap) => void revealMapFile(m.id).catch(showError),
    openFolder: () => void openUgcFolder().catch(showError),
  };
}

export type MapActions = ReturnType<typeof useMapActions>;

// The tab's loaded lists, from the interface's one library store: the first
// showing of the tab starts the store (one scan, then the listing). Beside
// them the frame's in-game state with the playlists, and the one reload that
// asks for all of it again.
import { startTransition, useCallback, useEffect, useMemo, useRef } from 'react';
import type { LocalMap } from '../../api/commands';
import type { LibraryRecords } from '../store/libraryStore';
import { useInGameSelection } from '../ingame/useInGameSelection';
import { groupPlaylists } from '../playlists/playlistLogic';
import { useLibrary, useLibraryStore } from '../store/useLibrary';

/** The store's records with the two calls the tab makes. */
export type LibraryData = LibraryRecords & {
  load: () => Promise<void>;
  rescan: () => Promise<void>;
};

export function useLibraryData(active: boolean, onLoaded: (maps: LocalMap[]) => void): LibraryData {
  const store = useLibraryStore();
  const records = useLibrary();
  const loadedRef = useRef(onLoaded);
  loadedRef.current = onLoaded;

  useEffect(() => {
    if (active) void store.start();
  }, [active, store]);
  // Told after the cards are drawn: the frame's count is no reason to hold up their first paint.
  useEffect(() => {
    const maps = records.maps;
    if (maps) startTransition(() => loadedRef.current(maps));
  }, [records.maps]);

  const load = useCallback(() => store.load(), [store]);
  const rescan = useCallback(() => store.rescan(), [store]);
  return { ...records, load, rescan };
}

// One empty list for the time before the first load, so that what is derived from it stays put.
const NO_MAPS: LocalMap[] = [];

/**
 * The lists the tab shows: the maps (empty until the first load), the
 * categories, the playlists and the quick collection's members. `reload`
 * loads the maps again, asks for the in-game state again and tells the frame.
 */
export function useTabData(active: boolean, onCountChange: (n: number) => void, onUgcChanged: () => void) {
  // The frame's tab count follows every load.
  const data = useLibraryData(active, (list) => onCountChange(list.filter((m) => m.status === 'installed').length));
  const ingame = useInGameSelection(() => {
    void data.load();
    onUgcChanged();
  });
  const { playlists } = ingame;
  const groups = useMemo(() => groupPlaylists(playlists), [playlists]);
  const quick = groups.quick;
  const inQuick = useMemo(() => new Set(quick?.mapIds ?? []), [quick]);

  const reload = useCallback(() => {
    void data.load();
    ingame.reload();
    onUgcChanged();
  }, [data, ingame, onUgcChanged]);

  return { data, ingame, reload, maps: data.maps ?? NO_MAPS, byId: data.byId, categories: data.categories, playlists, groups, quick, inQuick };
}

export type TabData = ReturnType<typeof useTabData>;

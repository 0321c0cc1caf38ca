// The tab's loaded lists: maps and categories, loaded again on demand; the
// first showing of the tab also scans the UGC folder, then loads again.
// Beside them the frame's in-game state with the playlists, and the one
// reload that asks for all of it again.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { listCategories, listLocalMaps, rescanLibrary, type Category, type LocalMap } from '../../api/commands';
import { useInGameSelection } from '../ingame/useInGameSelection';
import { groupPlaylists } from '../playlists/playlistLogic';
import { errorText } from '../../common/errorText';

export interface LibraryData {
  maps: LocalMap[] | null;
  categories: Category[];
  loading: boolean;
  loadError: string;
  load: () => Promise<void>;
  rescan: () => Promise<void>;
}

export function useLibraryData(active: boolean, reloadKey: number, onLoaded: (maps: LocalMap[]) => void): LibraryData {
  const [maps, setMaps] = useState<LocalMap[] | null>(null);
  const [categories, setCategories] = useState<Category[]>([]);
  const [busy, setBusy] = useState(0);
  const [loadError, setLoadError] = useState('');
  const round = useRef(0);
  const scanned = useRef(false);
  const loadedRef = useRef(onLoaded);
  loadedRef.current = onLoaded;

  const load = useCallback(async () => {
    const r = ++round.current;
    setBusy((b) => b + 1);
    try {
      const [list, cats] = await Promise.all([listLocalMaps(), listCategories().catch(() => null)]);
      if (r !== round.current) return;
      const safe = Array.isArray(list) ? list : [];
      setMaps(safe);
      if (Array.isArray(cats)) setCategories(cats);
      setLoadError('');
      loadedRef.current(safe);
    } catch (e) {
      // The previous list stays.
      if (r === round.current) setLoadError(errorText(e));
    } finally {
      setBusy((b) => b - 1);
    }
  }, []);

  const rescan = useCallback(async () => {
    setBusy((b) => b + 1);
    try {
      await rescanLibrary();
    } catch (e) {
      setLoadError(errorText(e));
    } finally {
      setBusy((b) => b - 1);
    }
    await load();
  }, [load]);

  useEffect(() => {
    void load();
  }, [reloadKey, load]);

  useEffect(() => {
    if (!active || scanned.current) return;
    scanned.current = true;
    void rescan();
  }, [active, rescan]);

  return { maps, categories, loading: busy > 0, loadError, load, rescan };
}

/**
 * The lists the tab shows: the maps (empty until the first load), the
 * categories, the playlists and the quick collection's members. `reload`
 * loads the maps again, asks for the in-game state again and tells the frame.
 */
export function useTabData(active: boolean, reloadKey: number, onCountChange: (n: number) => void, onUgcChanged: () => void) {
  // The frame's tab count follows every load.
  const data = useLibraryData(active, reloadKey, (list) => onCountChange(list.filter((m) => m.status === 'installed').length));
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

  return { data, ingame, reload, maps: data.maps ?? [], categories: data.categories, playlists, groups, quick, inQuick };
}

export type TabData = ReturnType<typeof useTabData>;

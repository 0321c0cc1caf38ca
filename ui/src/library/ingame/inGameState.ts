// What the game sees now, from one source for the whole frame: the UGC
// folder's status, the playlists, the selection and what placement would
// still change. The header's status, its drop-down and the library tab read
// this one state, so they cannot disagree.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import {
  getPubgSelection,
  getUgcStatus,
  listPlaylists,
  previewPlacement,
  type PlacementPreview,
  type Playlist,
  type PubgSelection,
  type UgcStatus,
} from '../../api/commands';
import { liveState, type LiveState } from './selectionLogic';

export interface InGameState {
  /** Null until known, and when the folder's status cannot be read. */
  ugcStatus: UgcStatus | null;
  playlists: Playlist[];
  selection: PubgSelection | null;
  preview: PlacementPreview | null;
  live: LiveState;
  /** Asks the core again; calls in one turn of the page's work ask once. */
  reload: () => void;
}

export const InGameContext = createContext<InGameState | null>(null);

/** The state of the frame's provider. */
export function useInGameState(): InGameState {
  const state = useContext(InGameContext);
  if (!state) throw new Error('useInGameState needs the frame’s InGameContext provider');
  return state;
}

/**
 * Owns the state: asks when `enabled` (the start check found a catalog) and
 * whenever `refreshKey` changes. A later round wins over an earlier one. A
 * failed list keeps what was shown; a failed status or preview shows none,
 * since an old count would be wrong.
 */
export function useInGameSource(refreshKey: unknown, enabled: boolean): InGameState {
  const [ugcStatus, setUgcStatus] = useState<UgcStatus | null>(null);
  const [playlists, setPlaylists] = useState<Playlist[]>([]);
  const [selection, setSelection] = useState<PubgSelection | null>(null);
  const [preview, setPreview] = useState<PlacementPreview | null>(null);
  const round = useRef(0);
  const queued = useRef(false);

  const load = useCallback(() => {
    const r = ++round.current;
    const current = () => r === round.current;
    const keep = () => {};
    getUgcStatus().then(
      (v) => current() && setUgcStatus(v ?? null),
      () => current() && setUgcStatus(null),
    );
    listPlaylists().then((v) => current() && setPlaylists(Array.isArray(v) ? v : []), keep);
    getPubgSelection().then((v) => current() && setSelection(v ?? null), keep);
    previewPlacement().then(
      (v) => current() && setPreview(v ?? null),
      () => current() && setPreview(null),
    );
  }, []);

  const reload = useCallback(() => {
    if (queued.current) return;
    queued.current = true;
    queueMicrotask(() => {
      queued.current = false;
      load();
    });
  }, [load]);

  useEffect(() => {
    if (enabled) reload();
  }, [refreshKey, enabled, reload]);

  const live = useMemo(() => liveState(playlists, selection, preview), [playlists, selection, preview]);
  return useMemo(
    () => ({ ugcStatus, playlists, selection, preview, live, reload }),
    [ugcStatus, playlists, selection, preview, live, reload],
  );
}

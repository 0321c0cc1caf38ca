// The state of the in-game selection: what the game sees now, the question
// the confirmation dialog asks, and the outcome of the last selection command.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  collectionMissing,
  getPubgSelection,
  listPlaylists,
  previewCategories,
  previewPlacement,
  previewSelection,
  selectCategories,
  selectPlaylist,
  type Playlist,
  type PlacementPreview,
  type PubgSelection,
  type SkippedMap,
} from '../../api/commands';
import { liveState, type Ask, type LiveState } from './selectionLogic';

export interface Asked {
  ask: Ask;
  preview: PlacementPreview | null;
  /** Items of a followed collection that are not in the library yet. */
  missingItems: number;
}

export interface InGameSelection {
  playlists: Playlist[];
  selection: PubgSelection | null;
  preview: PlacementPreview | null;
  live: LiveState;
  asked: Asked | null;
  skipped: SkippedMap[];
  error: string;
  busy: boolean;
  reload: () => void;
  open: (ask: Ask) => void;
  close: () => void;
  confirm: () => Promise<void>;
}

function text(e: unknown): string {
  return typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
}

/**
 * One instance per screen. `refreshKey` reloads the state whenever it changes;
 * `onChanged` runs after a selection command succeeded.
 */
export function useInGameSelection(refreshKey: unknown, onChanged?: () => void): InGameSelection {
  const [playlists, setPlaylists] = useState<Playlist[]>([]);
  const [selection, setSelection] = useState<PubgSelection | null>(null);
  const [preview, setPreview] = useState<PlacementPreview | null>(null);
  const [asked, setAsked] = useState<Asked | null>(null);
  const [skipped, setSkipped] = useState<SkippedMap[]>([]);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const askSeq = useRef(0);
  const rounds = useRef({ playlists: 0, selection: 0, preview: 0 });
  const changedRef = useRef(onChanged);
  changedRef.current = onChanged;

  const reload = useCallback(() => {
    const r = rounds.current;
    const p = ++r.playlists;
    const s = ++r.selection;
    const v = ++r.preview;
    listPlaylists().then(
      (list) => p === r.playlists && setPlaylists(Array.isArray(list) ? list : []),
      (e) => console.warn('In-PUBG-Auswahl, Playlists:', e),
    );
    getPubgSelection().then(
      (sel) => s === r.selection && setSelection(sel ?? null),
      (e) => console.warn('In-PUBG-Auswahl:', e),
    );
    previewPlacement().then(
      (pv) => v === r.preview && setPreview(pv ?? null),
      (e) => {
        if (v === r.preview) setPreview(null);
        console.warn('In-PUBG-Vorschau:', e);
      },
    );
  }, []);

  useEffect(() => {
    reload();
  }, [refreshKey, reload]);

  const open = useCallback((ask: Ask) => {
    const seq = ++askSeq.current;
    setAsked({ ask, preview: null, missingItems: 0 });
    setError('');
    setSkipped([]);
    const fail = (e: unknown) => {
      if (seq !== askSeq.current) return;
      askSeq.current++;
      setAsked(null);
      setError(text(e));
    };
    const previewCall =
      ask.kind === 'categories' ? previewCategories(ask.names) : previewSelection(ask.playlist?.id ?? null);
    previewCall.then((pv) => {
      if (seq === askSeq.current) setAsked((a) => (a ? { ...a, preview: pv } : a));
    }, fail);
    if (ask.kind === 'playlist' && ask.playlist?.collectionId != null) {
      collectionMissing(ask.playlist.id).then((items) => {
        const n = Array.isArray(items) ? items.length : 0;
        if (seq === askSeq.current) setAsked((a) => (a ? { ...a, missingItems: n } : a));
      }, fail);
    }
  }, []);

  const close = useCallback(() => {
    if (busyRef.current) return;
    askSeq.current++;
    setAsked(null);
    // The dialog showed its own error; it goes with it.
    setError('');
  }, []);

  const confirm = useCallback(async () => {
    if (!asked || busyRef.current) return;
    const { ask } = asked;
    busyRef.current = true;
    setBusy(true);
    setError('');
    setSkipped([]);
    try {
      const outcome =
        ask.kind === 'categories' ? await selectCategories(ask.names) : await selectPlaylist(ask.playlist?.id ?? null);
      askSeq.current++;
      setAsked(null);
      setSkipped(Array.isArray(outcome?.skipped) ? outcome.skipped : []);
      changedRef.current?.();
      reload();
    } catch (e) {
      setError(text(e));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [asked, reload]);

  const live = useMemo(() => liveState(playlists, selection, preview), [playlists, selection, preview]);

  return { playlists, selection, preview, live, asked, skipped, error, busy, reload, open, close, confirm };
}

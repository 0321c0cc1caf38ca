// One screen's part of the in-game selection: the question its confirmation
// dialog asks and the outcome of its last selection command, beside what the
// game sees now (the frame's one in-game state).
import { useCallback, useRef, useState } from 'react';
import { collectionMissing } from '../../api/collectionCommands';
import {
  previewCategories,
  previewSelection,
  selectCategories,
  selectPlaylist,
  type Playlist,
  type PlacementPreview,
  type PubgSelection,
  type SkippedMap,
} from '../../api/commands';
import { errorText } from '../../common/errorText';
import { useInGameState } from './inGameState';
import type { Ask, LiveState } from './selectionLogic';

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

/**
 * One instance per screen that asks (the header's drop-down, the library tab);
 * `onChanged` runs after a selection command succeeded.
 */
export function useInGameSelection(onChanged?: () => void): InGameSelection {
  const { playlists, selection, preview, live, reload } = useInGameState();
  const [asked, setAsked] = useState<Asked | null>(null);
  const [skipped, setSkipped] = useState<SkippedMap[]>([]);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const askSeq = useRef(0);
  const changedRef = useRef(onChanged);
  changedRef.current = onChanged;

  const open = useCallback((ask: Ask) => {
    const seq = ++askSeq.current;
    setAsked({ ask, preview: null, missingItems: 0 });
    setError('');
    setSkipped([]);
    const fail = (e: unknown) => {
      if (seq !== askSeq.current) return;
      askSeq.current++;
      setAsked(null);
      setError(errorText(e));
    };
    const previewCall =
      ask.kind === 'categories' ? previewCategories(ask.names) : previewSelection(ask.playlist?.id ?? null);
    previewCall.then((pv) => {
      if (seq === askSeq.current) setAsked((a) => (a ? { ...a, preview: pv } : a));
    }, fail);
    if (ask.kind === 'playlist' && ask.playlist?.collectionId != null) {
      // Only a hint: without the list the dialog asks as it would without it.
      collectionMissing(ask.playlist.id).then(
        (items) => {
          const n = Array.isArray(items) ? items.length : 0;
          if (seq === askSeq.current) setAsked((a) => (a ? { ...a, missingItems: n } : a));
        },
        () => {},
      );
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
      setError(errorText(e));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [asked, reload]);

  return { playlists, selection, preview, live, asked, skipped, error, busy, reload, open, close, confirm };
}

// What the inbox tab shows, loaded from mounting to unmounting: every
// 5,000 ms whether the tab is visible or not (the header's count needs it),
// and at once when asked with force. Answers that arrive after unmounting
// are dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getInboxFolders,
  listInboxCollections,
  listInboxFiles,
  listInboxInfos,
  listLocalMaps,
  type InboxCollection,
  type InboxFile,
  type InboxFolderInfo,
  type InfoFileEntry,
  type MapRecord,
} from '../api/commands';
import { errorText } from '../common/errorText';
import { keepUnchanged } from './inboxLogic';
import { RefreshGuard } from './refreshGuard';

export const POLL_MS = 5_000;


export interface InboxData {
  files: InboxFile[];
  infos: InfoFileEntry[];
  folders: InboxFolderInfo[];
  maps: MapRecord[];
  collections: InboxCollection[];
  checking: boolean;
  error: string;
  setError: (text: string) => void;
  refresh: (force: boolean) => void;
}

const list = <T,>(v: T[] | null | undefined): T[] => (Array.isArray(v) ? v : []);

export function useInboxData(onCountChange: (n: number) => void): InboxData {
  const [files, setFiles] = useState<InboxFile[]>([]);
  const [infos, setInfos] = useState<InfoFileEntry[]>([]);
  const [folders, setFolders] = useState<InboxFolderInfo[]>([]);
  const [maps, setMaps] = useState<MapRecord[]>([]);
  const [collections, setCollections] = useState<InboxCollection[]>([]);
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState('');
  const countRef = useRef(onCountChange);
  countRef.current = onCountChange;
  const guardRef = useRef<RefreshGuard | null>(null);

  useEffect(() => {
    let alive = true;
    // The side lists are not awaited, so two rounds may overlap: only the
    // latest round's answers are kept.
    let round = 0;
    const keep = <T,>(r: number, apply: (v: T) => void) => (v: T) => {
      if (alive && r === round) apply(v);
    };
    const guard = new RefreshGuard({
      setChecking: (on) => alive && setChecking(on),
      run: async () => {
        const r = ++round;
        setError('');
        getInboxFolders().then(keep(r, (v) => setFolders(list(v))), keep(r, () => setFolders([])));
        listLocalMaps().then(keep(r, (v) => setMaps(list(v))), () => {});
        listInboxInfos().then(keep(r, (v) => setInfos(list(v))), keep(r, () => setInfos([])));
        listInboxCollections().then(keep(r, (v) => setCollections(list(v))), keep(r, () => setCollections([])));
        try {
          const found = list(await listInboxFiles());
          if (!alive) return;
          setFiles((prev) => keepUnchanged(prev, found));
          countRef.current(found.length);
        } catch (e) {
          if (alive) setError(errorText(e));
        }
      },
    });
    guardRef.current = guard;
    void guard.refresh(false);
    const timer = window.setInterval(() => void guard.refresh(false), POLL_MS);
    return () => {
      alive = false;
      guard.stop();
      window.clearInterval(timer);
    };
  }, []);

  const refresh = useCallback((force: boolean) => void guardRef.current?.refresh(force), []);
  return { files, infos, folders, maps, collections, checking, error, setError, refresh };
}

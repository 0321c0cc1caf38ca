// What the inbox tab shows, loaded from mounting to unmounting: every
// 5,000 ms whether the tab is visible or not (the header's count needs it),
// and at once when asked with force. Answers that arrive after unmounting
// are dropped. The poll asks only for what it needs: while the tab is hidden
// only the files (for the count), while it shows its side lists too, and
// once more as it comes into view. What the library knows of each file comes
// with the file's record and the names of the maps it refers to from the
// library store, so a poll that finds nothing new changes no state and draws
// nothing.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getInboxFolders,
  listInboxFiles,
  listInboxInfos,
  type InboxFile,
  type InboxFolderInfo,
  type InfoFileEntry,
} from '../api/commands';
import { listInboxCollections, type InboxCollection } from '../api/collectionCommands';
import { errorText } from '../common/errorText';
import { keepUnchanged, keepSame } from './inboxLogic';
import { RefreshGuard } from './refreshGuard';

export const POLL_MS = 5_000;


export interface InboxData {
  files: InboxFile[];
  infos: InfoFileEntry[];
  folders: InboxFolderInfo[];
  collections: InboxCollection[];
  checking: boolean;
  error: string;
  setError: (text: string) => void;
  refresh: (force: boolean) => void;
}

const list = <T,>(v: T[] | null | undefined): T[] => (Array.isArray(v) ? v : []);

export function useInboxData(onCountChange: (n: number) => void, active = true): InboxData {
  const [files, setFiles] = useState<InboxFile[]>([]);
  const [infos, setInfos] = useState<InfoFileEntry[]>([]);
  const [folders, setFolders] = useState<InboxFolderInfo[]>([]);
  const [collections, setCollections] = useState<InboxCollection[]>([]);
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState('');
  const countRef = useRef(onCountChange);
  countRef.current = onCountChange;
  const guardRef = useRef<RefreshGuard | null>(null);
  const activeRef = useRef(active);
  activeRef.current = active;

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
      run: async (force) => {
        const r = ++round;
        setError('');
        if (force || activeRef.current) sideLists(r);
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
    const sideLists = (r: number) => {
      getInboxFolders().then(keep(r, (v) => setFolders(keepSame(list(v)))), keep(r, () => setFolders(keepSame<InboxFolderInfo>([]))));
      listInboxInfos().then(keep(r, (v) => setInfos(keepSame(list(v)))), keep(r, () => setInfos(keepSame<InfoFileEntry>([]))));
      listInboxCollections().then(keep(r, (v) => setCollections(keepSame(list(v)))), keep(r, () => setCollections(keepSame<InboxCollection>([]))));
    };
    guardRef.current = guard;
    void guard.refresh(false);
    const timer = window.setInterval(() => void guard.refresh(false), POLL_MS);
    return () => {
      alive = false;
      guard.stop();
      window.clearInterval(timer);
    };
  }, []);

  // Coming into view: the side lists again, without the visible "checking".
  useEffect(() => {
    if (active) void guardRef.current?.refresh(false);
  }, [active]);

  const refresh = useCallback((force: boolean) => void guardRef.current?.refresh(force), []);
  return { files, infos, folders, collections, checking, error, setError, refresh };
}

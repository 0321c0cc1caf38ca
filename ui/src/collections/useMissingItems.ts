// The missing items of the playlist on view while it follows a collection:
// asked for again when the playlist changes, after every reload of the
// library and of the playlists, and after every answer on a card. A failure
// empties the list; leaving the playlist empties it.
//
// The lists of the other followed playlists are fetched along with them, one
// after the other, and kept until the next answer: opening such a playlist
// then draws its missing cards in the same frame as its map cards instead of
// a round trip later. The playlist on view is still asked for again, and its
// answer replaces the kept list.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  askCollectionMatchAgain,
  collectionMissing,
  confirmCollectionMatch,
  declineCollectionMatch,
  type MissingItem,
} from '../api/collectionCommands';
import type { LocalMap, Playlist } from '../api/commands';
import { errorText } from '../common/errorText';

const NONE: MissingItem[] = [];

/** Two answers with the same items in the same order: the older one stays, so the grid draws nothing again. */
const sameItems = (a: MissingItem[], b: MissingItem[]) => a.length === b.length && JSON.stringify(a) === JSON.stringify(b);

export interface MissingInputs {
  shown: Playlist | null;
  maps: LocalMap[];
  playlists: Playlist[];
  /** Reloads the library after a confirmed match. */
  reload: () => void;
  /** The library's error line. */
  onError: (text: string) => void;
}

export function useMissingItems({ shown, maps, playlists, reload, onError }: MissingInputs) {
  // The latest list of every followed playlist asked for, by playlist id.
  const [lists, setLists] = useState<ReadonlyMap<number, MissingItem[]>>(new Map());
  const [answering, setAnswering] = useState<ReadonlySet<number>>(new Set());
  const [asks, setAsks] = useState(0);
  const id = shown?.collectionId != null ? shown.id : null;
  const onView = useRef(id);
  onView.current = id;
  const answeringRef = useRef(new Set<number>());
  const followed = useMemo(() => playlists.filter((p) => p.collectionId != null).map((p) => p.id), [playlists]);

  const keep = useCallback((playlistId: number, list: MissingItem[] | null) => {
    setLists((all) => {
      const before = all.get(playlistId);
      if (list && before && sameItems(before, list)) return all;
      const next = new Map(all);
      if (list) next.set(playlistId, list);
      else next.delete(playlistId);
      return next;
    });
  }, []);

  useEffect(() => {
    if (id == null) return;
    let live = true;
    collectionMissing(id).then(
      (list) => live && keep(id, list),
      () => live && keep(id, NONE),
    );
    return () => {
      live = false;
    };
  }, [id, maps, playlists, asks, keep]);

  // The others in the background, one at a time; a failure forgets the kept list.
  useEffect(() => {
    let live = true;
    void (async () => {
      for (const other of followed) {
        if (!live) return;
        if (other === onView.current) continue;
        const list = await collectionMissing(other).catch(() => null);
        if (live) keep(other, list);
      }
    })();
    return () => {
      live = false;
    };
  }, [followed, maps, asks, keep]);

  const items = id == null ? NONE : (lists.get(id) ?? NONE);

  const again = useCallback(() => setAsks((n) => n + 1), []);

  const mark = (itemId: number, on: boolean) => {
    if (on) answeringRef.current.add(itemId);
    else answeringRef.current.delete(itemId);
    setAnswering(new Set(answeringRef.current));
  };

  const answer = useCallback(
    async (item: MissingItem, yes: boolean) => {
      if (answeringRef.current.has(item.itemId)) return;
      mark(item.itemId, true);
      try {
        if (yes && item.suggestedMapId != null) {
          await confirmCollectionMatch(item.itemId, item.suggestedMapId);
          reload();
        } else {
          await declineCollectionMatch(item.itemId);
        }
      } catch (e) {
        onError(errorText(e));
      } finally {
        mark(item.itemId, false);
        again();
      }
    },
    [reload, onError, again],
  );

  const askAgain = useCallback(
    async (item: MissingItem) => {
      try {
        await askCollectionMatchAgain(item.itemId);
      } catch (e) {
        onError(errorText(e));
      } finally {
        again();
      }
    },
    [onError, again],
  );

  return { items, answering, answer, askAgain };
}

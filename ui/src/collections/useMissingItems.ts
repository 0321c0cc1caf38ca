// The missing items of the playlist on view while it follows a collection:
// asked for again when the playlist changes, after every reload of the
// library and of the playlists, and after every answer on a card. A failure
// empties the list; leaving the playlist empties it.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  askCollectionMatchAgain,
  collectionMissing,
  confirmCollectionMatch,
  declineCollectionMatch,
  type MissingItem,
} from '../api/collectionCommands';
import type { LocalMap, Playlist } from '../api/commands';
import { errorText } from '../common/errorText';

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
  const [items, setItems] = useState<MissingItem[]>([]);
  const [answering, setAnswering] = useState<ReadonlySet<number>>(new Set());
  const [asks, setAsks] = useState(0);
  const id = shown?.collectionId != null ? shown.id : null;
  const answeringRef = useRef(new Set<number>());

  useEffect(() => {
    if (id == null) {
      setItems([]);
      return;
    }
    let live = true;
    collectionMissing(id).then(
      (list) => live && setItems(list),
      () => live && setItems([]),
    );
    return () => {
      live = false;
    };
  }, [id, maps, playlists, asks]);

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

// The sheet's picture list and versions count, loaded for the shown map;
// answers that arrive after the sheet moved to another map are dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listScreenshots, type Screenshot } from '../api/commands';
import { listMapVersions } from '../api/dialogCommands';
import { versionEntries } from '../library/dialogs/versionsLogic';
import { localPictures } from './sheetLogic';

export function useSheetPictures(mapId: number) {
  const [shots, setShots] = useState<Screenshot[]>([]);
  const [index, setIndex] = useState(0);
  const [versions, setVersions] = useState(0);
  const shownId = useRef(mapId);
  shownId.current = mapId;

  /** Loads the list again; `pick` chooses the current picture in the new list. */
  const reload = useCallback(
    async (pick?: (list: Screenshot[]) => number) => {
      let list: Screenshot[] = [];
      try {
        list = localPictures(await listScreenshots(mapId));
      } catch {
        list = [];
      }
      if (shownId.current !== mapId) return;
      setShots(list);
      setIndex(pick ? Math.max(0, Math.min(pick(list), list.length - 1)) : 0);
    },
    [mapId],
  );

  useEffect(() => {
    setShots([]);
    setIndex(0);
    setVersions(0);
    void reload();
    listMapVersions(mapId).then(
      (rows) => shownId.current === mapId && setVersions(versionEntries(rows ?? []).length),
      () => shownId.current === mapId && setVersions(0),
    );
  }, [mapId, reload]);

  return { shots, setShots, index, setIndex, versions, reload };
}

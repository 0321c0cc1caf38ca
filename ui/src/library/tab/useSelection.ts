// The grid's selection as the tab holds it: cards that leave the shown list
// leave the selection too.
import { useCallback, useEffect, useState } from 'react';
import { EMPTY_SELECTION, pruneSelection, type Selection } from './selectionModel';

export function useSelection() {
  const [sel, setSel] = useState<Selection>(EMPTY_SELECTION);
  const clear = useCallback(() => setSel(EMPTY_SELECTION), []);
  return { sel, setSel, clear, selecting: sel.ids.length > 0 };
}

export type TabSelection = ReturnType<typeof useSelection>;

/** Called once the shown ids are known, which depend on whether a selection exists. */
export function useSelectionFollows(selection: TabSelection, shownIds: number[]) {
  const { setSel } = selection;
  useEffect(() => setSel((s) => pruneSelection(s, shownIds)), [setSel, shownIds]);
}

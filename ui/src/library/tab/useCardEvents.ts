// What a card does with clicks and keys: select, open, its menu, and moving
// it within a shown playlist.
import { useRef, type KeyboardEvent, type MouseEvent, type RefObject } from 'react';
import type { LocalMap } from '../../api/commands';
import { clickSelect } from './selectionModel';
import { MOVE_KEYS } from './usePlaylistOrder';
import type { TabSelection } from './useSelection';

export interface CardEventInputs {
  selection: TabSelection;
  shownIds: number[];
  byId: ReadonlyMap<number, LocalMap>;
  /** Set while the click that ends a drag arrives. */
  dragJustEnded: RefObject<boolean>;
  canDrag: boolean;
  moveByKey: (m: LocalMap, key: string) => void;
  onOpen: (m: LocalMap) => void;
  onMenu: (x: number, y: number, targets: LocalMap[]) => void;
}

export function useCardEvents({ selection, shownIds, byId, dragJustEnded, canDrag, moveByKey, onOpen, onMenu }: CardEventInputs) {
  const { sel, setSel } = selection;
  const hoverId = useRef<number | null>(null);

  // A plain click opens the card; with Ctrl or Shift it selects.
  const onCardClick = (m: LocalMap, e: MouseEvent | KeyboardEvent) => {
    if (dragJustEnded.current) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const next = clickSelect(sel, shownIds, m.id, { ctrl, shift: e.shiftKey });
    setSel(next);
    if (!ctrl && !e.shiftKey) onOpen(m);
  };
  // The menu of a selected card acts on the whole selection.
  const onCardMenu = (m: LocalMap, x: number, y: number) => {
    const targets = sel.ids.length >= 2 && sel.ids.includes(m.id) ? sel.ids.map((id) => byId.get(id)!).filter(Boolean) : [m];
    onMenu(x, y, targets);
  };
  const onCardKey = (m: LocalMap, e: KeyboardEvent<HTMLElement>) => {
    if (e.target !== e.currentTarget) return;
    if (e.key === 'Enter' || (e.key === ' ' && !e.ctrlKey && !e.metaKey)) {
      e.preventDefault();
      onCardClick(m, e);
    } else if (e.key === ' ' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      setSel((s) => clickSelect(s, shownIds, m.id, { ctrl: true, shift: false }));
    } else if (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) {
      e.preventDefault();
      const r = e.currentTarget.getBoundingClientRect();
      onCardMenu(m, r.left + 24, r.top + 24);
    } else if (e.altKey && canDrag && MOVE_KEYS.includes(e.key)) {
      e.preventDefault();
      moveByKey(m, e.key);
    }
  };

  return { hoverId, onCardClick, onCardMenu, onCardKey };
}

// The tab's keys on the window while it is shown: search, select all, end the
// selection, and rating, favourite, quick collection, edit and trash for the
// selection or the focused card.
import { useEffect, useRef, type RefObject } from 'react';
import type { LocalMap } from '../../api/commands';
import { isTypingTarget, keyAction } from './keys';
import { selectAll } from './selectionModel';
import type { MapActions } from './useMapActions';
import type { TabSelection } from './useSelection';

export interface TabKeyInputs {
  active: boolean;
  searchRef: RefObject<HTMLInputElement | null>;
  selection: TabSelection;
  shownIds: number[];
  byId: ReadonlyMap<number, LocalMap>;
  /** The card under the pointer, for B. */
  hoverId: RefObject<number | null>;
  actions: MapActions;
  onEdit: (m: LocalMap) => void;
  onTrash: (targets: LocalMap[]) => void;
}

export function useTabKeys(inputs: TabKeyInputs) {
  // The listener stays for as long as the tab is shown and reads the latest inputs.
  const latest = useRef(inputs);
  latest.current = inputs;
  const { active } = inputs;
  useEffect(() => {
    if (!active) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      const blocked = document.querySelector('.modal-backdrop, [data-menu-open]') !== null;
      const action = keyAction(e, isTypingTarget(document.activeElement), blocked);
      if (!action) return;
      const k = latest.current;
      switch (action.kind) {
        case 'focusSearch':
          e.preventDefault();
          k.searchRef.current?.focus();
          k.searchRef.current?.select();
          return;
        case 'selectAll':
          e.preventDefault();
          k.selection.setSel((s) => selectAll(s, k.shownIds));
          return;
        case 'clearSelection':
          k.selection.setSel((s) => (s.ids.length ? { ...s, ids: [] } : s));
          return;
      }
      const targets = keyTargets(k, action.kind === 'quick');
      if (targets.length === 0) return;
      e.preventDefault();
      if (action.kind === 'rate') void k.actions.rate(targets, action.rating, 'key');
      else if (action.kind === 'favorite') void k.actions.favorite(targets, 'key');
      else if (action.kind === 'quick') void k.actions.quick(targets, true);
      else if (action.kind === 'edit') {
        if (targets.length === 1) k.onEdit(targets[0]);
      } else if (action.kind === 'trash') k.onTrash(targets);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}

/** The selection, else the focused card (`withHover`: else the one under the pointer); never a trashed map. */
function keyTargets(k: TabKeyInputs, withHover: boolean): LocalMap[] {
  let ids = k.selection.sel.ids;
  if (ids.length === 0) {
    const el = document.activeElement?.closest<HTMLElement>('[data-map-id]');
    const id = el ? Number(el.dataset.mapId) : withHover ? k.hoverId.current : null;
    ids = id != null ? [id] : [];
  }
  return ids.map((id) => k.byId.get(id)).filter((m): m is LocalMap => !!m && m.status !== 'trashed');
}

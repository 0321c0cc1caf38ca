// The grid's selection: an ordered list of ids and the anchor of Shift ranges.
export interface Selection {
  ids: number[];
  anchor: number | null;
}

export const EMPTY_SELECTION: Selection = { ids: [], anchor: null };

export interface ClickMods {
  ctrl: boolean;
  shift: boolean;
}

/**
 * A click on card `id` with modifiers, over the shown order. A plain click
 * (which also opens the card) empties the selection and sets the anchor.
 */
export function clickSelect(sel: Selection, shown: number[], id: number, mods: ClickMods): Selection {
  if (mods.shift) {
    const from = sel.anchor == null ? -1 : shown.indexOf(sel.anchor);
    const to = shown.indexOf(id);
    if (from < 0 || to < 0) return { ids: [id], anchor: id };
    const range = shown.slice(Math.min(from, to), Math.max(from, to) + 1);
    if (!mods.ctrl) return { ids: range, anchor: sel.anchor };
    const have = new Set(sel.ids);
    return { ids: [...sel.ids, ...range.filter((r) => !have.has(r))], anchor: sel.anchor };
  }
  if (mods.ctrl) {
    const ids = sel.ids.includes(id) ? sel.ids.filter((x) => x !== id) : [...sel.ids, id];
    return { ids, anchor: id };
  }
  return { ids: [], anchor: id };
}

/** Ids that left the shown list are dropped; the same object comes back when nothing changed. */
export function pruneSelection(sel: Selection, shown: number[]): Selection {
  // Nothing selected (as in every list that loads): nothing to look up among thousands.
  if (sel.ids.length === 0 && sel.anchor == null) return sel;
  const set = new Set(shown);
  const ids = sel.ids.filter((id) => set.has(id));
  const anchor = sel.anchor != null && set.has(sel.anchor) ? sel.anchor : null;
  return ids.length === sel.ids.length && anchor === sel.anchor ? sel : { ids, anchor };
}

/** Adds the shown cards that are missing, in shown order. */
export function selectAll(sel: Selection, shown: number[]): Selection {
  const have = new Set(sel.ids);
  return { ids: [...sel.ids, ...shown.filter((id) => !have.has(id))], anchor: sel.anchor };
}

// The lists the grid and the banner show, derived once per change of their
// inputs: filtered, sorted or in the shown playlist's order, and stacked.
import { useMemo } from 'react';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { applyFilters, baseList, inPlaylistOrder, libraryCounts, singles, sortMaps, stackMaps, viewFilters } from './mapView';
import type { ViewSettings } from './viewSettings';

/** A playlist's new order, shown until the playlists load again. */
export interface OrderOverride {
  playlist: number;
  ids: number[];
}

export interface ShownInputs {
  maps: LocalMap[];
  /** The same maps by id (the library store's). */
  byId: ReadonlyMap<number, LocalMap>;
  categories: Category[];
  view: ViewSettings;
  search: string;
  shown: Playlist | null;
  selecting: boolean;
  orderOverride: OrderOverride | null;
}

export function useShownMaps({ maps, byId, categories, view, search, shown, selecting, orderOverride }: ShownInputs) {
  const counts = useMemo(() => libraryCounts(maps), [maps]);
  const base = useMemo(() => baseList(maps, view.status, search), [maps, view.status, search]);
  const filtered = useMemo(
    () => applyFilters(base, viewFilters(view, search, shown)),
    [base, view.status, search, view.categories, view.tags, view.unnamedOnly, view.variants, view.placement, shown],
  );
  const ordered = useMemo(() => {
    if (!shown) return sortMaps(filtered, view.sort);
    const order = orderOverride && orderOverride.playlist === shown.id ? { ...shown, mapIds: orderOverride.ids } : shown;
    return inPlaylistOrder(filtered, order);
  }, [filtered, view.sort, shown, orderOverride]);
  // A selection and a shown playlist show every map on its own card.
  const stacks = useMemo(() => (shown || selecting ? singles(ordered) : stackMaps(ordered)), [ordered, shown, selecting]);
  const shownIds = useMemo(() => stacks.map((s) => s.rep.id), [stacks]);
  const catByKey = useMemo(() => new Map(categories.map((c) => [c.name.trim().toLowerCase(), c])), [categories]);
  return { counts, base, ordered, stacks, shownIds, byId, catByKey };
}

export type ShownMaps = ReturnType<typeof useShownMaps>;

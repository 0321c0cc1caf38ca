// A shown playlist's own order: moving a card by dragging it or by Alt with
// the arrow keys, the new order shown at once until the playlists load
// again, the places on the cards and the hint in the toolbar.
import { useEffect, useRef, useState, type RefObject } from 'react';
import type { TFunction } from 'i18next';
import type { LocalMap, Playlist } from '../../api/commands';
import { markDragging } from '../../common/useRowDrag';
import { moveItem, reorderMembers } from '../playlists/playlistLogic';
import { cardTitle } from './mapView';
import type { OrderOverride } from './useShownMaps';

/** A card being dragged: where the pointer went down, where it is now, and the place the card would land on. */
export interface Drag {
  id: number;
  x: number;
  y: number;
  /** The pointer's offset from where it went down: the card follows it. */
  dx: number;
  dy: number;
  started: boolean;
  place: number;
}

/** Pixels the pointer moves before a press becomes a drag. */
const DRAG_START = 6;

/** The keys that move a card with Alt held. */
export const MOVE_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'];

/** The override is dropped whenever the playlists load again. */
export function useOrderOverride(playlists: Playlist[]) {
  const [orderOverride, setOrderOverride] = useState<OrderOverride | null>(null);
  useEffect(() => setOrderOverride(null), [playlists]);
  return [orderOverride, setOrderOverride] as const;
}

export interface PlaylistOrderInputs {
  shown: Playlist | null;
  /** The shown maps in their order. */
  ordered: LocalMap[];
  byId: ReadonlyMap<number, LocalMap>;
  /** Only a playlist of one's own, shown without a selection, takes a new order. */
  canDrag: boolean;
  columns: number;
  gridRef: RefObject<HTMLDivElement | null>;
  setOrderOverride: (o: OrderOverride) => void;
  save: (playlistId: number, order: number[]) => void;
}

export function usePlaylistOrder({ shown, ordered, byId, canDrag, columns, gridRef, setOrderOverride, save }: PlaylistOrderInputs) {
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  // The click that ends a drag does not open the card.
  const dragJustEnded = useRef(false);
  const focusAfter = useRef<number | null>(null);

  const reorderShown = (id: number, place: number) => {
    if (!shown) return;
    const ids = ordered.map((m) => m.id);
    const from = ids.indexOf(id);
    if (from < 0 || place === from) return;
    const next = moveItem(ids, from, place);
    const trashed = new Set(shown.mapIds.filter((x) => byId.get(x)?.status === 'trashed'));
    const full = reorderMembers(shown.mapIds, next, trashed);
    setOrderOverride({ playlist: shown.id, ids: full });
    focusAfter.current = id;
    save(shown.id, full);
  };

  // The moved card keeps the focus once it is drawn at its new place.
  useEffect(() => {
    const id = focusAfter.current;
    if (id == null) return;
    const el = gridRef.current?.querySelector<HTMLElement>(`[data-map-id="${id}"]`);
    if (el) {
      el.focus();
      focusAfter.current = null;
    }
  });

  /** Alt with `key` (one of MOVE_KEYS) on card `m`. */
  const moveByKey = (m: LocalMap, key: string) => {
    const at = ordered.findIndex((x) => x.id === m.id);
    const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns } as Record<string, number>;
    const place = key === 'Home' ? 0 : key === 'End' ? ordered.length - 1 : at + step[key];
    if (place >= 0 && place < ordered.length) reorderShown(m.id, place);
  };

  const onPointerDown = (m: LocalMap, e: React.PointerEvent<HTMLElement>) => {
    if (!canDrag || e.button !== 0) return;
    if ((e.target as HTMLElement).closest('button, input, a, select')) return;
    dragRef.current = { id: m.id, x: e.clientX, y: e.clientY, dx: 0, dy: 0, started: false, place: ordered.findIndex((x) => x.id === m.id) };
  };

  // The window's listeners live as long as the tab and read the latest order.
  const orderedRef = useRef(ordered);
  orderedRef.current = ordered;
  const reorderRef = useRef(reorderShown);
  reorderRef.current = reorderShown;
  useEffect(() => {
    const placeAt = (x: number, y: number): number | null => {
      const el = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-map-id]');
      if (!el) return null;
      const i = orderedRef.current.findIndex((m) => m.id === Number(el.dataset.mapId));
      return i < 0 ? null : i;
    };
    const onMove = (e: PointerEvent) => {
      const d = dragRef.current;
      if (!d) return;
      if (!d.started && Math.hypot(e.clientX - d.x, e.clientY - d.y) < DRAG_START) return;
      const place = placeAt(e.clientX, e.clientY);
      if (!d.started) markDragging(true);
      dragRef.current = { ...d, started: true, place: place ?? d.place, dx: e.clientX - d.x, dy: e.clientY - d.y };
      setDrag(dragRef.current);
    };
    const onUp = () => {
      const d = dragRef.current;
      dragRef.current = null;
      if (!d?.started) return;
      markDragging(false);
      setDrag(null);
      dragJustEnded.current = true;
      setTimeout(() => (dragJustEnded.current = false), 0);
      reorderRef.current(d.id, d.place);
    };
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key === 'Escape' && dragRef.current?.started) {
        e.stopPropagation();
        dragRef.current = null;
        markDragging(false);
        setDrag(null);
      }
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('keydown', onKey, true);
      if (dragRef.current?.started) markDragging(false);
    };
  }, []);

  return { drag, dragJustEnded, onPointerDown, moveByKey };
}

/** The toolbar's line about the order while a playlist is shown. */
export function orderHint(
  t: TFunction,
  shown: Playlist | null,
  drag: Drag | null,
  byId: ReadonlyMap<number, LocalMap>,
): { hint: string; title?: string } | null {
  if (!shown) return null;
  if (shown.collectionId != null) return { hint: t('library.toolbar.followsCollection'), title: t('menu.followsCollection') };
  if (drag?.started) {
    const m = byId.get(drag.id);
    return { hint: t('library.toolbar.dropHint', { name: m ? cardTitle(m) : '', place: drag.place + 1 }) };
  }
  return { hint: t('library.toolbar.dragHint') };
}

/** A card's place in the shown playlist: its number there, or its prefix in the game while the playlist is live. */
export function placeOf(t: TFunction, shown: Playlist | null, m: LocalMap, index: number): { text: string; title: string } | null {
  if (!shown) return null;
  if (shown.active && m.pubgPrefix) return { text: m.pubgPrefix, title: t('library.card.placeLive', { place: m.pubgPrefix }) };
  const width = shown.mapIds.length >= 100 ? 3 : 2;
  const place = String(index + 1).padStart(width, '0');
  return { text: place, title: t('library.card.place', { place }) };
}

// What the tab shows: the stored view settings, the card title's place, the
// search, the shown playlist and the side view chosen, and the frame's
// requests to show a view.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { Playlist } from '../../api/commands';
import type { ShowRequest } from '../../shell/frameLogic';
import { viewKindOf, type ViewKind } from './SideViews';
import {
  CARD_TITLE_EVENT,
  CARD_TITLE_KEY,
  loadCardTitle,
  loadView,
  parseCardTitle,
  saveView,
  type CardTitle,
  type Section,
  type ViewSettings,
} from './viewSettings';

/** How far the grid may stay scrolled when the view changes, so that the toolbar stays in sight. */
const KEEP_TOOLBAR = 94;

export interface TabViewHooks {
  /** A request from the frame closes the map's own dialogs. */
  onShowRequest: () => void;
  /** Choosing the trash ends a selection. */
  onTrashChosen: () => void;
}

/** `hooks` must keep their identity. */
export function useTabView(playlists: Playlist[], showRequest: ShowRequest | null, scroller: RefObject<HTMLDivElement | null>, hooks: TabViewHooks) {
  const [view, setView] = useState<ViewSettings>(loadView);
  const cardTitleAt = useCardTitle();
  const [search, setSearch] = useState('');
  const [shownId, setShownId] = useState<number | null>(null);
  const shown: Playlist | null = shownId != null ? (playlists.find((p) => p.id === shownId) ?? null) : null;
  const kind: ViewKind = viewKindOf(shown, view);

  useEffect(() => saveView(view), [view]);
  const patch = useCallback((p: Partial<ViewSettings>) => setView((v) => ({ ...v, ...p })), []);

  // A changed view kind or category set keeps the toolbar in sight.
  const catSig = view.categories.join('\n');
  useEffect(() => {
    const sc = scroller.current;
    if (sc) sc.scrollTop = Math.min(sc.scrollTop, KEEP_TOOLBAR);
  }, [kind, shownId, catSig, scroller]);

  // A request from the frame: show a view and a category set.
  const lastRequest = useRef<number | null>(null);
  const { onShowRequest, onTrashChosen } = hooks;
  useEffect(() => {
    if (!showRequest || showRequest.key === lastRequest.current) return;
    lastRequest.current = showRequest.key;
    onShowRequest();
    setShownId(showRequest.pick.kind === 'playlist' ? showRequest.pick.id : null);
    patch({ status: 'installed', unnamedOnly: false, categories: showRequest.categories ?? [] });
  }, [showRequest, patch, onShowRequest]);

  const chooseView = (k: ViewKind | { playlist: number }) => {
    if (typeof k === 'object') {
      setShownId(k.playlist);
      patch({ status: 'installed', unnamedOnly: false });
      return;
    }
    setShownId(null);
    if (k === 'trash') onTrashChosen();
    patch({
      status: k === 'archive' ? 'archived' : k === 'trash' ? 'trashed' : 'installed',
      unnamedOnly: k === 'unnamed',
    });
  };

  /** Opens or closes a sidebar section; without `open` it flips. */
  const toggleSection = (s: Section, open?: boolean) => setView((v) => withSection(v, s, open));

  return { view, patch, search, setSearch, shownId, shown, kind, chooseView, toggleSection, titleBelow: cardTitleAt === 'below' };
}

export type TabView = ReturnType<typeof useTabView>;

/** The settings with section `s` open or closed; the same object when nothing changes. */
export function withSection(v: ViewSettings, s: Section, open?: boolean): ViewSettings {
  const isCollapsed = v.collapsed.includes(s);
  const collapse = open === undefined ? !isCollapsed : !open;
  if (collapse === isCollapsed) return v;
  const set = new Set(v.collapsed);
  if (collapse) set.add(s);
  else set.delete(s);
  return { ...v, collapsed: (['library', 'playlists', 'categories'] as Section[]).filter((x) => set.has(x)) };
}

/** The card title follows the settings at once, from this document and from others. */
function useCardTitle(): CardTitle {
  const [cardTitleAt, setCardTitleAt] = useState<CardTitle>(loadCardTitle);
  useEffect(() => {
    const onLocal = (e: Event) => setCardTitleAt(parseCardTitle((e as CustomEvent<string>).detail ?? null));
    const onStorage = (e: StorageEvent) => {
      if (e.key === CARD_TITLE_KEY) setCardTitleAt(parseCardTitle(e.newValue));
    };
    window.addEventListener(CARD_TITLE_EVENT, onLocal);
    window.addEventListener('storage', onStorage);
    return () => {
      window.removeEventListener(CARD_TITLE_EVENT, onLocal);
      window.removeEventListener('storage', onStorage);
    };
  }, []);
  return cardTitleAt;
}

// The library tab: sidebar of views, playlists and categories; banner,
// toolbar and status line; the windowed grid of cards with selection, keys,
// the map menu and the trash and archive views.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import {
  addMapTag,
  addToPlaylist,
  archiveMap,
  createPlaylist,
  deleteMapForGood,
  emptyTrash,
  openUgcFolder,
  removeFromPlaylist,
  removeMapTag,
  renamePlaylist,
  reorderPlaylistMaps,
  restoreMap,
  revealMapFile,
  setFavorite,
  setMapCategory,
  setMapRating,
  setQuickCollection,
  trashMap,
  unarchiveMap,
  type CategoryChoice,
  type DeleteOutcome,
  type LocalMap,
  type Playlist,
} from '../../api/commands';
import { openUrl } from '../../api/shell';
import { ErrorNotice } from '../../common/ErrorNotice';
import { MapFactSheet, type EditField } from '../../factsheet/MapFactSheet';
import type { LibraryScreenProps } from '../../shell/slots';
import { SelectionDialog } from '../ingame/SelectionDialog';
import { SelectionNotices } from '../ingame/SelectionNotices';
import { toolbarButton, type Ask } from '../ingame/selectionLogic';
import { useInGameSelection } from '../ingame/useInGameSelection';
import { displayName, groupPlaylists, reorderMembers, moveItem } from '../playlists/playlistLogic';
import { PlaylistSidebar } from '../playlists/PlaylistSidebar';
import { errorText, failureList, favoriteChange, quickChange, runEach, type Failure } from './actions';
import type { MergeNote } from '../dialogs/MergeDialog';
import { MergeUndoNote } from '../dialogs/MergeUndoNote';
import { Banner } from './Banner';
import { CategorySection } from './CategorySection';
import { ContextMenu } from './ContextMenu';
import { AddTagDialog, ConfirmDialog, DeleteMapConfirm, NameDialog } from './dialogs';
import { isTypingTarget, keyAction } from './keys';
import './library.css';
import { MapCard } from './MapCard';
import { bodyHeight, MapGrid, type GridLayout } from './MapGrid';
import { mapMenuEntries } from './mapMenu';
import {
  applyFilters,
  baseList,
  cardTitle,
  categoryKey,
  inPlaylistOrder,
  libraryCounts,
  singles,
  sortMaps,
  stackMaps,
  tagSuggestions,
} from './mapView';
import { clickSelect, EMPTY_SELECTION, pruneSelection, selectAll, type Selection } from './selectionModel';
import { HiddenSidebarTools, SideViews, viewKindOf, type ViewKind } from './SideViews';
import { useLibraryData } from './useLibraryData';
import { BulkRenameDialog, CategoriesManager, MapDialog, VariantLinkDialog, VersionLinkDialog, type MapDialogMode } from './stands';
import { Toolbar } from './Toolbar';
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

type Confirm =
  | { kind: 'trash'; targets: LocalMap[] }
  | { kind: 'deleteOne'; map: LocalMap }
  | { kind: 'emptyTrash'; count: number };

type Dialog =
  | { kind: 'newPlaylist'; targets: LocalMap[]; created: { id: number; name: string } | null }
  | { kind: 'addTag'; targets: LocalMap[] }
  | { kind: 'map'; map: LocalMap; mode: MapDialogMode; focus?: EditField }
  | { kind: 'bulk'; ids: number[] }
  | { kind: 'version'; map: LocalMap }
  | { kind: 'variant'; map: LocalMap }
  | { kind: 'categories' };

interface QuickNote {
  on: boolean;
  ids: number[];
}

interface Drag {
  id: number;
  x: number;
  y: number;
  started: boolean;
  place: number;
}

const DRAG_START = 6;
const KEEP_TOOLBAR = 94;

export function LibraryScreen({ onCountChange, reloadKey, onUgcChanged, active, onCleanup, onFillInfos, showRequest }: LibraryScreenProps) {
  const { t, i18n } = useTranslation();
  const [view, setView] = useState<ViewSettings>(loadView);
  const [cardTitleAt, setCardTitleAt] = useState<CardTitle>(loadCardTitle);
  const [search, setSearch] = useState('');
  const [shownId, setShownId] = useState<number | null>(null);
  const [sel, setSel] = useState<Selection>(EMPTY_SELECTION);
  const [menu, setMenu] = useState<{ x: number; y: number; targets: LocalMap[] } | null>(null);
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [dialogBusy, setDialogBusy] = useState(false);
  const [dialogError, setDialogError] = useState('');
  const [error, setError] = useState('');
  const [quickNote, setQuickNote] = useState<QuickNote | null>(null);
  const [mergeNote, setMergeNote] = useState<MergeNote | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const [orderOverride, setOrderOverride] = useState<{ playlist: number; ids: number[] } | null>(null);
  const [layout, setLayout] = useState<GridLayout | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const gridRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const hoverId = useRef<number | null>(null);
  const focusAfter = useRef<number | null>(null);

  const data = useLibraryDataBound(active, reloadKey, onCountChange);
  const { maps: loaded, categories } = data;
  const maps = loaded ?? [];
  const ingame = useInGameSelection(() => {
    void data.load();
    onUgcChanged();
  });
  const { playlists, live } = ingame;
  const groups = useMemo(() => groupPlaylists(playlists), [playlists]);
  const shown: Playlist | null = shownId != null ? (playlists.find((p) => p.id === shownId) ?? null) : null;
  const quick = groups.quick;
  const inQuick = useMemo(() => new Set(quick?.mapIds ?? []), [quick]);

  useEffect(() => saveView(view), [view]);
  const patch = useCallback((p: Partial<ViewSettings>) => setView((v) => ({ ...v, ...p })), []);

  // The card title follows the settings at once, from this document and from others.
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

  const reload = useCallback(() => {
    void data.load();
    ingame.reload();
    onUgcChanged();
  }, [data, ingame, onUgcChanged]);

  // Derived lists, once per change of their inputs.
  const kind: ViewKind = viewKindOf(shown, view);
  const counts = useMemo(() => libraryCounts(maps), [maps]);
  const base = useMemo(() => baseList(maps, view.status, search), [maps, view.status, search]);
  const filtered = useMemo(
    () =>
      applyFilters(base, {
        status: view.status,
        search,
        categories: view.categories,
        tags: view.tags,
        unnamedOnly: view.unnamedOnly && !shown,
        variants: view.variants,
        placement: view.placement,
      }),
    [base, view.status, search, view.categories, view.tags, view.unnamedOnly, view.variants, view.placement, shown],
  );
  const ordered = useMemo(() => {
    if (!shown) return sortMaps(filtered, view.sort);
    const order = orderOverride && orderOverride.playlist === shown.id ? { ...shown, mapIds: orderOverride.ids } : shown;
    return inPlaylistOrder(filtered, order);
  }, [filtered, view.sort, shown, orderOverride]);
  const selecting = sel.ids.length > 0;
  const stacks = useMemo(() => (shown || selecting ? singles(ordered) : stackMaps(ordered)), [ordered, shown, selecting]);
  const shownIds = useMemo(() => stacks.map((s) => s.rep.id), [stacks]);
  const byId = useMemo(() => new Map(maps.map((m) => [m.id, m])), [maps]);
  const catByKey = useMemo(() => new Map(categories.map((c) => [c.name.trim().toLowerCase(), c])), [categories]);

  useEffect(() => setSel((s) => pruneSelection(s, shownIds)), [shownIds]);
  useEffect(() => setOrderOverride(null), [playlists]);

  // A changed view kind or category set keeps the toolbar in sight.
  const catSig = view.categories.join('\n');
  useEffect(() => {
    const sc = scroller.current;
    if (sc) sc.scrollTop = Math.min(sc.scrollTop, KEEP_TOOLBAR);
  }, [kind, shownId, catSig]);

  // A request from the frame: show a view and a category set.
  const lastRequest = useRef<number | null>(null);
  useEffect(() => {
    if (!showRequest || showRequest.key === lastRequest.current) return;
    lastRequest.current = showRequest.key;
    setDialog((d) => (d && (d.kind === 'map' || d.kind === 'version' || d.kind === 'variant') ? null : d));
    setShownId(showRequest.pick.kind === 'playlist' ? showRequest.pick.id : null);
    patch({ status: 'installed', unnamedOnly: false, categories: showRequest.categories ?? [] });
  }, [showRequest, patch]);

  const chooseView = (k: ViewKind | { playlist: number }) => {
    if (typeof k === 'object') {
      setShownId(k.playlist);
      patch({ status: 'installed', unnamedOnly: false });
      return;
    }
    setShownId(null);
    if (k === 'trash') setSel(EMPTY_SELECTION);
    patch({
      status: k === 'archive' ? 'archived' : k === 'trash' ? 'trashed' : 'installed',
      unnamedOnly: k === 'unnamed',
    });
  };

  // Targets: the selection, else the focused card (for B also the one under the pointer).
  const targetsFor = (withHover: boolean): LocalMap[] => {
    let ids = sel.ids;
    if (ids.length === 0) {
      const el = document.activeElement?.closest<HTMLElement>('[data-map-id]');
      const id = el ? Number(el.dataset.mapId) : withHover ? hoverId.current : null;
      ids = id != null ? [id] : [];
    }
    return ids.map((id) => byId.get(id)).filter((m): m is LocalMap => !!m && m.status !== 'trashed');
  };

  const showFailures = (failures: Failure[], n: number) => {
    const f = failureList(failures, n);
    setError(!f ? '' : 'single' in f ? f.single : t('menu.someFailed', { list: f.list }));
  };

  /** Menu actions: one call per map, failures collected, a reload in any case. */
  const eachThenReload = async (targets: LocalMap[], fn: (m: LocalMap) => Promise<unknown>) => {
    setError('');
    showFailures(await runEach(targets, fn), targets.length);
    reload();
  };
  const onceThenReload = async (fn: () => Promise<unknown>) => {
    setError('');
    try {
      await fn();
    } catch (e) {
      setError(errorText(e));
    }
    reload();
  };
  /** Key actions: stop at the first failure; reload only on success. */
  const keysRun = async (fn: () => Promise<unknown>) => {
    setError('');
    try {
      await fn();
      reload();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const doFavorite = (targets: LocalMap[], stopOnFailure: boolean) => {
    const ch = favoriteChange(targets);
    if (stopOnFailure) {
      return keysRun(async () => {
        for (const m of ch.maps) await setFavorite(m.id, ch.on);
      });
    }
    return eachThenReload(ch.maps, (m) => setFavorite(m.id, ch.on));
  };

  const doQuick = async (targets: LocalMap[], note: boolean) => {
    if (!quick || targets.length === 0) return;
    const ch = quickChange(targets, inQuick);
    if (ch.ids.length === 0) return;
    setError('');
    try {
      await setQuickCollection(ch.ids, ch.on);
      if (note) setQuickNote({ on: ch.on, ids: ch.ids });
      reload();
    } catch (e) {
      setError(errorText(e));
    }
  };
  useEffect(() => {
    if (!quickNote) return;
    const timer = setTimeout(() => setQuickNote(null), 6000);
    return () => clearTimeout(timer);
  }, [quickNote]);

  const openMap = (m: LocalMap, mode: MapDialogMode) => {
    if (mode === 'edit' && m.status === 'trashed') return;
    setDialog({ kind: 'map', map: m, mode });
  };

  // Keys of the tab.
  const keyState = useRef({ targetsFor, doFavorite, doQuick, openMap, shownIds, keysRun });
  keyState.current = { targetsFor, doFavorite, doQuick, openMap, shownIds, keysRun };
  useEffect(() => {
    if (!active) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      const blocked = document.querySelector('.modal-backdrop, [data-menu-open]') !== null;
      const action = keyAction(e, isTypingTarget(document.activeElement), blocked);
      if (!action) return;
      const k = keyState.current;
      switch (action.kind) {
        case 'focusSearch':
          e.preventDefault();
          searchRef.current?.focus();
          searchRef.current?.select();
          return;
        case 'selectAll':
          e.preventDefault();
          setSel((s) => selectAll(s, k.shownIds));
          return;
        case 'clearSelection':
          setSel((s) => (s.ids.length ? { ...s, ids: [] } : s));
          return;
      }
      const targets = k.targetsFor(action.kind === 'quick');
      if (targets.length === 0) return;
      e.preventDefault();
      if (action.kind === 'rate') void k.keysRun(() => setMapRating(targets.map((m) => m.id), action.rating));
      else if (action.kind === 'favorite') void k.doFavorite(targets, true);
      else if (action.kind === 'quick') void k.doQuick(targets, true);
      else if (action.kind === 'edit') {
        if (targets.length === 1) k.openMap(targets[0], 'edit');
      } else if (action.kind === 'trash') setConfirm({ kind: 'trash', targets });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);

  // Card events.
  const onCardClick = (m: LocalMap, e: MouseEvent | KeyboardEvent) => {
    if (dragJustEnded.current) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const next = clickSelect(sel, shownIds, m.id, { ctrl, shift: e.shiftKey });
    setSel(next);
    if (!ctrl && !e.shiftKey) openMap(m, 'view');
  };
  const onCardMenu = (m: LocalMap, x: number, y: number) => {
    const targets = sel.ids.length >= 2 && sel.ids.includes(m.id) ? sel.ids.map((id) => byId.get(id)!).filter(Boolean) : [m];
    setMenu({ x, y, targets });
  };
  const canDrag = !!shown && shown.collectionId == null && !selecting;
  const columns = Math.max(1, layout?.columns ?? 1);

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
    void onceThenReload(() => reorderPlaylistMaps(shown.id, full));
  };
  useEffect(() => {
    const id = focusAfter.current;
    if (id == null) return;
    const el = gridRef.current?.querySelector<HTMLElement>(`[data-map-id="${id}"]`);
    if (el) {
      el.focus();
      focusAfter.current = null;
    }
  });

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
    } else if (e.altKey && canDrag && ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'].includes(e.key)) {
      e.preventDefault();
      const at = ordered.findIndex((x) => x.id === m.id);
      const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns } as Record<string, number>;
      const place = e.key === 'Home' ? 0 : e.key === 'End' ? ordered.length - 1 : at + step[e.key];
      if (place >= 0 && place < ordered.length) reorderShown(m.id, place);
    }
  };

  // Dragging a card within a shown playlist.
  const dragRef = useRef<Drag | null>(null);
  const dragJustEnded = useRef(false);
  const onPointerDown = (m: LocalMap, e: React.PointerEvent<HTMLElement>) => {
    if (!canDrag || e.button !== 0) return;
    if ((e.target as HTMLElement).closest('button, input, a, select')) return;
    dragRef.current = { id: m.id, x: e.clientX, y: e.clientY, started: false, place: ordered.findIndex((x) => x.id === m.id) };
  };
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
      dragRef.current = { ...d, started: true, place: place ?? d.place };
      setDrag(dragRef.current);
    };
    const onUp = () => {
      const d = dragRef.current;
      dragRef.current = null;
      if (!d?.started) return;
      setDrag(null);
      dragJustEnded.current = true;
      setTimeout(() => (dragJustEnded.current = false), 0);
      reorderRef.current(d.id, d.place);
    };
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key === 'Escape' && dragRef.current?.started) {
        e.stopPropagation();
        dragRef.current = null;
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
    };
  }, []);

  // Menu actions.
  const menuEntries = menu
    ? mapMenuEntries(
        t,
        { targets: menu.targets, playlists, categories, shownPlaylist: shown, hasQuick: !!quick, inQuick },
        {
          view: (m) => openMap(m, 'view'),
          edit: (m) => openMap(m, 'edit'),
          restore: (list) => void eachThenReload(list, (m) => restoreMap(m.id)),
          deleteForGood: (m) => setConfirm({ kind: 'deleteOne', map: m }),
          togglePlaylist: (p, on) => {
            const ids = menu.targets.map((m) => m.id);
            const missing = ids.filter((id) => !p.mapIds.includes(id));
            void onceThenReload(() => (on ? addToPlaylist(p.id, missing) : removeFromPlaylist(p.id, ids)));
          },
          newPlaylist: () => {
            setDialogError('');
            setDialog({ kind: 'newPlaylist', targets: menu.targets, created: null });
          },
          removeFrom: (p) => {
            const ids = menu.targets.filter((m) => p.mapIds.includes(m.id)).map((m) => m.id);
            void onceThenReload(() => removeFromPlaylist(p.id, ids));
          },
          favorite: () => void doFavorite(menu.targets, false),
          quick: () => void doQuick(menu.targets, false).then(() => undefined),
          setCategory: (choice: CategoryChoice) => void onceThenReload(() => setMapCategory(menu.targets.map((m) => m.id), choice)),
          addTag: () => {
            setDialogError('');
            setDialog({ kind: 'addTag', targets: menu.targets });
          },
          removeTag: (tag) => void onceThenReload(() => removeMapTag(menu.targets.map((m) => m.id), tag)),
          rate: (rating) => void onceThenReload(() => setMapRating(menu.targets.map((m) => m.id), rating)),
          archive: (list) => void eachThenReload(list, (m) => archiveMap(m.id)),
          unarchive: (list) => void eachThenReload(list, (m) => unarchiveMap(m.id)),
          trash: (list) => void eachThenReload(list, (m) => trashMap(m.id)),
          openSource: (url) => void openUrl(url).catch((e) => setError(errorText(e))),
          reveal: (m) => void revealMapFile(m.id).catch((e) => setError(errorText(e))),
          versionLink: (m) => setDialog({ kind: 'version', map: m }),
          variantLink: (m) => setDialog({ kind: 'variant', map: m }),
          bulkRename: (list) => setDialog({ kind: 'bulk', ids: list.map((m) => m.id) }),
        },
      )
    : [];

  const afterDelete = (out: DeleteOutcome | null) => {
    const problems = out?.problems ?? [];
    setError(problems.length > 0 ? t('library.trash.notDeleted', { list: problems.join(' · ') }) : '');
  };
  const runConfirm = async () => {
    if (!confirm || confirmBusy) return;
    setConfirmBusy(true);
    try {
      if (confirm.kind === 'trash') {
        await keysRun(async () => {
          for (const m of confirm.targets) await trashMap(m.id);
        });
        setSel(EMPTY_SELECTION);
      } else {
        setError('');
        try {
          afterDelete(confirm.kind === 'emptyTrash' ? await emptyTrash() : await deleteMapForGood(confirm.map.id));
        } catch (e) {
          setError(errorText(e));
        }
        reload();
      }
    } finally {
      setConfirmBusy(false);
      setConfirm(null);
    }
  };

  const titleList = (targets: LocalMap[]) =>
    targets.slice(0, 3).map(cardTitle).join(', ') + (targets.length > 3 ? ' …' : '');

  const submitNewPlaylist = async (name: string) => {
    if (!dialog || dialog.kind !== 'newPlaylist') return;
    setDialogBusy(true);
    setDialogError('');
    let created = dialog.created;
    try {
      if (!created) {
        const id = await createPlaylist(name);
        created = { id, name };
        setDialog({ ...dialog, created });
      } else if (created.name !== name) {
        await renamePlaylist(created.id, name);
        created = { id: created.id, name };
        setDialog({ ...dialog, created });
      }
      await addToPlaylist(created.id, dialog.targets.map((m) => m.id));
      setDialog(null);
      reload();
    } catch (e) {
      setDialogError(errorText(e));
    } finally {
      setDialogBusy(false);
    }
  };

  const submitTags = async (tags: string[]) => {
    if (!dialog || dialog.kind !== 'addTag') return;
    setDialogBusy(true);
    setDialogError('');
    try {
      for (const tag of tags) await addMapTag(dialog.targets.map((m) => m.id), tag);
      setDialog(null);
      reload();
    } catch (e) {
      setDialogError(errorText(e));
    } finally {
      setDialogBusy(false);
    }
  };

  const closeDialog = () => {
    const d = dialog;
    setDialog(null);
    if (d?.kind === 'newPlaylist' && d.created) reload();
  };

  const toolbarActivate = (() => {
    if (kind !== 'all' && kind !== 'playlist') return null;
    const b = toolbarButton(t, live, shown, ingame.busy);
    if (!b) return null;
    return (
      <button
        type="button"
        className="btn btn-activate"
        disabled={b.disabled}
        title={b.title}
        onClick={() => ingame.open({ kind: 'playlist', playlist: shown, mode: 'activate' })}
      >
        ▶ {b.label}
      </button>
    );
  })();

  const placeHint = (() => {
    if (!shown) return null;
    if (shown.collectionId != null) return { hint: t('library.toolbar.orderFromCollection') };
    if (drag?.started) {
      const m = byId.get(drag.id);
      return { hint: t('library.toolbar.dropHint', { name: m ? cardTitle(m) : '', place: drag.place + 1 }) };
    }
    return { hint: t('library.toolbar.dragHint') };
  })();

  const placeOf = (m: LocalMap, index: number): { text: string; title: string } | null => {
    if (!shown) return null;
    if (shown.active && m.pubgPrefix) return { text: m.pubgPrefix, title: t('library.card.placeLive', { place: m.pubgPrefix }) };
    const width = shown.mapIds.length >= 100 ? 3 : 2;
    const place = String(index + 1).padStart(width, '0');
    return { text: place, title: t('library.card.place', { place }) };
  };

  const emptyState = (() => {
    if (stacks.length > 0 || loaded === null) return null;
    const hiding = search.trim() !== '' || view.categories.length > 0 || view.tags.length > 0 || view.variants !== 'all' || view.placement !== 'all';
    if (kind === 'trash') return { title: hiding ? t('library.empty.noMatches') : t('library.empty.trash'), text: '' };
    if (shown) {
      const name = displayName(t, shown);
      return shown.mapIds.length === 0
        ? { title: t('library.empty.playlist', { name }), text: t('library.empty.playlistHint'), all: true }
        : { title: t('library.empty.noMatches'), text: t('library.empty.playlistNoMatch', { name }), all: true };
    }
    if (maps.length === 0) return { title: t('library.empty.library'), text: t('library.empty.libraryHint') };
    return { title: t('library.empty.noMatches'), text: t('library.empty.noMatchesHint') };
  })();

  const chips = [
    ...view.categories.map((c) => ({
      key: `c:${c}`,
      label: c === '' ? t('library.noCategory') : c,
      color: catByKey.get(c.trim().toLowerCase())?.color,
      remove: () => patch({ categories: view.categories.filter((x) => x !== c) }),
    })),
    ...view.tags.map((tag) => ({ key: `t:${tag}`, label: `#${tag}`, color: undefined, remove: () => patch({ tags: view.tags.filter((x) => x !== tag) }) })),
    ...(view.variants !== 'all'
      ? [{ key: 'v', label: view.variants === 'only' ? t('library.filter.onlyVariants') : t('library.filter.variantsHidden'), color: undefined, remove: () => patch({ variants: 'all' }) }]
      : []),
    ...(view.placement !== 'all'
      ? [{ key: 'p', label: view.placement === 'pubg' ? 'In PUBG' : t('library.filter.parked'), color: undefined, remove: () => patch({ placement: 'all' }) }]
      : []),
  ];

  const toggleSection = (s: Section, open?: boolean) =>
    setView((v) => {
      const isCollapsed = v.collapsed.includes(s);
      const collapse = open === undefined ? !isCollapsed : !open;
      if (collapse === isCollapsed) return v;
      const set = new Set(v.collapsed);
      if (collapse) set.add(s);
      else set.delete(s);
      return { ...v, collapsed: (['library', 'playlists', 'categories'] as Section[]).filter((x) => set.has(x)) };
    });

  const titleBelow = cardTitleAt === 'below';
  const body = bodyHeight(titleBelow, kind === 'trash');
  const askSelection = (ask: Ask) => ingame.open(ask);

  const sidebar = (
    <aside className="lib-sidebar" aria-label={t('library.sidebar.label')}>
      <SelectionNotices live={live} preview={ingame.preview} skipped={ingame.skipped} error={ingame.asked ? '' : ingame.error} busy={ingame.busy} onOpen={askSelection} />
      <PlaylistSidebar
        playlists={playlists}
        maps={maps}
        categories={categories}
        live={live}
        selectionBusy={ingame.busy}
        shownPlaylist={shownId}
        sort={view.playlistSort}
        collapsed={view.collapsed.includes('playlists')}
        onToggleCollapsed={(open) => toggleSection('playlists', open)}
        onSort={(s) => patch({ playlistSort: s })}
        onShow={(id) => chooseView(id == null ? 'all' : { playlist: id })}
        onAsk={askSelection}
        onChanged={reload}
        renderLibrary={(special) => (
          <SideViews
            kind={kind}
            counts={counts}
            live={live}
            busy={ingame.busy}
            collapsed={view.collapsed.includes('library')}
            onToggle={() => toggleSection('library')}
            onChoose={chooseView}
            onAsk={askSelection}
            special={special}
          />
        )}
      />
      <CategorySection
        base={base}
        categories={categories}
        selected={view.categories}
        sort={view.categorySort}
        live={live}
        busy={ingame.busy}
        collapsed={view.collapsed.includes('categories')}
        onToggle={() => toggleSection('categories')}
        onSort={(s) => patch({ categorySort: s })}
        onSelect={(names) => patch({ categories: names })}
        onAsk={askSelection}
        onManage={() => setDialog({ kind: 'categories' })}
        onReordered={() => void data.load()}
        onError={setError}
      />
    </aside>
  );

  return (
    <section className="screen screen-library" hidden={!active} aria-hidden={!active}>
      <div className={`lib-layout${view.sidebarOpen ? ' with-sidebar' : ''}`}>
        {view.sidebarOpen && sidebar}
        <div className="lib-main" ref={scroller}>
          <Banner
            kind={kind}
            shown={shown}
            maps={maps}
            categories={categories}
            selectedCategories={view.categories}
            counts={counts}
            shownCount={stacks.length}
            viewTotal={kind === 'trash' ? counts.trashed : kind === 'archive' ? counts.archived : counts.installed}
            loading={data.loading}
            onRefresh={() => void data.rescan().then(() => ingame.reload())}
            onEmptyTrash={() => setConfirm({ kind: 'emptyTrash', count: counts.trashed })}
            onOpenFolder={() => void openUgcFolder().catch((e) => setError(errorText(e)))}
            onCleanup={onCleanup}
            onFillInfos={onFillInfos}
          />
          <div className="lib-sticky">
            <Toolbar
              searchRef={searchRef}
              search={search}
              onSearch={setSearch}
              base={base}
              variants={view.variants}
              placement={view.placement}
              onVariants={(v) => patch({ variants: v })}
              onPlacement={(v) => patch({ placement: v })}
              onAddTag={(tag) => !view.tags.some((x) => x.toLowerCase() === tag.toLowerCase()) && patch({ tags: [...view.tags, tag] })}
              sort={view.sort}
              onSort={(s) => patch({ sort: s })}
              playlistOrder={placeHint}
              tileSize={view.tileSize}
              onTileSize={(n) => patch({ tileSize: n })}
              sidebarOpen={view.sidebarOpen}
              onSidebar={() => patch({ sidebarOpen: !view.sidebarOpen })}
              hiddenSidebarTools={
                <HiddenSidebarTools
                  kind={kind}
                  shown={shown}
                  own={groups}
                  selected={view.categories}
                  categories={categories}
                  base={base}
                  onChoose={chooseView}
                  onCategories={(names) => patch({ categories: names })}
                />
              }
              activate={toolbarActivate}
            />
            <div className="lib-status">
              {chips.length > 0 && (
                <div className="lib-chips">
                  <span className="dim">{t('library.status.filtered')}</span>
                  {chips.map((c) => (
                    <span key={c.key} className="filter-chip" style={c.color ? { borderColor: c.color } : undefined}>
                      {c.label}
                      <button type="button" aria-label={t('library.status.removeFilter', { name: c.label })} onClick={c.remove}>
                        ×
                      </button>
                    </span>
                  ))}
                  <button
                    type="button"
                    className="btn btn-small"
                    onClick={() => patch({ categories: [], tags: [], variants: 'all', placement: 'all' })}
                  >
                    {t('library.status.resetAll')}
                  </button>
                </div>
              )}
              {selecting && (
                <div className="lib-selbar" role="status">
                  <span title={selectionTitle(t)}>{t('library.selection.count', { count: sel.ids.length })}</span>
                  <button type="button" className="btn btn-small" disabled={sel.ids.length >= shownIds.length} onClick={() => setSel((s) => selectAll(s, shownIds))}>
                    {t('library.selection.selectAll', { count: shownIds.length })}
                  </button>
                  <button type="button" className="btn btn-small" onClick={() => setSel(EMPTY_SELECTION)}>
                    {t('library.selection.clear')}
                  </button>
                </div>
              )}
              {quickNote && (
                <div className="lib-note" role="status">
                  {quickNote.on ? t('quick.added', { count: quickNote.ids.length }) : t('quick.removed', { count: quickNote.ids.length })}
                  <button
                    type="button"
                    className="btn btn-small"
                    onClick={() => {
                      const n = quickNote;
                      setQuickNote(null);
                      void onceThenReload(() => setQuickCollection(n.ids, !n.on));
                    }}
                  >
                    {t('quick.undo')}
                  </button>
                </div>
              )}
            </div>
          </div>
          {mergeNote && <MergeUndoNote note={mergeNote} onHide={() => setMergeNote(null)} onError={setError} onReload={reload} />}
          {kind === 'trash' && <p className="lib-trash-bar">{t('library.trash.bar')}</p>}
          {(error || data.loadError) && <ErrorNotice message={error || data.loadError} className="lib-error" />}
          {emptyState ? (
            <div className="lib-empty">
              <h2>{emptyState.title}</h2>
              {emptyState.text && <p>{emptyState.text}</p>}
              {'all' in emptyState && (
                <button type="button" className="btn" onClick={() => chooseView('all')}>
                  {t('library.empty.showAll')}
                </button>
              )}
            </div>
          ) : (
            <MapGrid
              items={stacks}
              tile={view.tileSize}
              body={body}
              scroller={scroller}
              gridRef={gridRef}
              className={titleBelow ? 'title-below' : 'title-overlay'}
              keyOf={(s) => s.rep.id}
              onLayout={setLayout}
              render={(s, i) => {
                const place = placeOf(s.rep, i);
                return (
                  <div
                    className={drag?.started && drag.place === i && drag.id !== s.rep.id ? 'drop-target' : undefined}
                    onMouseEnter={() => (hoverId.current = s.rep.id)}
                    onMouseLeave={() => (hoverId.current = null)}
                  >
                    <MapCard
                      stack={s}
                      category={catByKey.get(categoryKey(s.rep)) ?? null}
                      selected={sel.ids.includes(s.rep.id)}
                      selecting={selecting}
                      inQuick={quick ? inQuick.has(s.rep.id) : null}
                      place={place?.text ?? null}
                      placeTitle={place?.title ?? null}
                      dragging={drag?.started === true && drag.id === s.rep.id}
                      onClick={onCardClick}
                      onMenu={onCardMenu}
                      onKey={onCardKey}
                      onPointerDown={onPointerDown}
                      onFavorite={(m) => void keysRun(() => setFavorite(m.id, !m.favorite))}
                      onQuick={(m) => void doQuick([m], true)}
                      onTag={(tag) => patch({ tags: [tag] })}
                      onRestore={(m) => void eachThenReload([m], (x) => restoreMap(x.id))}
                      onDelete={(m) => setConfirm({ kind: 'deleteOne', map: m })}
                      lang={i18n.language}
                      titleBelow={titleBelow}
                    />
                  </div>
                );
              }}
            />
          )}
        </div>
      </div>

      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          title={menu.targets.length === 1 ? cardTitle(menu.targets[0]) : t('library.menu.selected', { count: menu.targets.length })}
          entries={menuEntries}
          onClose={() => setMenu(null)}
        />
      )}
      {confirm?.kind === 'deleteOne' && (
        <DeleteMapConfirm map={confirm.map} busy={confirmBusy} onCancel={() => setConfirm(null)} onConfirm={() => void runConfirm()} />
      )}
      {confirm && confirm.kind !== 'deleteOne' && (
        <ConfirmDialog
          {...confirmTexts(t, confirm)}
          busy={confirmBusy}
          onCancel={() => setConfirm(null)}
          onConfirm={() => void runConfirm()}
        />
      )}
      {dialog?.kind === 'newPlaylist' && (
        <NameDialog
          title={t('menu.newPlaylistTitle')}
          label={t('menu.newPlaylistName')}
          hint={t('menu.newPlaylistWith', { count: dialog.targets.length, names: titleList(dialog.targets) })}
          submit={t('common.create')}
          busy={dialogBusy}
          error={dialogError}
          onSubmit={(name) => void submitNewPlaylist(name)}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === 'addTag' && (
        <AddTagDialog
          hint={t('menu.addTagFor', { count: dialog.targets.length, names: titleList(dialog.targets) })}
          suggestions={tagSuggestions(maps)}
          busy={dialogBusy}
          error={dialogError}
          onSubmit={(tags) => void submitTags(tags)}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === 'map' && dialog.mode === 'view' && (
        <MapFactSheet
          map={byId.get(dialog.map.id) ?? dialog.map}
          categories={categories}
          playlists={playlists}
          allMaps={maps}
          onOpenMap={(id) => {
            const m = byId.get(id);
            if (m) setDialog({ kind: 'map', map: m, mode: 'view' });
          }}
          onClose={closeDialog}
          onEdit={(focus) => setDialog({ kind: 'map', map: byId.get(dialog.map.id) ?? dialog.map, mode: 'edit', focus })}
          onChanged={reload}
          onOpenPlaylist={(id) => {
            setDialog(null);
            chooseView({ playlist: id });
          }}
          onTag={(tag) => {
            setDialog(null);
            patch({ tags: [tag] });
          }}
        />
      )}
      {dialog?.kind === 'map' && dialog.mode === 'edit' && (
        <MapDialog map={dialog.map} mode="edit" focus={dialog.focus} onClose={closeDialog} onChanged={reload} maps={maps} playlists={playlists} />
      )}
      {dialog?.kind === 'bulk' && <BulkRenameDialog ids={dialog.ids} onClose={closeDialog} onChanged={reload} />}
      {dialog?.kind === 'version' && <VersionLinkDialog map={dialog.map} onClose={closeDialog} onChanged={reload} maps={maps} onMerged={setMergeNote} />}
      {dialog?.kind === 'variant' && <VariantLinkDialog map={dialog.map} onClose={closeDialog} onChanged={reload} maps={maps} />}
      {dialog?.kind === 'categories' && <CategoriesManager onClose={closeDialog} onChanged={reload} maps={maps} />}
      {ingame.asked && (
        <SelectionDialog asked={ingame.asked} busy={ingame.busy} error={ingame.error} onCancel={ingame.close} onConfirm={() => void ingame.confirm()} />
      )}
    </section>
  );
}

/** Title, text and button of the three confirmations. */
function confirmTexts(t: TFunction, c: Exclude<Confirm, { kind: 'deleteOne' }>): { title: string; text: string; confirm: string; danger: boolean } {
  if (c.kind === 'trash') {
    return {
      title: t('library.trash.askTitle', { count: c.targets.length }),
      text: t('library.trash.askText'),
      confirm: t('library.menu.toTrash'),
      danger: false,
    };
  }
  return {
    title: t('library.trash.emptyTitle'),
    text: t('library.trash.emptyText', { count: c.count }),
    confirm: t('library.trash.empty'),
    danger: true,
  };
}

function selectionTitle(t: (k: string) => string): string {
  return [t('library.selection.title'), t('library.selection.ctrlClick'), t('library.selection.shiftClick'), t('library.selection.esc')].join(' · ');
}

/** The data hook with the tab's count reported to the frame after every load. */
function useLibraryDataBound(active: boolean, reloadKey: number, onCountChange: (n: number) => void) {
  return useLibraryData(active, reloadKey, (list) => onCountChange(list.filter((m) => m.status === 'installed').length));
}

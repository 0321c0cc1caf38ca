// The sidebar's playlists: the favourites and the quick collection in the
// library section, the own and archived playlists in their own section,
// each with its context menu, in-place naming and reordering.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  clearQuickCollection,
  createPlaylist,
  deletePlaylist,
  duplicatePlaylist,
  renamePlaylist,
  reorderPlaylists,
  saveQuickAsPlaylist,
  setPlaylistArchived,
  setPlaylistTheme,
  type Category,
  type LocalMap,
  type Playlist,
} from '../../api/commands';
import {
  deleteCollection,
  detachCollectionPlaylist,
  listCollections,
  type ReceivedCollection,
} from '../../api/collectionCommands';
import { detachedName } from '../../collections/receivedLogic';
import { RemoveCollectionDialog } from '../../collections/RemoveCollectionDialog';
import { ErrorNotice } from '../../common/ErrorNotice';
import { useRowDrag } from '../../common/useRowDrag';
import { activateEntry, isLive, liveMarkTitle, type Ask, type LiveState } from '../ingame/selectionLogic';
import { LiveMark } from '../ingame/SelectionNotices';
import { errorText } from '../../common/errorText';
import { ContextMenu, type MenuEntry } from '../tab/ContextMenu';
import { ConfirmDialog, NAME_MAX, NameDialog } from '../tab/dialogs';
import { SortMenuButton } from '../tab/SortMenuButton';
import {
  displayName,
  FIND_FROM,
  findPlaylists,
  groupPlaylists,
  movePlaylist,
  sortedOwn,
  type PlaylistGroups,
} from './playlistLogic';

export interface PlaylistSidebarProps {
  playlists: Playlist[];
  maps: LocalMap[];
  categories: Category[];
  live: LiveState;
  selectionBusy: boolean;
  shownPlaylist: number | null;
  sort: 'custom' | 'name';
  collapsed: boolean;
  onToggleCollapsed: (open?: boolean) => void;
  onSort: (s: 'custom' | 'name') => void;
  onShow: (id: number | null) => void;
  onAsk: (ask: Ask) => void;
  /** Reload maps and playlists after a change. */
  onChanged: () => void;
  /** Opens the export dialog with the playlist chosen. */
  onShare: (id: number) => void;
  /** Draws the library section around the favourites and the quick collection. */
  renderLibrary: (special: ReactNode) => ReactNode;
}

type Dialog =
  | { kind: 'delete'; p: Playlist }
  | { kind: 'saveQuick'; p: Playlist }
  | { kind: 'clearQuick'; p: Playlist }
  | { kind: 'removeCollection'; c: ReceivedCollection };

/** The received collections, asked for again whenever the playlists change and one of them follows a collection. */
function useReceivedCollections(playlists: Playlist[]): ReceivedCollection[] {
  const [list, setList] = useState<ReceivedCollection[]>([]);
  const follows = playlists.some((p) => p.collectionId != null);
  useEffect(() => {
    if (!follows) {
      setList([]);
      return;
    }
    let live = true;
    listCollections().then(
      (l) => live && setList(l),
      () => live && setList([]),
    );
    return () => {
      live = false;
    };
  }, [playlists, follows]);
  return list;
}

/** The automatic theme: the category most members carry, the first counted among equals. */
function autoTheme(p: Playlist, maps: Map<number, LocalMap>, categories: Category[]): Category | null {
  const counts = new Map<number, number>();
  let best: Category | null = null;
  let bestCount = 0;
  for (const id of p.mapIds) {
    const mode = maps.get(id)?.gameMode?.toLowerCase();
    const c = mode ? categories.find((k) => k.name.toLowerCase() === mode) : undefined;
    if (!c) continue;
    const n = (counts.get(c.id) ?? 0) + 1;
    counts.set(c.id, n);
    if (n > bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return best;
}

export function PlaylistSidebar(props: PlaylistSidebarProps) {
  const { t } = useTranslation();
  const { playlists, live, sort } = props;
  const groups: PlaylistGroups = groupPlaylists(playlists);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [naming, setNaming] = useState<{ id: number | null; start: string } | null>(null);
  const [menu, setMenu] = useState<{ p: Playlist; x: number; y: number } | null>(null);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [query, setQuery] = useState('');
  const [showArchived, setShowArchived] = useState(false);
  const [focusId, setFocusId] = useState<number | null>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const mapsById = useMemo(() => new Map(props.maps.map((m) => [m.id, m])), [props.maps]);
  const received = useReceivedCollections(playlists);

  const run = async <T,>(fn: () => Promise<T>): Promise<T | undefined> => {
    setBusy(true);
    setError('');
    try {
      const r = await fn();
      props.onChanged();
      return r;
    } catch (e) {
      setError(errorText(e));
      return undefined;
    } finally {
      setBusy(false);
    }
  };

  useEffect(() => {
    if (focusId == null) return;
    listRef.current?.querySelector<HTMLElement>(`[data-playlist-id="${focusId}"]`)?.focus();
  }, [focusId, playlists]);

  const visible = findPlaylists(sortedOwn(groups.own, sort), groups.own.length >= FIND_FROM ? query : '');

  const move = async (id: number, place: number) => {
    const order = movePlaylist(groups, visible, id, place);
    if (!order) return;
    if (sort === 'name') props.onSort('custom');
    setFocusId(id);
    await run(() => reorderPlaylists(order));
  };
  // Dragging an entry of the own list with the mouse; off while one is named.
  const rowDrag = useRowDrag(listRef, (id, place) => void move(id, place));
  const lineAt = rowDrag.line(visible.map((p) => p.id));

  const submitName = async (text: string) => {
    const n = naming;
    setNaming(null);
    const name = text.trim();
    if (!n || name === '') return;
    if (n.id == null) {
      const id = await run(() => createPlaylist(name));
      if (typeof id === 'number') props.onShow(id);
    } else {
      const p = playlists.find((x) => x.id === n.id);
      if (p && name !== p.name.trim()) await run(() => renamePlaylist(n.id!, name));
    }
  };

  const themeEntries = (p: Playlist): MenuEntry[] => {
    const auto = autoTheme(p, mapsById, props.categories);
    const chosen = props.categories.find((c) => c.id === p.themeCategoryId) ?? null;
    return [
      {
        kind: 'item',
        label: t('playlists.themeAuto', { name: auto ? auto.name : t('playlists.themeNone') }),
        checked: chosen === null,
        disabled: busy,
        onSelect: () => void run(() => setPlaylistTheme(p.id, null)),
      },
      { kind: 'sep' },
      ...props.categories.map(
        (c): MenuEntry => ({
          kind: 'item',
          label: c.name,
          checked: chosen?.id === c.id,
          disabled: busy,
          onSelect: () => void run(() => setPlaylistTheme(p.id, c.id)),
        }),
      ),
    ];
  };

  const menuEntries = (p: Playlist): MenuEntry[] => {
    const act = activateEntry(t, live, p, busy || props.selectionBusy);
    const activate: MenuEntry = {
      kind: 'item',
      label: `▶ ${act.label}`,
      disabled: act.disabled,
      onSelect: () => props.onAsk({ kind: 'playlist', playlist: p, mode: 'activate' }),
    };
    const duplicate: MenuEntry = {
      kind: 'item',
      label: t('menu.duplicate'),
      disabled: busy,
      onSelect: async () => {
        const id = await run(() => duplicatePlaylist(p.id));
        if (typeof id === 'number') props.onShow(id);
      },
    };
    const theme: MenuEntry = { kind: 'sub', label: t('menu.theme'), entries: themeEntries(p) };
    const share: MenuEntry = { kind: 'item', label: `⇪ ${t('collections.share.menu')}`, onSelect: () => props.onShare(p.id) };
    const del: MenuEntry = {
      kind: 'item',
      label: t('menu.deleteDots'),
      danger: true,
      disabled: busy,
      onSelect: () => setDialog({ kind: 'delete', p }),
    };
    if (p.isQuick) {
      const n = p.mapIds.length;
      return [
        activate,
        share,
        { kind: 'item', label: t('quick.saveAs'), disabled: busy || n === 0, onSelect: () => setDialog({ kind: 'saveQuick', p }) },
        {
          kind: 'item',
          label: n === 0 ? t('quick.clear') : t('quick.clearCount', { count: n }) + (p.active ? ' …' : ''),
          disabled: busy || n === 0,
          onSelect: () => (p.active ? setDialog({ kind: 'clearQuick', p }) : void run(() => clearQuickCollection())),
        },
      ];
    }
    if (p.isFavorites) return [activate, duplicate, theme, share];
    if (p.archived) {
      return [
        { kind: 'item', label: t('menu.restorePlaylist'), disabled: busy, onSelect: () => void run(() => setPlaylistArchived(p.id, false)) },
        duplicate,
        share,
        del,
      ];
    }
    const at = visible.findIndex((x) => x.id === p.id);
    return [
      activate,
      { kind: 'item', label: t('menu.rename'), disabled: busy, onSelect: () => setNaming({ id: p.id, start: p.name }) },
      ...collectionEntries(p),
      duplicate,
      theme,
      { kind: 'item', label: t('menu.moveUp'), hint: t('menu.moveUpKey'), disabled: busy || at <= 0, onSelect: () => void move(p.id, at - 1) },
      {
        kind: 'item',
        label: t('menu.moveDown'),
        hint: t('menu.moveDownKey'),
        disabled: busy || at < 0 || at >= visible.length - 1,
        onSelect: () => void move(p.id, at + 1),
      },
      share,
      {
        kind: 'item',
        label: t('menu.archive'),
        disabled: busy || p.active,
        title: p.active ? t('menu.archiveActive') : undefined,
        onSelect: () => void run(() => setPlaylistArchived(p.id, true)),
      },
      del,
    ];
  };

  // A playlist that follows a collection: make it an own one (then name it), or remove the whole collection.
  const collectionEntries = (p: Playlist): MenuEntry[] => {
    if (p.collectionId == null) return [];
    const c = received.find((x) => x.id === p.collectionId);
    const sender = c?.sender?.trim() ?? '';
    return [
      {
        kind: 'item',
        label: `⤓ ${t('menu.detachCollection')}`,
        title: t('menu.detachCollectionTitle'),
        disabled: busy,
        onSelect: async () => {
          let done = false;
          await run(async () => {
            await detachCollectionPlaylist(p.id);
            done = true;
          });
          if (done) setNaming({ id: p.id, start: detachedName(p.name) });
        },
      },
      ...(c
        ? [
            {
              kind: 'item',
              label: `✕ ${sender ? t('menu.removeCollection', { sender }) : t('menu.removeCollectionNoSender')}`,
              danger: true,
              disabled: busy,
              onSelect: () => setDialog({ kind: 'removeCollection', c }),
            } as MenuEntry,
          ]
        : []),
    ];
  };

  const menuTitle = (p: Playlist) => {
    const count = p.mapIds.length;
    if (p.isQuick) return t('quick.head', { count });
    if (p.isFavorites) return t('menu.favoritesHead', { count });
    return t('menu.playlistHead', { name: p.name, count });
  };

  const entryKey = (p: Playlist, e: KeyboardEvent<HTMLElement>) => {
    if (!e.altKey || (e.key !== 'ArrowUp' && e.key !== 'ArrowDown')) return;
    e.preventDefault();
    const at = visible.findIndex((x) => x.id === p.id);
    if (at < 0) return;
    void move(p.id, e.key === 'ArrowUp' ? at - 1 : at + 1);
  };

  const entry = (p: Playlist, icon: string, canLive: boolean, extraTitle?: string) => {
    const liveHere = canLive && isLive(live, p);
    if (naming && naming.id === p.id) {
      return (
        <li key={p.id}>
          <NameField label={t('playlists.nameOf', { name: p.name })} start={naming.start} onDone={submitName} onCancel={() => setNaming(null)} />
        </li>
      );
    }
    const ownEntry = !p.isFavorites && !p.isQuick && !p.archived;
    return (
      <li
        key={p.id}
        data-drag-id={ownEntry ? p.id : undefined}
        className={rowDrag.drag?.id === p.id ? 'is-lifted' : undefined}
        style={rowDrag.drag?.id === p.id ? { transform: `translateY(${rowDrag.drag.y - rowDrag.drag.startY}px)` } : undefined}
      >
        {lineAt === p.id && <span className="side-drop-line" aria-hidden="true" />}
        <button
          type="button"
          className="side-entry"
          data-playlist-id={p.id}
          aria-current={props.shownPlaylist === p.id ? 'true' : undefined}
          title={liveHere ? liveMarkTitle(t, live.emptyActive) : extraTitle}
          onPointerDown={(e) => ownEntry && !naming && rowDrag.press(p.id, e)}
          onClick={() => !rowDrag.justDragged.current && props.onShow(p.id)}
          onContextMenu={(e) => {
            e.preventDefault();
            setMenu({ p, x: e.clientX, y: e.clientY });
          }}
          onKeyDown={(e) => ownEntry && entryKey(p, e)}
        >
          <span className="side-icon" aria-hidden="true">
            {icon}
          </span>
          <span className="side-name">{displayName(t, p)}</span>
          {liveHere && <LiveMark emptyActive={live.emptyActive} />}
          <span className="side-count">{p.mapIds.length}</span>
        </button>
      </li>
    );
  };

  const own = (
    <section className="side-section" aria-label={t('library.sidebar.playlists')}>
      <div className="side-head">
        <button
          type="button"
          className="side-head-toggle"
          aria-expanded={!props.collapsed}
          title={props.collapsed ? t('library.sidebar.showPlaylists') : undefined}
          onClick={() => props.onToggleCollapsed()}
        >
          {t('library.sidebar.playlists')} <span className="side-count">{groups.own.length}</span>
        </button>
        <div className="side-head-tools">
          <SortMenuButton
            label={t('library.sidebar.sortPlaylists')}
            title={t('library.sidebar.sortHintPlaylists')}
            sort={sort}
            onSort={props.onSort}
          />
          <button
            type="button"
            className="icon-btn icon-small"
            aria-label={t('library.sidebar.newPlaylist')}
            title={t('library.sidebar.newPlaylist')}
            onClick={() => {
              props.onToggleCollapsed(true);
              setNaming({ id: null, start: '' });
            }}
          >
            +
          </button>
        </div>
      </div>
      {!props.collapsed && (
        <>
          {groups.own.length >= FIND_FROM && (
            <input
              className="side-find"
              type="search"
              aria-label={t('library.sidebar.findPlaylist')}
              placeholder={t('library.sidebar.findPlaylistPlaceholder')}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
          )}
          <ul className="side-list" ref={listRef}>
            {visible.map((p) => entry(p, p.collectionId != null ? '⇩' : '♫', true, p.collectionId != null ? t('library.sidebar.receivedPlaylist') : undefined))}
            {lineAt === 'end' && <li className="side-drop-line" aria-hidden="true" />}
            {naming && naming.id === null && (
              <li>
                <NameField
                  label={t('library.sidebar.newPlaylistName')}
                  placeholder={t('library.sidebar.newPlaylistPlaceholder')}
                  start=""
                  onDone={submitName}
                  onCancel={() => setNaming(null)}
                />
              </li>
            )}
          </ul>
          {groups.own.length === 0 && !naming && <p className="side-empty">{t('library.sidebar.noPlaylists')}</p>}
          {groups.own.length > 0 && visible.length === 0 && (
            <p className="side-empty">{t('library.sidebar.noPlaylistMatch', { query })}</p>
          )}
          {groups.archived.length > 0 && (
            <>
              <button type="button" className="side-more" aria-expanded={showArchived} onClick={() => setShowArchived((s) => !s)}>
                {t('library.sidebar.archivedPlaylists', { count: groups.archived.length })}
              </button>
              {showArchived && (
                <ul className="side-list" aria-label={t('library.sidebar.archivedPlaylistsGroup')}>
                  {groups.archived.map((p) => entry(p, '▣', false))}
                </ul>
              )}
            </>
          )}
        </>
      )}
    </section>
  );
  return (
    <>
      {error && <ErrorNotice message={error} className="side-error" />}
      {props.renderLibrary(<PlaylistLibraryEntries groups={groups} render={entry} quickTitle={t('library.sidebar.quickTitle')} />)}
      {own}
      {menu && <ContextMenu x={menu.x} y={menu.y} title={menuTitle(menu.p)} entries={menuEntries(menu.p)} onClose={() => setMenu(null)} />}
      {dialog?.kind === 'delete' && (
        <ConfirmDialog
          title={t('menu.deleteTitle', { name: dialog.p.name })}
          text={
            <>
              {t('menu.deleteText', { count: dialog.p.mapIds.length })}
              {dialog.p.active && (
                <>
                  <br />
                  {t('menu.deleteActive')}
                </>
              )}
            </>
          }
          confirm={t('common.delete')}
          danger
          busy={busy}
          onCancel={() => setDialog(null)}
          onConfirm={async () => {
            const p = dialog.p;
            await run(() => deletePlaylist(p.id));
            setDialog(null);
            if (props.shownPlaylist === p.id) props.onShow(null);
          }}
        />
      )}
      {dialog?.kind === 'removeCollection' && (
        <RemoveCollectionDialog
          collection={dialog.c}
          playlists={playlists.filter((p) => p.collectionId === dialog.c.id)}
          busy={busy}
          onCancel={() => setDialog(null)}
          onConfirm={async () => {
            const gone = playlists.filter((p) => p.collectionId === dialog.c.id).map((p) => p.id);
            let done = false;
            await run(async () => {
              await deleteCollection(dialog.c.id);
              done = true;
            });
            setDialog(null);
            if (done && props.shownPlaylist != null && gone.includes(props.shownPlaylist)) props.onShow(null);
          }}
        />
      )}
      {dialog?.kind === 'clearQuick' && (
        <ConfirmDialog
          title={t('quick.clearTitle')}
          text={`${t('quick.clearText', { count: dialog.p.mapIds.length })} ${t('quick.clearActive')}`}
          confirm={t('quick.clear')}
          busy={busy}
          onCancel={() => setDialog(null)}
          onConfirm={async () => {
            await run(() => clearQuickCollection());
            setDialog(null);
          }}
        />
      )}
      {dialog?.kind === 'saveQuick' && (
        <NameDialog
          title={t('quick.saveTitle')}
          label={t('quick.nameLabel')}
          hint={t('quick.saveText', { count: dialog.p.mapIds.length })}
          submit={t('quick.save')}
          busy={busy}
          error=""
          onClose={() => setDialog(null)}
          onSubmit={async (name) => {
            const id = await run(() => saveQuickAsPlaylist(name));
            setDialog(null);
            if (typeof id === 'number') props.onShow(id);
          }}
        />
      )}
    </>
  );
}

/** The favourites and quick collection entries; the caller places them in its library section. */
function PlaylistLibraryEntries({
  groups,
  render,
  quickTitle,
}: {
  groups: PlaylistGroups;
  render: (p: Playlist, icon: string, canLive: boolean, title?: string) => ReactNode;
  quickTitle: string;
}) {
  if (!groups.favorites && !groups.quick) return null;
  return (
    <ul className="side-list side-list-special">
      {groups.favorites && render(groups.favorites, '★', true)}
      {groups.quick && render(groups.quick, '⚡', true, quickTitle)}
    </ul>
  );
}

function NameField({
  label,
  placeholder,
  start,
  onDone,
  onCancel,
}: {
  label: string;
  placeholder?: string;
  start: string;
  onDone: (text: string) => void;
  onCancel: () => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  const finish = (submit: boolean) => {
    if (done.current) return;
    done.current = true;
    const v = ref.current?.value ?? '';
    if (submit && v.trim() !== '') onDone(v);
    else onCancel();
  };
  return (
    <input
      ref={ref}
      className="side-name-field"
      aria-label={label}
      placeholder={placeholder}
      maxLength={NAME_MAX}
      defaultValue={start}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          finish(true);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}

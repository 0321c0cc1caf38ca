// The library section of the sidebar (all maps, favourites and quick
// collection, needs naming, archive, trash) and, while the sidebar is
// hidden, the view and category drop-downs of the toolbar.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { activateEntry, isLive, liveMarkTitle, type Ask, type LiveState } from '../ingame/selectionLogic';
import { LiveMark } from '../ingame/SelectionNotices';
import { displayName, type PlaylistGroups } from '../playlists/playlistLogic';
import { categoryList, type LibraryCounts } from './mapView';
import type { ViewSettings } from './viewSettings';
import { ContextMenu } from './ContextMenu';
import { useState } from 'react';

export type ViewKind = 'playlist' | 'archive' | 'trash' | 'unnamed' | 'all';

export function viewKindOf(shown: Playlist | null, v: Pick<ViewSettings, 'status' | 'unnamedOnly'>): ViewKind {
  if (shown) return 'playlist';
  if (v.status === 'archived') return 'archive';
  if (v.status === 'trashed') return 'trash';
  if (v.unnamedOnly) return 'unnamed';
  return 'all';
}

export interface SideViewsProps {
  kind: ViewKind;
  counts: LibraryCounts;
  live: LiveState;
  busy: boolean;
  collapsed: boolean;
  onToggle: () => void;
  onChoose: (k: ViewKind) => void;
  onAsk: (ask: Ask) => void;
  /** Opens the export dialog with the whole library. */
  onShareLibrary: () => void;
  special: ReactNode;
}

export function SideViews({ kind, counts, live, busy, collapsed, onToggle, onChoose, onAsk, onShareLibrary, special }: SideViewsProps) {
  const { t } = useTranslation();
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const allLive = isLive(live, null);
  const row = (k: ViewKind, label: string, count: number, extra?: ReactNode, onMenu?: (x: number, y: number) => void) => (
    <li key={k}>
      <button
        type="button"
        className="side-entry"
        aria-current={kind === k ? 'true' : undefined}
        title={k === 'all' && allLive ? liveMarkTitle(t, live.emptyActive) : undefined}
        onClick={() => onChoose(k)}
        onContextMenu={
          onMenu
            ? (e) => {
                e.preventDefault();
                onMenu(e.clientX, e.clientY);
              }
            : undefined
        }
      >
        <span className="side-name">{label}</span>
        {extra}
        <span className="side-count">{count}</span>
      </button>
    </li>
  );
  const act = activateEntry(t, live, null, busy);
  return (
    <section className="side-section" aria-label="Library">
      <div className="side-head">
        <button type="button" className="side-head-toggle" aria-expanded={!collapsed} onClick={onToggle}>
          Library
        </button>
      </div>
      {!collapsed && (
        <>
          <ul className="side-list">
            {row('all', t('library.sidebar.allMaps'), counts.installed, allLive ? <LiveMark emptyActive={live.emptyActive} /> : null, (x, y) =>
              setMenu({ x, y }),
            )}
          </ul>
          {special}
          <ul className="side-list">
            {(counts.unnamed > 0 || kind === 'unnamed') && row('unnamed', t('library.sidebar.unnamed'), counts.unnamed)}
            {(counts.archived > 0 || kind === 'archive') && row('archive', t('library.sidebar.archive'), counts.archived)}
            {(counts.trashed > 0 || kind === 'trash') && row('trash', t('library.sidebar.trash'), counts.trashed)}
          </ul>
        </>
      )}
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          title={t('library.sidebar.allMaps')}
          onClose={() => setMenu(null)}
          entries={[
            {
              kind: 'item',
              label: `▶ ${act.label}`,
              disabled: act.disabled,
              onSelect: () => onAsk({ kind: 'playlist', playlist: null, mode: 'activate' }),
            },
            { kind: 'item', label: `⇪ ${t('collections.share.menu')}`, onSelect: onShareLibrary },
          ]}
        />
      )}
    </section>
  );
}

export interface HiddenSidebarToolsProps {
  kind: ViewKind;
  shown: Playlist | null;
  own: PlaylistGroups;
  selected: string[];
  categories: Category[];
  base: LocalMap[];
  onChoose: (k: ViewKind | { playlist: number }) => void;
  onCategories: (names: string[]) => void;
}

export function HiddenSidebarTools({ kind, shown, own, selected, categories, base, onChoose, onCategories }: HiddenSidebarToolsProps) {
  const { t } = useTranslation();
  const views: { value: string; label: string }[] = [
    { value: 'all', label: t('library.sidebar.allMaps') },
    ...[own.favorites, own.quick, ...own.own].filter((p): p is Playlist => !!p).map((p) => ({ value: `p:${p.id}`, label: displayName(t, p) })),
    { value: 'unnamed', label: t('library.sidebar.unnamed') },
    { value: 'archive', label: t('library.sidebar.archive') },
    { value: 'trash', label: t('library.sidebar.trash') },
  ];
  const current = shown ? `p:${shown.id}` : kind;
  const name = views.find((v) => v.value === current)?.label ?? '';
  const cats = categoryList(base, categories, selected, 'custom');
  return (
    <>
      <label className="lib-sort">
        <span className="sr-only">{t('library.toolbar.view', { name })}</span>
        <select
          aria-label={t('library.toolbar.view', { name })}
          value={current}
          onChange={(e) => {
            const v = e.target.value;
            onChoose(v.startsWith('p:') ? { playlist: Number(v.slice(2)) } : (v as ViewKind));
          }}
        >
          {views.map((v) => (
            <option key={v.value} value={v.value}>
              {t('library.toolbar.view', { name: v.label })}
            </option>
          ))}
        </select>
      </label>
      <label className="lib-sort">
        <select
          aria-label={t('library.toolbar.category')}
          value={selected.length === 1 ? selected[0] : selected.length === 0 ? '*' : '+'}
          onChange={(e) => onCategories(e.target.value === '*' ? [] : [e.target.value])}
        >
          <option value="*">{t('library.toolbar.category')}</option>
          {selected.length > 1 && <option value="+">{t('library.toolbar.category')} ({selected.length})</option>}
          {cats.map((c) => (
            <option key={c.name} value={c.name}>
              {c.name === '' ? t('library.noCategory') : c.name} ({c.count})
            </option>
          ))}
        </select>
        {selected.length > 0 && <span className="badge-count">{selected.length}</span>}
      </label>
    </>
  );
}

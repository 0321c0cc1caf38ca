// The banner above the grid: what the view is, its numbers and its actions.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { displayName } from '../playlists/playlistLogic';
import { ContextMenu, type MenuEntry } from './ContextMenu';
import type { LibraryCounts } from './mapView';
import type { ViewKind } from './SideViews';

export interface BannerProps {
  kind: ViewKind;
  shown: Playlist | null;
  maps: LocalMap[];
  categories: Category[];
  selectedCategories: string[];
  counts: LibraryCounts;
  shownCount: number;
  viewTotal: number;
  loading: boolean;
  onRefresh: () => void;
  onEmptyTrash: () => void;
  onOpenFolder: () => void;
  onCleanup: () => void;
  onFillInfos: () => void;
  /** Opens the export dialog with the playlist on view, else the whole library. */
  onShare: () => void;
}

/** The statistics part of the number line. */
export function viewStats(t: TFunction, kind: ViewKind, c: LibraryCounts): string {
  if (kind === 'archive') return t('library.banner.archiveStats', { count: c.archived });
  if (kind === 'trash') return t('library.banner.trashStats', { count: c.trashed });
  const parts =
    c.standby > 0
      ? [
          t('library.banner.inLibrary', { count: c.installed }),
          t('library.banner.inPubg', { count: c.pubg }),
          t('library.banner.parked', { count: c.standby }),
        ]
      : [t('library.banner.inUgc', { count: c.installed })];
  parts.push(t('library.banner.archived', { count: c.archived }));
  if (c.trashed > 0) parts.push(t('library.banner.inTrash', { count: c.trashed }));
  return parts.join(' · ');
}

export function numberLine(t: TFunction, kind: ViewKind, c: LibraryCounts, shown: number, total: number): string {
  const stats = viewStats(t, kind, c);
  const whole = (kind === 'all' || kind === 'archive' || kind === 'trash') && shown === total;
  return whole ? stats : `${t('library.mapCount', { count: shown })} · ${stats}`;
}

/** Some installed or archived map that is no variant lacks a source link or both texts. */
export function infosMissing(maps: LocalMap[]): boolean {
  return maps.some(
    (m) =>
      (m.status === 'installed' || m.status === 'archived') &&
      m.variantOf == null &&
      !m.variantLabel &&
      (!m.sourceUrl || (!m.summary && !m.description)),
  );
}

export function Banner(p: BannerProps) {
  const { t } = useTranslation();
  const [tools, setTools] = useState<{ x: number; y: number } | null>(null);
  const cats = p.selectedCategories;
  let kicker = t('library.sidebar.allMaps');
  let title = 'Library';
  let accent: string | undefined;
  if (p.kind === 'playlist' && p.shown) {
    const theme = p.categories.find((c) => c.id === p.shown!.themeCategoryId);
    kicker = theme ? t('library.banner.playlistTheme', { theme: theme.name }) : 'Playlist';
    title = displayName(t, p.shown);
    accent = theme?.color;
  } else if (p.kind === 'unnamed' || p.kind === 'archive' || p.kind === 'trash') {
    kicker = 'Library';
    title = t(`library.sidebar.${p.kind}`);
  } else if (cats.length === 1) {
    const c = p.categories.find((x) => x.name.trim().toLowerCase() === cats[0].trim().toLowerCase());
    kicker = t('library.banner.category');
    title = cats[0] === '' ? t('library.noCategory') : cats[0];
    accent = c?.color;
  } else if (cats.length === 2 || cats.length === 3) {
    kicker = t('library.banner.categories');
    title = cats.map((c) => (c === '' ? t('library.noCategory') : c)).join(' · ');
  }
  const toolEntries: MenuEntry[] = [
    { kind: 'item', label: t('library.banner.openFolder'), title: t('library.banner.openFolderTitle'), onSelect: p.onOpenFolder },
    { kind: 'item', label: t('library.banner.tidy'), title: t('library.banner.tidyTitle'), onSelect: p.onCleanup },
    { kind: 'item', label: `⇪ ${t('collections.share.button')}`, title: t('collections.share.menu'), onSelect: p.onShare },
    ...(infosMissing(p.maps) ? [{ kind: 'item', label: t('library.banner.fillInfos'), onSelect: p.onFillInfos } as MenuEntry] : []),
  ];
  return (
    <header className="lib-banner" style={accent ? ({ '--banner-accent': accent } as React.CSSProperties) : undefined}>
      <div className="lib-banner-text">
        <p className="lib-kicker">{kicker}</p>
        <h1 className="lib-title">{title}</h1>
        <p className="lib-numbers">{numberLine(t, p.kind, p.counts, p.shownCount, p.viewTotal)}</p>
      </div>
      <div className="lib-banner-actions">
        {p.kind === 'trash' && (
          <button type="button" className="btn btn-danger" disabled={p.counts.trashed === 0} onClick={p.onEmptyTrash}>
            {t('library.trash.empty')}
          </button>
        )}
        {p.kind !== 'trash' && p.kind !== 'archive' && (
          <button
            type="button"
            className="btn"
            aria-haspopup="menu"
            onClick={(e) => {
              const r = e.currentTarget.getBoundingClientRect();
              setTools({ x: r.left, y: r.bottom + 4 });
            }}
          >
            {t('library.banner.tools')}
          </button>
        )}
        <button type="button" className="btn" disabled={p.loading} onClick={p.onRefresh}>
          {p.loading ? t('library.banner.checking') : t('library.banner.refresh')}
        </button>
      </div>
      {tools && <ContextMenu x={tools.x} y={tools.y} title={t('library.banner.tools')} entries={toolEntries} onClose={() => setTools(null)} />}
    </header>
  );
}

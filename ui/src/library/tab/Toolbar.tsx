// The toolbar over the grid: sidebar button, search with matching tags,
// filters, sort order (or the playlist's order) and the tile size.
import { useMemo, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalMap } from '../../api/commands';
import { filterCounts, matchingTags } from './mapView';
import { TILE_MAX, TILE_MIN, type PlacementFilter, type SortKey, type VariantFilter } from './viewSettings';

export interface ToolbarProps {
  searchRef: RefObject<HTMLInputElement | null>;
  search: string;
  onSearch: (s: string) => void;
  base: LocalMap[];
  variants: VariantFilter;
  placement: PlacementFilter;
  onVariants: (v: VariantFilter) => void;
  onPlacement: (v: PlacementFilter) => void;
  onAddTag: (tag: string) => void;
  sort: SortKey;
  onSort: (s: SortKey) => void;
  playlistOrder: null | { hint: string; title?: string };
  tileSize: number;
  onTileSize: (n: number) => void;
  sidebarOpen: boolean;
  onSidebar: () => void;
  /** The view and category drop-downs while the sidebar is hidden. */
  hiddenSidebarTools: ReactNode;
  activate: ReactNode;
}

const SORTS: SortKey[] = ['name', 'added', 'rating', 'creator', 'category'];

export function Toolbar(p: ToolbarProps) {
  const { t } = useTranslation();
  const [mark, setMark] = useState(0);
  const [filterOpen, setFilterOpen] = useState(false);
  const q = p.search.trim();
  const tagQuery = q.startsWith('#') ? q.slice(1) : null;
  const tags = useMemo(() => (tagQuery !== null ? matchingTags(p.base, tagQuery).slice(0, 12) : []), [p.base, tagQuery]);
  const counts = useMemo(() => filterCounts(p.base), [p.base]);
  const showVariants = counts.variants > 0 || p.variants !== 'all';
  const showPlacement = counts.standby > 0 || p.placement !== 'all';
  const active = (p.variants !== 'all' ? 1 : 0) + (p.placement !== 'all' ? 1 : 0);

  const takeTag = (tag: string) => {
    p.onAddTag(tag);
    p.onSearch('');
    setMark(0);
  };

  return (
    <div className="lib-toolbar">
      <button
        type="button"
        className="icon-btn"
        aria-pressed={p.sidebarOpen}
        title={p.sidebarOpen ? t('library.toolbar.hideSidebar') : t('library.toolbar.showSidebar')}
        aria-label={p.sidebarOpen ? t('library.toolbar.hideSidebar') : t('library.toolbar.showSidebar')}
        onClick={p.onSidebar}
      >
        ☰
      </button>
      {!p.sidebarOpen && p.hiddenSidebarTools}
      <div className="lib-search">
        <input
          ref={p.searchRef}
          type="search"
          aria-label={t('library.toolbar.searchLabel')}
          placeholder={t('library.toolbar.search')}
          value={p.search}
          onChange={(e) => {
            p.onSearch(e.target.value);
            setMark(0);
          }}
          onKeyDown={(e) => {
            if (e.key === 'Escape') {
              if (p.search !== '') e.stopPropagation();
              p.onSearch('');
            } else if (tags.length > 0 && e.key === 'ArrowDown') {
              e.preventDefault();
              setMark((m) => Math.min(tags.length - 1, m + 1));
            } else if (tags.length > 0 && e.key === 'ArrowUp') {
              e.preventDefault();
              setMark((m) => Math.max(0, m - 1));
            } else if (tags.length > 0 && e.key === 'Enter') {
              e.preventDefault();
              takeTag(tags[Math.min(mark, tags.length - 1)].tag);
            }
          }}
        />
        {tags.length > 0 && (
          <div className="tag-suggest" role="listbox" aria-label={t('library.toolbar.matchingTags')}>
            <div className="tag-suggest-head">{t('library.toolbar.matchingTags')}</div>
            {tags.map((tc, i) => (
              <button
                key={tc.tag}
                type="button"
                role="option"
                aria-selected={i === mark}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => takeTag(tc.tag)}
              >
                <span>#{tc.tag}</span>
                <span className="dim">{t('library.mapCount', { count: tc.count })}</span>
              </button>
            ))}
            <div className="tag-suggest-foot">{t('library.toolbar.tagHint')}</div>
          </div>
        )}
      </div>
      <div className="lib-dropdown">
        <button type="button" className="btn" aria-expanded={filterOpen} onClick={() => setFilterOpen((o) => !o)}>
          {active > 0 ? t('library.filter.labelActive', { count: active }) : t('library.filter.label')}
          {active > 0 && <span className="badge-count">{active}</span>}
        </button>
        {filterOpen && (
          <div className="lib-dropdown-panel" role="group" aria-label={t('library.filter.label')} onMouseLeave={() => setFilterOpen(false)}>
            {showVariants && (
              <fieldset>
                <legend>{t('library.filter.variants')}</legend>
                <FilterChoice on={p.variants === 'only'} label={t('library.filter.onlyVariants')} count={counts.variants} onClick={() => p.onVariants(p.variants === 'only' ? 'all' : 'only')} />
                <FilterChoice on={p.variants === 'hide'} label={t('library.filter.hideVariants')} onClick={() => p.onVariants(p.variants === 'hide' ? 'all' : 'hide')} />
              </fieldset>
            )}
            {showPlacement && (
              <fieldset>
                <legend>{t('library.filter.location')}</legend>
                <FilterChoice on={p.placement === 'pubg'} label="In PUBG" count={counts.pubg} onClick={() => p.onPlacement(p.placement === 'pubg' ? 'all' : 'pubg')} />
                <FilterChoice on={p.placement === 'standby'} label={t('library.filter.parked')} count={counts.standby} onClick={() => p.onPlacement(p.placement === 'standby' ? 'all' : 'standby')} />
              </fieldset>
            )}
            {!showVariants && !showPlacement && <p className="dim">{t('library.filter.none')}</p>}
          </div>
        )}
      </div>
      {p.playlistOrder ? (
        <span className="lib-order" title={p.playlistOrder.title ?? t('library.toolbar.playlistOrderTitle')}>
          {t('library.toolbar.playlistOrder')} <span className="dim">{p.playlistOrder.hint}</span>
        </span>
      ) : (
        <label className="lib-sort">
          <span className="lib-sort-label" aria-hidden="true">
            {t('library.sort.label')}
          </span>
          <select aria-label={t('library.sort.label')} value={p.sort} onChange={(e) => p.onSort(e.target.value as SortKey)}>
            {SORTS.map((s) => (
              <option key={s} value={s}>
                {t(`library.sort.${s}`)}
              </option>
            ))}
          </select>
        </label>
      )}
      {p.activate}
      <label className="lib-tile" title={t('library.toolbar.tileSize')}>
        <span className="sr-only">{t('library.toolbar.tileSize')}</span>
        <input
          type="range"
          min={TILE_MIN}
          max={TILE_MAX}
          step={20}
          value={p.tileSize}
          aria-label={t('library.toolbar.tileSize')}
          onChange={(e) => p.onTileSize(Number(e.target.value))}
        />
      </label>
    </div>
  );
}

function FilterChoice({ on, label, count, onClick }: { on: boolean; label: string; count?: number; onClick: () => void }) {
  return (
    <button type="button" role="menuitemcheckbox" aria-checked={on} className="filter-choice" onClick={onClick}>
      <span className="ctx-tick">{on ? '✓' : ''}</span>
      {label}
      {count !== undefined && <span className="dim"> {count}</span>}
    </button>
  );
}

// The tab's sidebar: the in-game notices, the playlists with the library's
// own views among them, and the categories.
import { useTranslation } from 'react-i18next';
import type { CollectionSelection } from '../../api/collectionCommands';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import type { Ask } from '../ingame/selectionLogic';
import { SelectionNotices } from '../ingame/SelectionNotices';
import type { InGameSelection } from '../ingame/useInGameSelection';
import { PlaylistSidebar } from '../playlists/PlaylistSidebar';
import { CategorySection } from './CategorySection';
import type { LibraryCounts } from './mapView';
import { SideViews } from './SideViews';
import type { TabView } from './useTabView';

export interface TabSidebarProps {
  tabView: TabView;
  maps: LocalMap[];
  /** The maps of the chosen status that the search leaves. */
  base: LocalMap[];
  categories: Category[];
  playlists: Playlist[];
  counts: LibraryCounts;
  ingame: InGameSelection;
  reload: () => void;
  onManageCategories: () => void;
  onCategoriesReordered: () => void;
  onError: (message: string) => void;
  onShare: (selection: CollectionSelection) => void;
}

export function TabSidebar({ tabView, maps, base, categories, playlists, counts, ingame, reload, onManageCategories, onCategoriesReordered, onError, onShare }: TabSidebarProps) {
  const { t } = useTranslation();
  const { view, patch, kind, shownId, chooseView, toggleSection } = tabView;
  const { live } = ingame;
  const askSelection = (ask: Ask) => ingame.open(ask);
  return (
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
        onShare={(id) => onShare({ kind: 'playlists', ids: [id] })}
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
            onShareLibrary={() => onShare({ kind: 'library' })}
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
        onManage={onManageCategories}
        onReordered={onCategoriesReordered}
        onError={onError}
      />
    </aside>
  );
}

// A card's context menu wired to the tab: its entries act on the targets
// through the map actions or open one of the tab's dialogs.
import { useTranslation } from 'react-i18next';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { ContextMenu } from './ContextMenu';
import { mapMenuEntries } from './mapMenu';
import { cardTitle } from './mapView';
import type { TabDialog } from './TabDialogs';
import type { MapActions } from './useMapActions';

/** Where the menu opened and on which maps. */
export interface MenuAt {
  x: number;
  y: number;
  targets: LocalMap[];
}

export interface MapMenuProps {
  menu: MenuAt;
  playlists: Playlist[];
  categories: Category[];
  shown: Playlist | null;
  hasQuick: boolean;
  inQuick: Set<number>;
  actions: MapActions;
  onOpenMap: (m: LocalMap, mode: 'view' | 'edit') => void;
  onDialog: (d: TabDialog) => void;
  onClose: () => void;
}

export function MapMenu({ menu, playlists, categories, shown, hasQuick, inQuick, actions: a, onOpenMap, onDialog, onClose }: MapMenuProps) {
  const { t } = useTranslation();
  const { targets } = menu;
  const entries = mapMenuEntries(
    t,
    { targets, playlists, categories, shownPlaylist: shown, hasQuick, inQuick },
    {
      view: (m) => onOpenMap(m, 'view'),
      edit: (m) => onOpenMap(m, 'edit'),
      restore: (list) => void a.restore(list),
      deleteForGood: (m) => onDialog({ kind: 'deleteOne', map: m }),
      togglePlaylist: (p, on) => void a.togglePlaylist(targets, p, on),
      newPlaylist: () => onDialog({ kind: 'newPlaylist', targets }),
      removeFrom: (p) => void a.removeFrom(targets, p),
      favorite: () => void a.favorite(targets, 'menu'),
      quick: () => void a.quick(targets, false),
      setCategory: (choice) => void a.setCategory(targets, choice),
      addTag: () => onDialog({ kind: 'addTag', targets }),
      removeTag: (tag) => void a.removeTag(targets, tag),
      rate: (rating) => void a.rate(targets, rating, 'menu'),
      archive: (list) => void a.archive(list),
      unarchive: (list) => void a.unarchive(list),
      trash: (list) => void a.trash(list, 'menu'),
      openSource: a.openSource,
      reveal: a.reveal,
      versionLink: (m) => onDialog({ kind: 'version', map: m }),
      variantLink: (m) => onDialog({ kind: 'variant', map: m }),
      bulkRename: (list) => onDialog({ kind: 'bulk', ids: list.map((m) => m.id) }),
    },
  );
  return (
    <ContextMenu
      x={menu.x}
      y={menu.y}
      title={targets.length === 1 ? cardTitle(targets[0]) : t('library.menu.selected', { count: targets.length })}
      entries={entries}
      onClose={onClose}
    />
  );
}

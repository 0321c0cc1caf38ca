// The map's fact sheet as the tab opens it: always on the latest loaded
// record of the map, leading on to the edit dialog, to another map, to a
// playlist or to a tag filter.
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { MapFactSheet, type EditField } from '../../factsheet/MapFactSheet';

export interface FactSheetHostProps {
  map: LocalMap;
  maps: LocalMap[];
  byId: ReadonlyMap<number, LocalMap>;
  categories: Category[];
  playlists: Playlist[];
  onViewMap: (m: LocalMap) => void;
  onEdit: (m: LocalMap, focus?: EditField) => void;
  onClose: () => void;
  onChanged: () => void;
  /** The sheet closes, then the tab shows the playlist. */
  onShowPlaylist: (id: number) => void;
  /** The sheet closes, then the tab filters by the tag. */
  onShowTag: (tag: string) => void;
}

export function FactSheetHost({ map, maps, byId, categories, playlists, onViewMap, onEdit, onClose, onChanged, onShowPlaylist, onShowTag }: FactSheetHostProps) {
  const latest = byId.get(map.id) ?? map;
  return (
    <MapFactSheet
      map={latest}
      categories={categories}
      playlists={playlists}
      allMaps={maps}
      onOpenMap={(id) => {
        const m = byId.get(id);
        if (m) onViewMap(m);
      }}
      onClose={onClose}
      onEdit={(focus) => onEdit(latest, focus)}
      onChanged={onChanged}
      onOpenPlaylist={onShowPlaylist}
      onTag={onShowTag}
    />
  );
}

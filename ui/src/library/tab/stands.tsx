// The map dialogs that the library tab opens, bound to the tab's props: the
// edit dialog, the bulk rename, the version and variant links and the
// categories manager. The fact sheet (mode "view") still draws nothing.
import type { LocalMap, Playlist } from '../../api/commands';
import { EditDialog } from '../dialogs/EditDialog';
import { MergeDialog, type MergeNote } from '../dialogs/MergeDialog';
import { VariantLinkDialog as VariantLink } from '../dialogs/VariantLinkDialog';

export type MapDialogMode = 'view' | 'edit';

export interface MapDialogProps {
  map: LocalMap;
  mode: MapDialogMode;
  onClose: () => void;
  onChanged: () => void;
  maps?: LocalMap[];
  playlists?: Playlist[];
}
/** The edit dialog; the fact sheet (mode "view") is still to come. */
export function MapDialog({ map, mode, onClose, onChanged, maps = [], playlists = [] }: MapDialogProps) {
  if (mode !== 'edit') return null;
  return <EditDialog map={map} maps={maps} playlists={playlists} onClose={onClose} onChanged={onChanged} />;
}

export { BulkRenameDialog } from '../dialogs/BulkRenameDialog';

export interface LinkDialogProps {
  map: LocalMap;
  onClose: () => void;
  onChanged: () => void;
  maps?: LocalMap[];
  /** After a version link merged two maps: the note that offers the undo. */
  onMerged?: (note: MergeNote) => void;
}
export function VersionLinkDialog({ map, maps = [], onClose, onChanged, onMerged }: LinkDialogProps) {
  return (
    <MergeDialog
      map={map}
      maps={maps}
      onClose={onClose}
      onMerged={(note) => {
        onMerged?.(note);
        onClose();
        onChanged();
      }}
    />
  );
}
export function VariantLinkDialog({ map, maps = [], onClose, onChanged }: LinkDialogProps) {
  return <VariantLink map={map} maps={maps} onClose={onClose} onChanged={onChanged} />;
}

export { CategoriesManager } from '../dialogs/CategoriesManager';

// Places for the map dialogs that the library tab opens (the fact sheet, the
// edit dialog, the bulk rename, the variant link and the
// categories manager). Until they exist these stand-ins draw nothing and
// never call back; each is replaced by the real dialog with the same props.
import type { LocalMap } from '../../api/commands';

export type MapDialogMode = 'view' | 'edit';

export interface MapDialogProps {
  map: LocalMap;
  mode: MapDialogMode;
  onClose: () => void;
  onChanged: () => void;
}
export function MapDialog(_props: MapDialogProps) {
  return null;
}

export function BulkRenameDialog(_props: { ids: number[]; onClose: () => void; onChanged: () => void }) {
  return null;
}

export interface LinkDialogProps {
  map: LocalMap;
  onClose: () => void;
  onChanged: () => void;
}
export function VariantLinkDialog(_props: LinkDialogProps) {
  return null;
}

export function CategoriesManager(_props: { onClose: () => void; onChanged: () => void }) {
  return null;
}

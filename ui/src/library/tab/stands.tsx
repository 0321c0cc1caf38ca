// The map dialogs that the library tab opens, bound to the tab's props: the
// edit dialog (with the field the fact sheet asked to focus), the bulk
// rename, the version and variant links and the categories manager.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalMap, Playlist } from '../../api/commands';
import type { EditField } from '../../factsheet/MapFactSheet';
import { EditDialog } from '../dialogs/EditDialog';
import { MergeDialog, type MergeNote } from '../dialogs/MergeDialog';
import { VariantLinkDialog as VariantLink } from '../dialogs/VariantLinkDialog';

export type MapDialogMode = 'view' | 'edit';

// The label text of each field in the edit dialog; the field is found by it.
const FIELD_LABELS: Record<EditField, string> = {
  displayName: 'detail.name',
  creator: 'detail.creator',
  summary: 'detail.sourceSummary',
  description: 'detail.sourceDescription',
  notes: 'detail.notes',
  version: 'detail.version',
  category: 'detail.category',
  rating: 'detail.rating',
  sourceUrl: 'detail.sourceUrl',
  tags: 'detail.tags',
};

/** Focuses the control of the field whose label reads `label` in the edit sheet. */
function focusField(label: string) {
  const fields = document.querySelectorAll<HTMLElement>('.edit-sheet .field');
  const field = [...fields].find((f) => f.querySelector(':scope > span')?.textContent === label);
  if (!field) return;
  const target =
    field instanceof HTMLLabelElement && field.htmlFor
      ? document.getElementById(field.htmlFor)
      : field.querySelector<HTMLElement>('input, textarea, select, button');
  (target as HTMLElement | null)?.focus();
}

export interface MapDialogProps {
  map: LocalMap;
  mode: MapDialogMode;
  onClose: () => void;
  onChanged: () => void;
  maps?: LocalMap[];
  playlists?: Playlist[];
  /** The field that gets the focus when the dialog opens. */
  focus?: EditField;
}
/** The edit dialog; the fact sheet (mode "view") is hosted by the tab itself. */
export function MapDialog({ map, mode, onClose, onChanged, maps = [], playlists = [], focus }: MapDialogProps) {
  const { t } = useTranslation();
  useEffect(() => {
    if (mode === 'edit' && focus) focusField(t(FIELD_LABELS[focus]));
  }, [mode, focus, t]);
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

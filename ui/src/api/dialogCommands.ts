// Wrappers of the commands that the map dialogs and the settings dialog call:
// editing one map, its versions and file names, merging two maps, the
// categories, the naming options and the trash purge.
import type { CategoryChoice, LocalMap } from './commands';
import { callCommand } from './commandMap';

/** The map record with the fields only the dialogs read. */
export interface MapRecord extends LocalMap {
  categorySource: string;
  detectedCategory: string | null;
  notes: string | null;
  fileHash: string | null;
  fileSize: number | null;
  originalFilename: string | null;
  variantBaseLabel: string | null;
  updatedAt: string;
  downloadHost: string | null;
}

export interface MapMetadataUpdate {
  displayName: string | null;
  creator: string | null;
  version: string | null;
  notes: string | null;
  sourceUrl: string | null;
  summary: string | null;
  description: string | null;
  rating: number | null;
  tags: string[];
  category?: CategoryChoice;
}

export interface RenameProposal {
  currentFilename: string;
  proposedFilename: string;
  changes: boolean;
  conflict: string | null;
}

export type LabelSource = 'filename' | 'file_date' | 'added' | 'manual' | string;

export interface MapVersion {
  id: number;
  mapId: number;
  fileHash: string;
  fileSize: number | null;
  fileMtime: number | null;
  versionLabel: string;
  labelSource: LabelSource;
  originalFilename: string | null;
  storedFilename: string | null;
  isCurrent: boolean;
  addedAt: string;
}

export type RenameSource = 'smart_rename' | 'external' | 'version' | 'restore' | string;

export interface HistoryEntry {
  id: number;
  oldFilename: string;
  newFilename: string;
  source: RenameSource;
  changedAt: string;
  withoutNumber: boolean;
}

export type LostField = 'notes' | 'summary' | 'description' | 'sourceUrl' | 'rating';

export interface MergePreview {
  keepId: number;
  keepName: string;
  keepLabel: string | null;
  keepInPubg: boolean;
  goneId: number;
  goneName: string;
  goneLabel: string | null;
  lost: LostField[];
  lostSwapped: LostField[];
}

export interface NamingOptions {
  category: boolean;
  version: boolean;
  creator: boolean;
}

export const getLocalMap = (id: number) => callCommand('get_local_map', { id });
export const updateMapMetadata = (id: number, update: MapMetadataUpdate) =>
  callCommand('update_map_metadata', { id, update });
export const previewMapName = (id: number, update: MapMetadataUpdate) =>
  callCommand('preview_map_name', { id, update });
export const previewRenameMap = (id: number) => callCommand('preview_rename_map', { id });
export const applyRenameMap = (id: number) => callCommand('apply_rename_map', { id });
export const listFilenameHistory = (mapId: number) =>
  callCommand('list_filename_history', { mapId });
export const restoreFilename = (mapId: number, filename: string) =>
  callCommand('restore_filename', { mapId, filename });

export const listMapVersions = (mapId: number) => callCommand('list_map_versions', { mapId });
export const activateMapVersion = (versionId: number) => callCommand('activate_map_version', { versionId });
export const deleteMapVersion = (versionId: number) => callCommand('delete_map_version', { versionId });

export const previewVersionMerge = (a: number, b: number) =>
  callCommand('preview_version_merge', { a, b });
export const mergeAsVersion = (keepId: number, goneId: number) =>
  callCommand('merge_as_version', { keepId, goneId });
/** Null when undone; a text when it could not be undone (whole or in part). */
export const undoVersionMerge = (goneId: number) => callCommand('undo_version_merge', { goneId });

export const createCategory = (name: string, keywords: string[]) =>
  callCommand('create_category', { name, keywords });
export const updateCategory = (id: number, name: string, keywords: string[]) =>
  callCommand('update_category', { id, name, keywords });
export const setCategoryStyle = (id: number, color: string, icon: string) =>
  callCommand('set_category_style', { id, color, icon });
export const deleteCategory = (id: number) => callCommand('delete_category', { id });
export const restoreDefaultCategories = () => callCommand('restore_default_categories');

export const getNamingOptions = () => callCommand('get_naming_options');
export const setNamingOptions = (options: NamingOptions) => callCommand('set_naming_options', { options });
export const getTrashAutoPurge = () => callCommand('get_trash_auto_purge');
export const setTrashAutoPurge = (on: boolean) => callCommand('set_trash_auto_purge', { on });

export interface BulkRenameRow {
  id: number;
  currentFilename: string;
  proposedFilename: string;
  changes: boolean;
  problem: string | null;
}
/** One map's outcome of a rename batch or of a tidy-up step (names, categories). */
export interface ItemResult {
  id: number;
  ok: boolean;
  filename: string;
  error: string | null;
}
export const previewRenameMany = (ids: number[]) => callCommand('preview_rename_many', { ids });
export const renameMany = (ids: number[]) => callCommand('rename_many', { ids });

export interface VariantUpdate {
  label: string;
  fix: boolean;
  of: number | null;
}
/** Answers the file name the map carries afterwards. */
export const setMapVariant = (id: number, variant: VariantUpdate) =>
  callCommand('set_map_variant', { id, variant });
export const clearMapVariant = (id: number) => callCommand('clear_map_variant', { id });
export const confirmVariantCurrent = (id: number) => callCommand('confirm_variant_current', { id });
export const dismissVariantHint = (id: number) => callCommand('dismiss_variant_hint', { id });

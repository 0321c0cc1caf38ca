// Wrappers of the backup commands: what a backup would hold, writing one,
// reading one's header, and restoring it (the interface's own state rides
// along as the JSON text `ui`).
import { callCommand } from './commandMap';

export interface BackupInfo {
  format: string;
  formatVersion: number;
  createdAt: string;
  appVersion: string;
  schemaVersion: number;
  maps: number;
  playlists: number;
  images: number;
  mapFiles: number;
  mapBytes: number;
}
export interface BackupPreview {
  mapFiles: number;
  mapBytes: number;
  trashFiles: number;
  versionFiles: number;
  mapsTooBig: boolean;
}
export interface RestoreResult {
  info: BackupInfo;
  images: number;
  mapsPlaced: number;
  mapsPresent: number;
  mapsRenamed: string[];
  asideName: string;
}

export const backupPreview = () => callCommand('backup_preview');
export const backupFileName = () => callCommand('backup_file_name');
export const createBackup = (dest: string, includeMaps: boolean, ui: string | null) =>
  callCommand('create_backup', { dest, includeMaps, ui });
export const inspectBackup = (path: string) => callCommand('inspect_backup', { path });
export const restoreBackup = (path: string, ui: string | null) => callCommand('restore_backup', { path, ui });

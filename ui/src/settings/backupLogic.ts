// The backup section's words and decisions, without React: what a backup
// would hold, what one held, what was saved where, and whether the map
// files go along.
import type { TFunction } from 'i18next';
import type { BackupInfo, BackupPreview } from '../api/backupCommands';
import { formatSize, formatTimestamp } from '../common/format';

/** "10 maps (7 in your library, 3 in the trash) + 2 older versions · 1.5 KB": what the map files of a backup would be. */
export function previewText(p: BackupPreview, t: TFunction, lang?: string): string {
  const count = p.mapFiles - p.versionFiles;
  let text =
    p.trashFiles > 0
      ? t('settings.backup.mapsCountTrash', { count, library: count - p.trashFiles, trash: p.trashFiles })
      : t('settings.backup.mapsCount', { count });
  if (p.versionFiles > 0) text += ` ${t('settings.backup.plusVersions', { count: p.versionFiles })}`;
  return `${text} · ${formatSize(p.mapBytes, lang)}`;
}

/** The map files go along only when the box is ticked and the preview does not call them too big. */
export function sendsMaps(includeMaps: boolean, preview: BackupPreview | null): boolean {
  return includeMaps && !preview?.mapsTooBig;
}

/** The chosen file's name: the last part after "/" or "\", the whole path when that part is empty. */
export function savedName(path: string): string {
  const last = path.split(/[/\\]/).pop() ?? '';
  return last === '' ? path : last;
}

/** What a written backup holds, and where it went. */
export function savedNotice(info: BackupInfo, path: string, t: TFunction): string {
  return t('settings.backup.saved', {
    maps: t('settings.backup.savedMaps', { count: info.maps }),
    images: t('settings.backup.savedImages', { count: info.images }),
    files: info.mapFiles > 0 ? t('settings.backup.savedFiles', { count: info.mapFiles }) : '',
    name: savedName(path),
  });
}

/** The question before a restore, with the backup's date. */
export function confirmTitle(info: BackupInfo, t: TFunction, lang?: string): string {
  return t('settings.backup.confirmTitle', {
    date: formatTimestamp(info.createdAt, lang),
  });
}

/** What the chosen backup holds: maps, playlists, images and, when it has any, map files. */
export function confirmContent(info: BackupInfo, t: TFunction): string {
  return t('settings.backup.confirmContent', {
    maps: t('settings.backup.savedMaps', { count: info.maps }),
    playlists: t('settings.backup.playlists', { count: info.playlists }),
    images: t('settings.backup.savedImages', { count: info.images }),
    files: info.mapFiles > 0 ? t('settings.backup.files', { count: info.mapFiles }) : '',
  });
}

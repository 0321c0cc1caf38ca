// Thin wrappers, one per command: positional arguments in, the argument
// object with the core's camelCase keys out, the promise back unchanged.
// Callers handle rejections themselves (as a rule: ErrorNotice).
// Each screen's subsystem adds its own wrappers here (see commandMap.ts for
// how); the map dialogs' sit in dialogCommands.ts, the backup's in
// backupCommands.ts.
import type { SenderField, SenderInfo } from './collectionCommands';
import { callCommand } from './commandMap';

export type StartupProblemKind = 'failed' | 'tooNew' | 'moveFailed';

export interface StartupProblem {
  kind: StartupProblemKind | string;
  dbPath: string;
  detail: string;
}

export interface UgcStatus {
  path: string;
  exists: boolean;
  mapCount: number;
}

export interface Playlist {
  id: number;
  name: string;
  position: number;
  active: boolean;
  isFavorites: boolean;
  isQuick: boolean;
  mapIds: number[];
  themeCategoryId: number | null;
  collectionId: number | null;
  archived: boolean;
}

export type PubgSelection =
  | { kind: 'all' }
  | { kind: 'playlist'; id: number }
  | { kind: 'categories'; names: string[] };

export interface SkippedMap {
  id: number;
  filename: string;
  reason: string;
}

/** What a selection command did: maps moved, and maps it could not place. */
export interface AlignOutcome {
  moved: number;
  skipped: SkippedMap[];
}

/** What a selection would do to the UGC folder, computed without changing anything. */
export interface PlacementPreview {
  inPubg: number;
  toPubg: number;
  toStandby: number;
  renumbered: number;
  changes: number;
  missing: string[];
  archivedMembers: string[];
  emptyPubg: boolean;
  parked: number;
  numbered: string[];
  ahead: number;
}

/** "own": a picture the user made; "external": any other. */
export type ScreenshotOrigin = 'own' | 'external';
/** How a picture fills a 16:9 area; null leaves it to the automatic rule. */
export type ScreenshotFit = 'fill' | 'whole';

/** One picture of a map, in list order; the first is the title picture. */
export interface Screenshot {
  id: number;
  mapId: number;
  path: string;
  isPrimary: boolean;
  origin: ScreenshotOrigin;
  addedAt: string;
  fit: ScreenshotFit | null;
}

/** One Steam screenshot of a listing, newest first; `id` stands for its file. */
export interface SteamShotEntry {
  id: string;
  name: string;
  /** Local date and time, "YYYY-MM-DDTHH:MM:SS", no time zone. */
  takenAt: string;
  /** The map has a picture with exactly these bytes. */
  alreadyAdded: boolean;
}

export interface SteamListing {
  source: 'chosen' | 'auto';
  /** A folder to search was found. */
  found: boolean;
  /** More than 5,000 pictures: only the newest 5,000 are listed. */
  truncated: boolean;
  shots: SteamShotEntry[];
}

export interface SteamImportResult {
  added: number;
  /** One line per id that gave no picture. */
  failed: string[];
}

export interface GalleryResult {
  added: number;
  failed: number;
}

/** A map whose name fields or file name the cleanup would change. */
export interface CleanupNameRow {
  mapId: number;
  currentFilename: string;
  displayName: string;
  version: string | null;
  creator: string | null;
  category: string | null;
  proposedFilename: string;
  sure: boolean;
  checked: boolean;
  reason: string | null;
  storedName: string | null;
  storedVersion: string | null;
  storedCreator: string | null;
}

/** A map without a category, with the category it probably belongs to. */
export interface CleanupCategoryRow {
  mapId: number;
  name: string;
  suggested: string | null;
  similarTo: string | null;
  nameContains: string | null;
  preselected: string | null;
}

/** Two maps that belong together: the one to keep and the other one. */
export interface CleanupGroupRow {
  kind: 'version' | 'fix' | 'variant' | 'duplicate';
  keepId: number;
  keepName: string;
  keepFilename: string;
  keepLabel: string | null;
  otherId: number;
  otherName: string;
  otherFilename: string;
  otherLabel: string | null;
  variantLabel: string | null;
  archiveOriginal: boolean;
}

export interface CleanupAnalysis {
  mapCount: number;
  names: CleanupNameRow[];
  categories: CleanupCategoryRow[];
  groups: CleanupGroupRow[];
  firstPlaylist: boolean;
}

// Application core
export const getStartupProblem = () => callCommand('get_startup_problem');
export const getSetupDone = () => callCommand('get_setup_done');
export const setSetupDone = (done: boolean) => callCommand('set_setup_done', { done });
export const getWhatsNewSeen = () => callCommand('get_whats_new_seen');
export const setWhatsNewSeen = (version: string) => callCommand('set_whats_new_seen', { version });
export const getFillInfosNotFound = () => callCommand('get_fill_infos_not_found');
export const setFillInfosNotFound = (mapId: number, on: boolean) =>
  callCommand('set_fill_infos_not_found', { mapId, on });
export const galleryAvailable = () => callCommand('gallery_available');
// The core's language for its error texts; the restored interface state once after a restore; a restart.
export const setLanguage = (language: 'de' | 'en') => callCommand('set_language', { language });
export const takeRestoredUi = () => callCommand('take_restored_ui');
export const restartApp = () => callCommand('restart_app');

// Library and game placement (the frame's header)
export const getUgcStatus = () => callCommand('get_ugc_status');
export const listPlaylists = () => callCommand('list_playlists');
export const getPubgSelection = () => callCommand('get_pubg_selection');
export const revealDatabase = () => callCommand('reveal_database');
export const rescanLibrary = () => callCommand('rescan_library');
export const revealMapFile = (id: number) => callCommand('reveal_map_file', { id });
export const openUgcFolder = () => callCommand('open_ugc_folder');

// The in-game selection: `selection` is a playlist id, or null for all maps.
export const selectPlaylist = (selection: number | null) =>
  callCommand('select_playlist', { selection });
export const selectCategories = (names: string[]) => callCommand('select_categories', { names });
export const previewSelection = (selection: number | null) =>
  callCommand('preview_selection', { selection });
export const previewCategories = (names: string[]) =>
  callCommand('preview_categories', { names });
export const previewPlacement = () => callCommand('preview_placement');

// Playlists
export const createPlaylist = (name: string) => callCommand('create_playlist', { name });
export const renamePlaylist = (id: number, name: string) => callCommand('rename_playlist', { id, name });
export const setPlaylistTheme = (id: number, categoryId: number | null) =>
  callCommand('set_playlist_theme', { id, categoryId });
export const deletePlaylist = (id: number) => callCommand('delete_playlist', { id });
export const duplicatePlaylist = (id: number) => callCommand('duplicate_playlist', { id });
export const setPlaylistArchived = (id: number, archived: boolean) =>
  callCommand('set_playlist_archived', { id, archived });
export const reorderPlaylists = (ids: number[]) => callCommand('reorder_playlists', { ids });
export const reorderPlaylistMaps = (playlistId: number, mapIds: number[]) =>
  callCommand('reorder_playlist_maps', { playlistId, mapIds });
export const addToPlaylist = (playlistId: number, mapIds: number[]) =>
  callCommand('add_to_playlist', { playlistId, mapIds });
export const removeFromPlaylist = (playlistId: number, mapIds: number[]) =>
  callCommand('remove_from_playlist', { playlistId, mapIds });

// Favourites and the quick collection
export const setFavorite = (mapId: number, on: boolean) => callCommand('set_favorite', { mapId, on });
export const setQuickCollection = (mapIds: number[], on: boolean) =>
  callCommand('set_quick_collection', { mapIds, on });
export const clearQuickCollection = () => callCommand('clear_quick_collection');
export const saveQuickAsPlaylist = (name: string) => callCommand('save_quick_as_playlist', { name });

// Pictures of a map. The adds answer the picture id (the existing one for an image the map has).
export const addScreenshotFile = (mapId: number, path: string, origin: ScreenshotOrigin = 'external') =>
  callCommand('add_screenshot_file', { mapId, path, origin });
// A pasted image goes as the raw body; the map and origin ride in headers.
export const addScreenshotBytes = (
  mapId: number,
  bytes: Uint8Array | ArrayBuffer,
  origin: ScreenshotOrigin = 'external',
) =>
  callCommand('add_screenshot_bytes', bytes, {
    headers: { 'map-id': String(mapId), 'image-origin': origin },
  });
export const listScreenshots = (mapId: number) => callCommand('list_screenshots', { mapId });
export const setPrimaryScreenshot = (id: number) => callCommand('set_primary_screenshot', { id });
export const setScreenshotFit = (id: number, fit: ScreenshotFit | null) =>
  callCommand('set_screenshot_fit', { id, fit });
export const setScreenshotOrigin = (id: number, origin: ScreenshotOrigin) =>
  callCommand('set_screenshot_origin', { id, origin });
export const reorderScreenshots = (mapId: number, ids: number[]) =>
  callCommand('reorder_screenshots', { mapId, ids });
export const deleteScreenshot = (id: number) => callCommand('delete_screenshot', { id });

// Steam screenshots: the folder choice (null: found on its own), the listing
// for a map, a preview's PNG or JPEG bytes, and the import as own pictures.
export const setSteamFolder = (path: string | null) => callCommand('set_steam_folder', { path });
export const listSteamScreenshots = (mapId: number) =>
  callCommand('list_steam_screenshots', { mapId });
export const getSteamPreview = (id: string) => callCommand('get_steam_preview', { id });
export const addSteamScreenshots = (mapId: number, ids: string[]) =>
  callCommand('add_steam_screenshots', { mapId, ids });
// Gallery images of a map page (only when galleryAvailable() says so).
export const downloadGallery = (mapId: number, urls: string[]) =>
  callCommand('download_gallery', { mapId, urls });


// Cleanup (the frame's check after the first setup)
export const analyzeCleanup = () => callCommand('analyze_cleanup');

/** The names the user chose for one map; a null or blank version or creator clears it. */
export interface NameChoice {
  mapId: number;
  displayName: string;
  version?: string | null;
  creator?: string | null;
}
/** The category picked for one map without a category (an existing category's name). */
export interface CategoryPick {
  mapId: number;
  category: string;
}
/**
 * The file names the choices would give, by map id written as a decimal key;
 * maps that are gone have no key. Changes nothing.
 */
export const previewCleanupNames = (choices: NameChoice[]) => callCommand('preview_cleanup_names', { choices });
/**
 * `newPass` is true for the first apply of a wizard run and false for every
 * later one, so that one run is undone as a whole. One result per chosen map
 * that still exists, in the order of the choices.
 */
export const applyCleanupNames = (choices: NameChoice[], newPass: boolean) =>
  callCommand('apply_cleanup_names', { choices, newPass });
export const applyCleanupCategories = (picks: CategoryPick[], newPass: boolean) =>
  callCommand('apply_cleanup_categories', { picks, newPass });

/** What an undo of the last tidy-up gave back, left alone, and could not reset. */
export interface UndoResult {
  restored: number;
  /** Names of maps (and steps) the user changed since: they stay as they are. */
  kept: string[];
  /** "{name}: {message}", one per thing left for a later try. */
  problems: string[];
}
/** The user's decision on one group row: carry out the suggestion (`apply`) or reject it. */
export interface GroupPick {
  kind: CleanupGroupRow['kind'];
  keepId: number;
  otherId: number;
  apply: boolean;
  /** Fix and variant picks: move the original (`keepId`) into the archive after linking. */
  archiveOriginal?: boolean;
}
/** One per pick, in pick order; `error` is null when `ok`. */
export interface GroupResult {
  otherId: number;
  ok: boolean;
  error: string | null;
}
/** What the favourites step did: maps newly marked, and the playlist made (null when none). */
export interface FavoritesResult {
  favorites: number;
  playlist: string | null;
}
export const applyCleanupGroups = (picks: GroupPick[], newPass: boolean) =>
  callCommand('apply_cleanup_groups', { picks, newPass });
export const applyCleanupFavorites = (mapIds: number[], playlistName: string, newPass: boolean) =>
  callCommand('apply_cleanup_favorites', { mapIds, playlistName, newPass });
/** How many maps an undo of the last tidy-up would reset (0 without one). */
export const getCleanupUndoCount = () => callCommand('get_cleanup_undo_count');
export const undoCleanup = () => callCommand('undo_cleanup');

// Inbox: its folder and copies into it
export type InboxFolderKind = 'downloads' | 'inbox';

export interface InboxFolderInfo {
  kind: InboxFolderKind;
  path: string;
  exists: boolean;
  custom: boolean;
}

export type ImportSkipReason = 'notAMap' | 'notFound' | 'failed' | 'alreadyThere';

export interface ImportResult {
  copied: string[];
  skipped: { name: string; reason: ImportSkipReason; detail?: string }[];
}

export const getInboxFolders = () => callCommand('get_inbox_folders');
export const setInboxFolder = (path: string | null) => callCommand('set_inbox_folder', { path });
export const openInboxFolder = () => callCommand('open_inbox_folder');
export const importIntoInbox = (paths: string[]) => callCommand('import_into_inbox', { paths });

// Inbox: the bookmarklet's info files
export interface PugcInfo {
  url: string;
  title: string;
  creator: string | null;
  categories: string[];
  fileIds: number[];
  fileNames: string[];
  summary: string | null;
  description: string | null;
  mainFile: { id: number; label: string; name: string | null } | null;
  images: string[];
}

export interface InfoFileEntry extends PugcInfo {
  path: string;
  filename: string;
  folderKind: InboxFolderKind;
}

export const listInboxInfos = () => callCommand('list_inbox_infos');
/** The info in pasted text in the shape of a listed one: path "" where the core kept no file, no file name, the downloads folder. */
export const pugcInfoFromText = async (text: string): Promise<InfoFileEntry | null> => {
  const r = await callCommand('pugc_info_from_text', { text });
  return r === null ? null : { ...r, path: r.path ?? '', filename: '', folderKind: 'downloads' };
};
export const deleteInboxInfo = (path: string) => callCommand('delete_inbox_info', { path });

// Inbox: the listing and the name proposal
export interface InboxFile {
  filename: string;
  absolutePath: string;
  fileSize: number;
  folderKind: InboxFolderKind;
  fileHash: string | null;
  knownMapId: number | null;
  duplicateOf: string | null;
  duplicateOfFolder: InboxFolderKind | null;
  olderVersionOf: number | null;
  olderVersionLabel: string | null;
  olderVersionHasFile: boolean;
  newVersionOf: number | null;
  suggestedLabel: string;
  info: { path: string; matchedBy: 'fileId' | 'filename'; version: string | null } | null;
  /** The sender's values from a received collection that lists this file. */
  collection: Pick<SenderInfo, 'itemId' | 'collectionTitle' | 'sender' | SenderField> | null;
}

export interface NameOverride {
  name?: string | null;
  creator?: string | null;
  category?: string | null;
  version?: string | null;
}

export interface InboxNameProposal {
  proposedFilename: string;
  parsedMode: string | null;
  parsedName: string | null;
  parsedCreator: string | null;
  parsedVersion: string | null;
  detectedCategory: string | null;
}

/** What the inbox file dialog sends to take a file in: as a new map (`versionOf` null) or as a new version. */
export interface TakeOverRequest {
  sourcePath: string;
  targetFilename: string;
  displayName: string | null;
  gameMode: string | null;
  creator: string | null;
  version: string | null;
  versionPrefilled: boolean;
  sourceUrl: string | null;
  summary: string | null;
  description: string | null;
  versionOf: number | null;
  oldVersion: 'archive' | 'delete' | null;
  versionLabel: string | null;
  playlistId: number | null;
  infoPath: string | null;
  collectionItemId: number | null;
  tags: string[];
}

/** Answers the id of the map that now holds the file. */
export const processInboxFile = (request: TakeOverRequest) => callCommand('process_inbox_file', { request });
export const listInboxFiles = () => callCommand('list_inbox_files');
export const parseInboxFilename = (filename: string, fields?: NameOverride) =>
  callCommand('parse_inbox_filename', fields === undefined ? { filename } : { filename, fields });

// Map records as the library lists them
export type MapStatus = 'installed' | 'archived' | 'trashed' | string;

export interface LocalMap {
  id: number;
  status: MapStatus;
  filename: string;
  displayName: string | null;
  creator: string | null;
  version: string | null;
  tags: string[];
  gameMode: string | null;
  rating: number | null;
  favorite: boolean;
  addedAt: string;
  standby: boolean;
  pubgPrefix: string | null;
  proposedFilename: string;
  variantLabel: string | null;
  variantFix: boolean;
  variantOf: number | null;
  variantCount: number;
  variantOutdated: boolean;
  variantSuggestion: { of: number | null; label: string; fix: boolean } | null;
  thumbnailPath: string | null;
  thumbnailFit: string | null;
  trashedAt: string | null;
  sourceUrl: string | null;
  summary: string | null;
  description: string | null;
  playlistIds: number[];
}

export interface Category {
  id: number;
  name: string;
  keywords: string[];
  sortOrder: number;
  builtin: boolean;
  builtinKey: string | null;
  color: string;
  icon: string;
}

export type CategoryChoice = { mode: 'set'; name: string } | { mode: 'none' } | { mode: 'auto' };

export interface DeleteOutcome {
  deleted: number;
  problems: string[];
}

/** The whole library, every field of each record, parsed as it arrives; the interface's one library store calls it. */
export const listLocalMaps = () => callCommand('list_local_maps', undefined, { arrayAsItArrives: true });
export const listCategories = () => callCommand('list_categories');
export const reorderCategories = (ids: number[]) => callCommand('reorder_categories', { ids });
export const setMapCategory = (ids: number[], choice: CategoryChoice) =>
  callCommand('set_map_category', { ids, choice });
export const setMapRating = (ids: number[], rating: number | null) =>
  callCommand('set_map_rating', { ids, rating });
export const addMapTag = (ids: number[], tag: string) => callCommand('add_map_tag', { ids, tag });
export const removeMapTag = (ids: number[], tag: string) => callCommand('remove_map_tag', { ids, tag });

// Trash and archive
export const trashMap = (id: number) => callCommand('trash_map', { id });
export const restoreMap = (id: number) => callCommand('restore_map', { id });
export const archiveMap = (id: number) => callCommand('archive_map', { id });
export const unarchiveMap = (id: number) => callCommand('unarchive_map', { id });
export const deleteMapForGood = (id: number) => callCommand('delete_map_for_good', { id });
export const emptyTrash = () => callCommand('empty_trash');

// What the inbox knows of a map: its id and names, and what the file dialog offers by.
export type MapRecord = Pick<LocalMap, 'id' | 'filename' | 'displayName'> &
  Partial<Pick<LocalMap, 'status' | 'creator' | 'tags' | 'pubgPrefix'>>;


// Thin wrappers, one per command: positional arguments in, the argument
// object with the core's camelCase keys out, the promise back unchanged.
// Callers handle rejections themselves (as a rule: ErrorNotice).
// The wrappers of the language and backup commands sit in shell/language.ts;
// each screen's subsystem adds its own wrappers here.
import type { MapRecord as FullMapRecord } from './dialogCommands';
import { invokeCommand } from './invoke';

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

export interface CleanupAnalysis {
  mapCount: number;
  names: unknown[];
  categories: unknown[];
  groups: unknown[];
  firstPlaylist: unknown;
}

// Application core
export const getStartupProblem = () => invokeCommand<StartupProblem | null>('get_startup_problem');
export const getSetupDone = () => invokeCommand<boolean>('get_setup_done');
export const setSetupDone = (done: boolean) => invokeCommand<null>('set_setup_done', { done });
export const getWhatsNewSeen = () => invokeCommand<string | null>('get_whats_new_seen');
export const setWhatsNewSeen = (version: string) => invokeCommand<null>('set_whats_new_seen', { version });
export const getFillInfosNotFound = () => invokeCommand<number[]>('get_fill_infos_not_found');
export const setFillInfosNotFound = (mapId: number, on: boolean) =>
  invokeCommand<null>('set_fill_infos_not_found', { mapId, on });
export const galleryAvailable = () => invokeCommand<boolean>('gallery_available');

// Library and game placement (the frame's header)
export const getUgcStatus = () => invokeCommand<UgcStatus>('get_ugc_status');
export const listPlaylists = () => invokeCommand<Playlist[]>('list_playlists');
export const getPubgSelection = () => invokeCommand<PubgSelection>('get_pubg_selection');
export const revealDatabase = () => invokeCommand<null>('reveal_database');
export const rescanLibrary = () => invokeCommand<number>('rescan_library');
export const revealMapFile = (id: number) => invokeCommand<null>('reveal_map_file', { id });
export const openUgcFolder = () => invokeCommand<null>('open_ugc_folder');

// The in-game selection: `selection` is a playlist id, or null for all maps.
export const selectPlaylist = (selection: number | null) =>
  invokeCommand<AlignOutcome>('select_playlist', { selection });
export const selectCategories = (names: string[]) => invokeCommand<AlignOutcome>('select_categories', { names });
export const previewSelection = (selection: number | null) =>
  invokeCommand<PlacementPreview>('preview_selection', { selection });
export const previewCategories = (names: string[]) =>
  invokeCommand<PlacementPreview>('preview_categories', { names });
export const previewPlacement = () => invokeCommand<PlacementPreview>('preview_placement');

// Playlists
export const createPlaylist = (name: string) => invokeCommand<number>('create_playlist', { name });
export const renamePlaylist = (id: number, name: string) => invokeCommand<null>('rename_playlist', { id, name });
export const setPlaylistTheme = (id: number, categoryId: number | null) =>
  invokeCommand<null>('set_playlist_theme', { id, categoryId });
export const deletePlaylist = (id: number) => invokeCommand<null>('delete_playlist', { id });
export const duplicatePlaylist = (id: number) => invokeCommand<number>('duplicate_playlist', { id });
export const setPlaylistArchived = (id: number, archived: boolean) =>
  invokeCommand<null>('set_playlist_archived', { id, archived });
export const reorderPlaylists = (ids: number[]) => invokeCommand<null>('reorder_playlists', { ids });
export const reorderPlaylistMaps = (playlistId: number, mapIds: number[]) =>
  invokeCommand<null>('reorder_playlist_maps', { playlistId, mapIds });
export const addToPlaylist = (playlistId: number, mapIds: number[]) =>
  invokeCommand<null>('add_to_playlist', { playlistId, mapIds });
export const removeFromPlaylist = (playlistId: number, mapIds: number[]) =>
  invokeCommand<null>('remove_from_playlist', { playlistId, mapIds });

// Favourites and the quick collection
export const setFavorite = (mapId: number, on: boolean) => invokeCommand<null>('set_favorite', { mapId, on });
export const setQuickCollection = (mapIds: number[], on: boolean) =>
  invokeCommand<null>('set_quick_collection', { mapIds, on });
export const clearQuickCollection = () => invokeCommand<null>('clear_quick_collection');
export const saveQuickAsPlaylist = (name: string) => invokeCommand<number>('save_quick_as_playlist', { name });

// Pictures of a map. The adds answer the picture id (the existing one for an image the map has).
export const addScreenshotFile = (mapId: number, path: string, origin: ScreenshotOrigin = 'external') =>
  invokeCommand<number>('add_screenshot_file', { mapId, path, origin });
// A pasted image goes as the raw body; the map and origin ride in headers.
export const addScreenshotBytes = (
  mapId: number,
  bytes: Uint8Array | ArrayBuffer,
  origin: ScreenshotOrigin = 'external',
) =>
  invokeCommand<number>('add_screenshot_bytes', bytes, {
    headers: { 'map-id': String(mapId), 'image-origin': origin },
  });
export const listScreenshots = (mapId: number) => invokeCommand<Screenshot[]>('list_screenshots', { mapId });
export const setPrimaryScreenshot = (id: number) => invokeCommand<null>('set_primary_screenshot', { id });
export const setScreenshotFit = (id: number, fit: ScreenshotFit | null) =>
  invokeCommand<null>('set_screenshot_fit', { id, fit });
export const setScreenshotOrigin = (id: number, origin: ScreenshotOrigin) =>
  invokeCommand<null>('set_screenshot_origin', { id, origin });
export const reorderScreenshots = (mapId: number, ids: number[]) =>
  invokeCommand<null>('reorder_screenshots', { mapId, ids });
export const deleteScreenshot = (id: number) => invokeCommand<null>('delete_screenshot', { id });

// Steam screenshots: the folder choice (null: found on its own), the listing
// for a map, a preview's PNG or JPEG bytes, and the import as own pictures.
export const setSteamFolder = (path: string | null) => invokeCommand<null>('set_steam_folder', { path });
export const listSteamScreenshots = (mapId: number) =>
  invokeCommand<SteamListing>('list_steam_screenshots', { mapId });
export const getSteamPreview = (id: string) => invokeCommand<ArrayBuffer>('get_steam_preview', { id });
export const addSteamScreenshots = (mapId: number, ids: string[]) =>
  invokeCommand<SteamImportResult>('add_steam_screenshots', { mapId, ids });
// Gallery images of a map page (only when galleryAvailable() says so).
export const downloadGallery = (mapId: number, urls: string[]) =>
  invokeCommand<GalleryResult>('download_gallery', { mapId, urls });

// Collections: the items of a followed collection that are not in the library yet.
export const collectionMissing = (playlistId: number) =>
  invokeCommand<unknown[]>('collection_missing', { playlistId });

// Cleanup (the frame's check after the first setup)
export const analyzeCleanup = () => invokeCommand<CleanupAnalysis>('analyze_cleanup');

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

export const getInboxFolders = () => invokeCommand<InboxFolderInfo[]>('get_inbox_folders');
export const setInboxFolder = (path: string | null) => invokeCommand<null>('set_inbox_folder', { path });
export const openInboxFolder = () => invokeCommand<null>('open_inbox_folder');
export const importIntoInbox = (paths: string[]) => invokeCommand<ImportResult>('import_into_inbox', { paths });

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

export const listInboxInfos = () => invokeCommand<InfoFileEntry[]>('list_inbox_infos');
export const pugcInfoFromText = (text: string) =>
  invokeCommand<(PugcInfo & { path: string | null }) | null>('pugc_info_from_text', { text });
export const deleteInboxInfo = (path: string) => invokeCommand<null>('delete_inbox_info', { path });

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
  collection: {
    itemId: number;
    collectionTitle: string;
    sender: string | null;
    name: string;
    creator: string | null;
    version: string | null;
    category: string | null;
    tags: string[];
    rating: number | null;
    sourceUrl: string | null;
  } | null;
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
export const processInboxFile = (request: TakeOverRequest) => invokeCommand<number>('process_inbox_file', { request });
export const listInboxFiles = () => invokeCommand<InboxFile[]>('list_inbox_files');
export const parseInboxFilename = (filename: string, fields?: NameOverride) =>
  invokeCommand<InboxNameProposal>('parse_inbox_filename', fields === undefined ? { filename } : { filename, fields });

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

export const listLocalMaps = () => invokeCommand<LocalMap[]>('list_local_maps');
/** The same listing with every field of the record, for a screen that writes a map's fields back. */
export const listMapRecords = () => invokeCommand<FullMapRecord[]>('list_local_maps');
export const listCategories = () => invokeCommand<Category[]>('list_categories');
export const reorderCategories = (ids: number[]) => invokeCommand<null>('reorder_categories', { ids });
export const setMapCategory = (ids: number[], choice: CategoryChoice) =>
  invokeCommand<null>('set_map_category', { ids, choice });
export const setMapRating = (ids: number[], rating: number | null) =>
  invokeCommand<null>('set_map_rating', { ids, rating });
export const addMapTag = (ids: number[], tag: string) => invokeCommand<null>('add_map_tag', { ids, tag });
export const removeMapTag = (ids: number[], tag: string) => invokeCommand<null>('remove_map_tag', { ids, tag });

// Trash and archive
export const trashMap = (id: number) => invokeCommand<null>('trash_map', { id });
export const restoreMap = (id: number) => invokeCommand<null>('restore_map', { id });
export const archiveMap = (id: number) => invokeCommand<null>('archive_map', { id });
export const unarchiveMap = (id: number) => invokeCommand<null>('unarchive_map', { id });
export const deleteMapForGood = (id: number) => invokeCommand<DeleteOutcome | null>('delete_map_for_good', { id });
export const emptyTrash = () => invokeCommand<DeleteOutcome>('empty_trash');

// What the inbox knows of a map: its id and names, and what the file dialog offers by.
export type MapRecord = Pick<LocalMap, 'id' | 'filename' | 'displayName'> &
  Partial<Pick<LocalMap, 'status' | 'creator' | 'tags' | 'pubgPrefix'>>;

// Inbox: the collection files lying in it
export interface InboxCollection {
  path: string;
  filename: string;
  sender: string | null;
  title: string | null;
  maps: number;
  known: boolean;
  error: string | null;
}

export const listInboxCollections = () => invokeCommand<InboxCollection[]>('list_inbox_collections');

// Every command of the core that the interface calls, by name: the argument
// object it takes and the result it answers. `callCommand` checks a call
// against this map, so a wrong name, key or type does not compile, and
// commandMap.test.ts checks each name against the core's command table.
//
// Adding a wrapper for a command `name`:
//   1. Add one line here at its sorted place:
//        name: { args: { key: Type; ... }; result: Type };
//      (`args: undefined` for a command without arguments; its types beside
//      the wrappers of its area, imported below).
//   2. Write the wrapper in the area's file (commands.ts, dialogCommands.ts,
//      backupCommands.ts) as one line through `callCommand`:
//        export const doName = (key: Type) => callCommand('name', { key });
//   3. A command the core does not have yet goes into AWAITED in
//      commandMap.test.ts until it lands in src/app/command_table.cpp.
import type { BackupInfo, BackupPreview, RestoreResult } from './backupCommands';
import type {
  CollectionSelection,
  ExportSummary,
  InboxCollection,
  MissingItem,
  PossibleMatch,
  ReceivedCollection,
  ReceivePreview,
  ReceiveSummary,
  SenderField,
  SenderInfo,
} from './collectionCommands';
import type {
  AlignOutcome,
  Category,
  CategoryChoice,
  CategoryPick,
  CleanupAnalysis,
  DeleteOutcome,
  FavoritesResult,
  GalleryResult,
  GroupPick,
  GroupResult,
  ImportResult,
  InboxFile,
  InboxFolderInfo,
  InboxNameProposal,
  InfoFileEntry,
  NameChoice,
  NameOverride,
  PlacementPreview,
  Playlist,
  PugcInfo,
  PubgSelection,
  Screenshot,
  ScreenshotFit,
  ScreenshotOrigin,
  StartupProblem,
  SteamImportResult,
  SteamListing,
  TakeOverRequest,
  UgcStatus,
  UndoResult,
} from './commands';
import type {
  BulkRenameRow,
  HistoryEntry,
  ItemResult,
  MapMetadataUpdate,
  MapRecord as FullMapRecord,
  MapVersion,
  MergePreview,
  NamingOptions,
  RenameProposal,
  VariantUpdate,
} from './dialogCommands';
import { invokeCommand, type CommandArgs, type InvokeOptions } from './invoke';

export interface CommandMap {
  activate_map_version: { args: { versionId: number }; result: null };
  add_map_tag: { args: { ids: number[]; tag: string }; result: null };
  add_screenshot_bytes: { args: Uint8Array | ArrayBuffer; result: number };
  add_screenshot_file: { args: { mapId: number; path: string; origin: ScreenshotOrigin }; result: number };
  add_steam_screenshots: { args: { mapId: number; ids: string[] }; result: SteamImportResult };
  add_to_playlist: { args: { playlistId: number; mapIds: number[] }; result: null };
  adopt_sender_fields: { args: { itemId: number; fields: SenderField[] }; result: null };
  analyze_cleanup: { args: undefined; result: CleanupAnalysis };
  apply_cleanup_categories: { args: { picks: CategoryPick[]; newPass: boolean }; result: ItemResult[] };
  apply_cleanup_favorites: {
    args: { mapIds: number[]; playlistName: string; newPass: boolean };
    result: FavoritesResult;
  };
  apply_cleanup_groups: { args: { picks: GroupPick[]; newPass: boolean }; result: GroupResult[] };
  apply_cleanup_names: { args: { choices: NameChoice[]; newPass: boolean }; result: ItemResult[] };
  apply_rename_map: { args: { id: number }; result: string };
  archive_map: { args: { id: number }; result: null };
  ask_collection_match_again: { args: { itemId: number }; result: null };
  backup_file_name: { args: undefined; result: string };
  backup_preview: { args: undefined; result: BackupPreview };
  clear_map_variant: { args: { id: number }; result: null };
  clear_quick_collection: { args: undefined; result: null };
  collection_missing: { args: { playlistId: number }; result: MissingItem[] };
  collection_possible_matches: { args: { collectionId: number }; result: PossibleMatch[] };
  confirm_collection_match: { args: { itemId: number; mapId: number }; result: null };
  confirm_variant_current: { args: { id: number }; result: null };
  create_backup: { args: { dest: string; includeMaps: boolean; ui: string | null }; result: BackupInfo };
  create_category: { args: { name: string; keywords: string[] }; result: number };
  create_playlist: { args: { name: string }; result: number };
  decline_collection_match: { args: { itemId: number }; result: null };
  delete_category: { args: { id: number }; result: null };
  delete_collection: { args: { id: number }; result: null };
  delete_inbox_info: { args: { path: string }; result: null };
  delete_map_for_good: { args: { id: number }; result: DeleteOutcome | null };
  delete_map_version: { args: { versionId: number }; result: null };
  delete_playlist: { args: { id: number }; result: null };
  delete_screenshot: { args: { id: number }; result: null };
  detach_collection_playlist: { args: { playlistId: number }; result: null };
  dismiss_variant_hint: { args: { id: number }; result: null };
  download_gallery: { args: { mapId: number; urls: string[] }; result: GalleryResult };
  duplicate_playlist: { args: { id: number }; result: number };
  empty_trash: { args: undefined; result: DeleteOutcome };
  export_collection: {
    args: { selection: CollectionSelection; title: string; sender: string | null; dest: string };
    result: ExportSummary;
  };
  gallery_available: { args: undefined; result: boolean };
  get_cleanup_undo_count: { args: undefined; result: number };
  get_fill_infos_not_found: { args: undefined; result: number[] };
  get_inbox_folders: { args: undefined; result: InboxFolderInfo[] };
  get_local_map: { args: { id: number }; result: FullMapRecord };
  get_naming_options: { args: undefined; result: NamingOptions };
  get_pubg_selection: { args: undefined; result: PubgSelection };
  get_setup_done: { args: undefined; result: boolean };
  get_startup_problem: { args: undefined; result: StartupProblem | null };
  get_steam_preview: { args: { id: string }; result: ArrayBuffer };
  get_trash_auto_purge: { args: undefined; result: boolean };
  get_ugc_status: { args: undefined; result: UgcStatus };
  get_whats_new_seen: { args: undefined; result: string | null };
  import_into_inbox: { args: { paths: string[] }; result: ImportResult };
  inspect_backup: { args: { path: string }; result: BackupInfo };
  last_collection_sender: { args: undefined; result: string | null };
  list_categories: { args: undefined; result: Category[] };
  list_collections: { args: undefined; result: ReceivedCollection[] };
  list_filename_history: { args: { mapId: number }; result: HistoryEntry[] };
  list_inbox_collections: { args: undefined; result: InboxCollection[] };
  list_inbox_files: { args: undefined; result: InboxFile[] };
  list_inbox_infos: { args: undefined; result: InfoFileEntry[] };
  list_local_maps: { args: undefined; result: FullMapRecord[] };
  list_map_versions: { args: { mapId: number }; result: MapVersion[] | null };
  list_playlists: { args: undefined; result: Playlist[] };
  list_screenshots: { args: { mapId: number }; result: Screenshot[] };
  list_steam_screenshots: { args: { mapId: number }; result: SteamListing };
  merge_as_version: { args: { keepId: number; goneId: number }; result: null };
  open_inbox_folder: { args: undefined; result: null };
  open_ugc_folder: { args: undefined; result: null };
  parse_inbox_filename: { args: { filename: string; fields?: NameOverride }; result: InboxNameProposal };
  preview_categories: { args: { names: string[] }; result: PlacementPreview };
  preview_cleanup_names: { args: { choices: NameChoice[] }; result: Record<string, string> };
  preview_collection: { args: { selection: CollectionSelection }; result: ExportSummary };
  preview_map_name: { args: { id: number; update: MapMetadataUpdate }; result: string };
  preview_placement: { args: undefined; result: PlacementPreview };
  preview_receive_collection: { args: { path: string }; result: ReceivePreview };
  preview_rename_many: { args: { ids: number[] }; result: BulkRenameRow[] };
  preview_rename_map: { args: { id: number }; result: RenameProposal };
  preview_selection: { args: { selection: number | null }; result: PlacementPreview };
  preview_version_merge: { args: { a: number; b: number }; result: MergePreview };
  process_inbox_file: { args: { request: TakeOverRequest }; result: number };
  pugc_info_from_text: { args: { text: string }; result: (PugcInfo & { path: string | null }) | null };
  receive_collection: { args: { path: string; ownPlaylists: boolean }; result: ReceiveSummary };
  remove_from_playlist: { args: { playlistId: number; mapIds: number[] }; result: null };
  remove_map_tag: { args: { ids: number[]; tag: string }; result: null };
  rename_many: { args: { ids: number[] }; result: ItemResult[] };
  rename_playlist: { args: { id: number; name: string }; result: null };
  reorder_categories: { args: { ids: number[] }; result: null };
  reorder_playlist_maps: { args: { playlistId: number; mapIds: number[] }; result: null };
  reorder_playlists: { args: { ids: number[] }; result: null };
  reorder_screenshots: { args: { mapId: number; ids: number[] }; result: null };
  rescan_library: { args: undefined; result: number };
  restart_app: { args: undefined; result: never };
  restore_backup: { args: { path: string; ui: string | null }; result: RestoreResult };
  restore_default_categories: { args: undefined; result: number };
  restore_filename: { args: { mapId: number; filename: string }; result: string };
  restore_map: { args: { id: number }; result: null };
  reveal_database: { args: undefined; result: null };
  reveal_map_file: { args: { id: number }; result: null };
  save_quick_as_playlist: { args: { name: string }; result: number };
  select_categories: { args: { names: string[] }; result: AlignOutcome };
  select_playlist: { args: { selection: number | null }; result: AlignOutcome };
  sender_infos: { args: { mapId: number }; result: SenderInfo[] };
  set_category_style: { args: { id: number; color: string; icon: string }; result: null };
  set_favorite: { args: { mapId: number; on: boolean }; result: null };
  set_fill_infos_not_found: { args: { mapId: number; on: boolean }; result: null };
  set_inbox_folder: { args: { path: string | null }; result: null };
  set_language: { args: { language: 'de' | 'en' }; result: null };
  set_map_category: { args: { ids: number[]; choice: CategoryChoice }; result: null };
  set_map_rating: { args: { ids: number[]; rating: number | null }; result: null };
  set_map_variant: { args: { id: number; variant: VariantUpdate }; result: string };
  set_naming_options: { args: { options: NamingOptions }; result: null };
  set_playlist_archived: { args: { id: number; archived: boolean }; result: null };
  set_playlist_theme: { args: { id: number; categoryId: number | null }; result: null };
  set_primary_screenshot: { args: { id: number }; result: null };
  set_quick_collection: { args: { mapIds: number[]; on: boolean }; result: null };
  set_screenshot_fit: { args: { id: number; fit: ScreenshotFit | null }; result: null };
  set_screenshot_origin: { args: { id: number; origin: ScreenshotOrigin }; result: null };
  set_setup_done: { args: { done: boolean }; result: null };
  set_steam_folder: { args: { path: string | null }; result: null };
  set_trash_auto_purge: { args: { on: boolean }; result: null };
  set_whats_new_seen: { args: { version: string }; result: null };
  take_restored_ui: { args: undefined; result: string | null };
  trash_map: { args: { id: number }; result: null };
  unarchive_map: { args: { id: number }; result: null };
  undo_cleanup: { args: undefined; result: UndoResult };
  undo_version_merge: { args: { goneId: number }; result: string | null };
  update_category: { args: { id: number; name: string; keywords: string[] }; result: null };
  update_map_metadata: { args: { id: number; update: MapMetadataUpdate }; result: null };
}

export type CommandName = keyof CommandMap;
export type CommandResult<K extends CommandName> = CommandMap[K]['result'];

/**
 * The arguments after the name: none for a command without, else its argument
 * object; headers last. It distributes over `K`, so that a wrong name is
 * reported as a wrong name rather than as a wrong count of arguments.
 */
export type CallArgs<K extends CommandName> = K extends CommandName
  ? [CommandMap[K]['args']] extends [undefined]
    ? [args?: undefined, options?: InvokeOptions]
    : [args: CommandMap[K]['args'], options?: InvokeOptions]
  : never;

/** Calls a command of the map; fulfilled with its result, rejected with the core's error text. */
export function callCommand<K extends CommandName>(name: K, ...rest: CallArgs<K>): Promise<CommandResult<K>> {
  const [args, options] = rest as [CommandArgs | undefined, InvokeOptions | undefined];
  return invokeCommand<CommandResult<K>>(name, args, options);
}

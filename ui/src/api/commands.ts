// Thin wrappers, one per command: positional arguments in, the argument
// object with the core's camelCase keys out, the promise back unchanged.
// Callers handle rejections themselves (as a rule: ErrorNotice).
// The wrappers of the language and backup commands sit in shell/language.ts;
// each screen's subsystem adds its own wrappers here.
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
  | { kind: 'playlist'; id: number; name: string }
  | { kind: 'categories'; names: string[] };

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

// Cleanup (the frame's check after the first setup)
export const analyzeCleanup = () => invokeCommand<CleanupAnalysis>('analyze_cleanup');

// Wrappers of the collection commands: the export (what an export of a choice
// would hold, writing the file, the sender name used last), receiving a file
// and what it would do, the received collections and their items, and the
// sender's infos beside an own map.
import { callCommand } from './commandMap';

/** The whole library, or chosen playlists (ids in any order). */
export type CollectionSelection = { kind: 'library' } | { kind: 'playlists'; ids: number[] };

export interface UnlinkedMap {
  id: number;
  name: string;
}
export interface ExportSummary {
  maps: number;
  playlists: number;
  images: number;
  withoutLink: UnlinkedMap[];
  missingImages: number;
  skippedExternalImages: number;
}

/** What a receive stored: `have` + `possible` + `missing` = `maps`. */
export interface ReceiveSummary {
  collectionId: number;
  /** A collection with the same id had been received before. */
  updated: boolean;
  maps: number;
  have: number;
  possible: number;
  missing: number;
  /** The categories this receive created, in the collection's order. */
  newCategories: string[];
}

export const previewCollection = (selection: CollectionSelection) =>
  callCommand('preview_collection', { selection });
export const exportCollection = (selection: CollectionSelection, title: string, sender: string | null, dest: string) =>
  callCommand('export_collection', { selection, title, sender, dest });
export const lastCollectionSender = () => callCommand('last_collection_sender');
/** `ownPlaylists`: the new playlists become the user's own at once (they no longer follow the collection). */
export const receiveCollection = (path: string, ownPlaylists: boolean) =>
  callCommand('receive_collection', { path, ownPlaylists });

// ---- Receiving: what a file would bring, and the file lying in the inbox ----

/** A repair the reader made: `kind` "invalidLink", "brokenImage", "shortened" or "dropped"; `map` the map's name. */
export interface ReadWarning {
  kind: 'invalidLink' | 'brokenImage' | 'shortened' | 'dropped';
  map: string | null;
}
/** What receiving the file would do; `have + possible + missing === maps`, `differing <= have`. */
export interface ReceivePreview {
  id: string;
  title: string;
  sender: string | null;
  createdAt: string;
  scope: 'library' | 'playlists';
  playlists: string[];
  images: number;
  warnings: ReadWarning[];
  known: boolean;
  maps: number;
  have: number;
  possible: number;
  missing: number;
  differing: number;
}

// ---- Received collections and their items ----

/** One received collection; `missing` counts items with only a suggestion too. */
export interface ReceivedCollection {
  id: number;
  uuid: string;
  title: string;
  sender: string | null;
  importedAt: string;
  maps: number;
  have: number;
  missing: number;
}
/** An item a following playlist still lacks, with the own map suggested for it. */
export interface MissingItem {
  itemId: number;
  name: string;
  creator: string | null;
  version: string | null;
  category: string | null;
  sourceUrl: string | null;
  image: string | null;
  suggestedMapId: number | null;
  suggestedName: string | null;
  suggestedImage: string | null;
  declined: boolean;
}
/** An open suggestion of a received collection: its item and the own map. */
export interface PossibleMatch {
  itemId: number;
  name: string;
  creator: string | null;
  mapId: number;
  mapName: string;
}

// ---- The sender's infos beside an own map ----

export type SenderField = 'name' | 'creator' | 'version' | 'category' | 'tags' | 'rating' | 'sourceUrl';
/** What one sender says of an own map; `differs` in the order of SenderField. */
export interface SenderInfo {
  itemId: number;
  collectionId: number;
  collectionTitle: string;
  sender: string | null;
  playlists: string[];
  name: string;
  creator: string | null;
  version: string | null;
  category: string | null;
  tags: string[];
  rating: number | null;
  sourceUrl: string | null;
  notes: string | null;
  images: string[];
  differs: SenderField[];
  olderVersion: string | null;
}

export const previewReceiveCollection = (path: string) => callCommand('preview_receive_collection', { path });
export const listCollections = () => callCommand('list_collections');
export const deleteCollection = (id: number) => callCommand('delete_collection', { id });
export const collectionPossibleMatches = (collectionId: number) =>
  callCommand('collection_possible_matches', { collectionId });
export const confirmCollectionMatch = (itemId: number, mapId: number) =>
  callCommand('confirm_collection_match', { itemId, mapId });
export const declineCollectionMatch = (itemId: number) => callCommand('decline_collection_match', { itemId });
export const askCollectionMatchAgain = (itemId: number) => callCommand('ask_collection_match_again', { itemId });
export const detachCollectionPlaylist = (playlistId: number) =>
  callCommand('detach_collection_playlist', { playlistId });
export const senderInfos = (mapId: number) => callCommand('sender_infos', { mapId });
export const adoptSenderFields = (itemId: number, fields: SenderField[]) =>
  callCommand('adopt_sender_fields', { itemId, fields });

// Wrappers of the collection commands: exporting a collection, receiving
// one, the collection files in the inbox, the received items that still
// lack an own map, the sender's information beside a map, and the list and
// removal of received collections. Each passes its arguments unchanged and
// answers the core's result as it came.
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

export interface ReadWarning {
  kind: 'invalidLink' | 'brokenImage' | 'shortened' | 'dropped' | string;
  map: string | null;
}

/** What receiving a file would do, worked out without changing anything. */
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

export interface ReceiveSummary {
  collectionId: number;
  updated: boolean;
  maps: number;
  have: number;
  possible: number;
  missing: number;
  newCategories: string[];
}

/** An own map that carries the original file name of a received item. */
export interface PossibleMatch {
  itemId: number;
  name: string;
  creator: string | null;
  mapId: number;
  mapName: string;
}

/** A received item of a followed playlist that no own map stands for yet. */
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

/** The fields a sender's entry can differ in, always in this order. */
export const SENDER_FIELDS = ['name', 'creator', 'version', 'category', 'tags', 'rating', 'sourceUrl'] as const;
export type SenderField = (typeof SENDER_FIELDS)[number];

/** What one received collection says about an own map. */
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

/** A collection file lying in the inbox folder; a file that cannot be read carries its `error`. */
export interface InboxCollection {
  path: string;
  filename: string;
  size: number;
  modified: number;
  title: string | null;
  sender: string | null;
  maps: number;
  known: boolean;
  error: string | null;
}

// Export
export const previewCollection = (selection: CollectionSelection) =>
  callCommand('preview_collection', { selection });
export const exportCollection = (selection: CollectionSelection, title: string, sender: string | null, dest: string) =>
  callCommand('export_collection', { selection, title, sender, dest });
export const lastCollectionSender = () => callCommand('last_collection_sender');

// Receiving
export const previewReceiveCollection = (path: string) => callCommand('preview_receive_collection', { path });
export const receiveCollection = (path: string, ownPlaylists: boolean) =>
  callCommand('receive_collection', { path, ownPlaylists });
export const listInboxCollections = () => callCommand('list_inbox_collections');

// Matching received items to own maps
export const collectionPossibleMatches = (collectionId: number) =>
  callCommand('collection_possible_matches', { collectionId });
export const confirmCollectionMatch = (itemId: number, mapId: number) =>
  callCommand('confirm_collection_match', { itemId, mapId });
export const declineCollectionMatch = (itemId: number) => callCommand('decline_collection_match', { itemId });
export const askCollectionMatchAgain = (itemId: number) => callCommand('ask_collection_match_again', { itemId });
export const collectionMissing = (playlistId: number) => callCommand('collection_missing', { playlistId });
export const detachCollectionPlaylist = (playlistId: number) =>
  callCommand('detach_collection_playlist', { playlistId });

// The sender's information beside an own map
export const senderInfos = (mapId: number) => callCommand('sender_infos', { mapId });
export const adoptSenderFields = (itemId: number, fields: SenderField[]) =>
  callCommand('adopt_sender_fields', { itemId, fields });

// Received collections
export const listCollections = () => callCommand('list_collections');
export const deleteCollection = (id: number) => callCommand('delete_collection', { id });

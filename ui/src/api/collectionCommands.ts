// Wrappers of the collection export (what an export of a choice would hold,
// writing the file, the sender name used last) and of receiving a file.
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

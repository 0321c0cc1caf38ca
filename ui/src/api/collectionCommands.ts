// Wrappers of the collection export: what an export of a choice would hold,
// writing the file, and the sender name used last.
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

export const previewCollection = (selection: CollectionSelection) =>
  callCommand('preview_collection', { selection });
export const exportCollection = (selection: CollectionSelection, title: string, sender: string | null, dest: string) =>
  callCommand('export_collection', { selection, title, sender, dest });
export const lastCollectionSender = () => callCommand('last_collection_sender');

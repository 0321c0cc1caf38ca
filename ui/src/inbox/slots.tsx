// Places for the dialogs the inbox tab opens but other parts of the interface
// provide. Until they exist these draw nothing; each is replaced by the real
// dialog with the same props.
import type { InboxFile, InfoFileEntry, MapRecord } from '../api/commands';

export interface InboxFileDialogProps {
  file: InboxFile;
  maps: MapRecord[];
  infos: InfoFileEntry[];
  showFolderLabels: boolean;
  onClose: () => void;
  /** The file was taken into the library. */
  onDone: () => void;
}
export function InboxFileDialog(_props: InboxFileDialogProps) {
  return null;
}

export interface CollectionDialogProps {
  path: string;
  onClose: () => void;
  onReceived: () => void;
}
export function CollectionDialog(_props: CollectionDialogProps) {
  return null;
}

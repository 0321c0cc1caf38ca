// The dialogs the inbox tab opens. A place that other parts of the interface
// fill draws nothing until its dialog exists, then is replaced by it with
// the same props.

export { InboxFileDialog, type InboxFileDialogProps } from './InboxFileDialog';

export interface CollectionDialogProps {
  path: string;
  onClose: () => void;
  onReceived: () => void;
}
export function CollectionDialog(_props: CollectionDialogProps) {
  return null;
}

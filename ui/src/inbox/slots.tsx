// The dialogs the inbox tab opens.

export { InboxFileDialog, type InboxFileDialogProps } from './InboxFileDialog';
export { ReceiveDialog as CollectionDialog, type ReceiveDialogProps as CollectionDialogProps } from '../collections/ReceiveDialog';

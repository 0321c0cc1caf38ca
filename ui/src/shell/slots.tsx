// The screens and dialogs the frame mounts, provided by the other parts of
// the interface, with the props the frame hands them.
import type { ShowRequest } from './frameLogic';

export interface LibraryScreenProps {
  onCountChange: (n: number) => void;
  onUgcChanged: () => void;
  active: boolean;
  onCleanup: () => void;
  onFillInfos: () => void;
  showRequest: ShowRequest | null;
}
export { LibraryScreen } from '../library/tab/LibraryScreen';

export type { InboxTabProps as InboxScreenProps } from '../inbox/InboxTab';
export { InboxTab as InboxScreen } from '../inbox/InboxTab';

export interface SettingsDialogProps {
  onClose: () => void;
  onChanged: () => void;
  onAbout: () => void;
  onSetup: () => void;
  /** Absent: no link to the cleanup wizard. */
  onCleanup?: () => void;
}
export { SettingsDialog } from '../settings/SettingsDialog';

export type { CleanupWizardProps } from '../cleanup/CleanupWizard';
export { CleanupWizard } from '../cleanup/CleanupWizard';

export type { FillInfosDialogProps } from '../fillinfos/FillInfosDialog';
export { FillInfosDialog } from '../fillinfos/FillInfosDialog';

export type { AboutDialogProps } from '../about/AboutDialog';
export { AboutDialog } from '../about/AboutDialog';
export { WhatsNewDialog } from '../about/WhatsNewDialog';

// The frame's dialogs, at most one at a time: the settings and about dialogs
// lead on to others, which take their place.
import type { ReleaseNotesEntry } from '../about/releaseNotes';
import { ABOUT_LINKS, BUILD_COMMIT, BUILD_DATE, DOWNLOAD_URL } from './buildValues';
import { SetupWizard } from './SetupWizard';
import { ShortcutsDialog } from './ShortcutsDialog';
import { AboutDialog, CleanupWizard, FillInfosDialog, SettingsDialog, WhatsNewDialog } from './slots';

export type FrameDialog =
  /** `firstRun`: opened by the start check, so closing it looks for something to clean up. */
  | { kind: 'setup'; firstRun: boolean }
  | { kind: 'shortcuts' | 'settings' | 'cleanup' | 'fillInfos' | 'about' | 'whatsNew' };

export interface FrameDialogsProps {
  dialog: FrameDialog | null;
  /** Another dialog takes the place of the open one. */
  onOpen: (dialog: FrameDialog) => void;
  onClose: () => void;
  troubled: boolean;
  version: string | null;
  whatsNew: ReleaseNotesEntry | null;
  onSetupClosed: (firstRun: boolean) => void;
  onWhatsNewClosed: () => void;
  /** A dialog changed maps, playlists or settings the screens show. */
  onLibraryChanged: () => void;
}

/** Shut while a start-up problem shows: they work on the catalog or follow the first start. */
const NEED_CATALOG = new Set<FrameDialog['kind']>(['setup', 'cleanup', 'fillInfos', 'whatsNew']);

export function FrameDialogs(props: FrameDialogsProps) {
  const { dialog, onOpen, onClose, version, whatsNew } = props;
  if (!dialog || (props.troubled && NEED_CATALOG.has(dialog.kind))) return null;
  switch (dialog.kind) {
    case 'shortcuts':
      return <ShortcutsDialog onClose={onClose} />;
    case 'settings':
      return (
        <SettingsDialog
          onClose={onClose}
          onChanged={props.onLibraryChanged}
          onAbout={() => onOpen({ kind: 'about' })}
          onSetup={() => onOpen({ kind: 'setup', firstRun: false })}
          onCleanup={() => onOpen({ kind: 'cleanup' })}
        />
      );
    case 'about':
      return (
        <AboutDialog
          version={version ?? undefined}
          buildDate={BUILD_DATE}
          buildCommit={BUILD_COMMIT}
          links={ABOUT_LINKS}
          downloadUrl={DOWNLOAD_URL}
          onWhatsNew={whatsNew ? () => onOpen({ kind: 'whatsNew' }) : undefined}
          onClose={onClose}
        />
      );
    case 'setup': {
      const { firstRun } = dialog;
      return <SetupWizard onClose={() => props.onSetupClosed(firstRun)} />;
    }
    case 'cleanup':
      return <CleanupWizard onClose={onClose} onChanged={props.onLibraryChanged} />;
    case 'fillInfos':
      return <FillInfosDialog onClose={onClose} onChanged={props.onLibraryChanged} />;
    case 'whatsNew':
      return whatsNew && version ? (
        <WhatsNewDialog version={version} entry={whatsNew} onClose={props.onWhatsNewClosed} />
      ) : null;
  }
}

// The frame: header, sub-bar with the UGC tabs, the main area with the
// screens, and the dialogs. It holds what they share: the mode and the tab,
// the tabs' counts, the in-game state, and the one open dialog.
import { useCallback, useEffect, useState } from 'react';
import { analyzeCleanup, revealDatabase } from '../api/commands';
import { windowIsFullscreen, windowSetFullscreen, windowStartDragging } from '../api/shell';
import { InGameContext, useInGameSource } from '../library/ingame/inGameState';
import { LibraryStore } from '../library/store/libraryStore';
import { LibraryContext, useLibraryStore } from '../library/store/useLibrary';
import type { LiveState } from '../library/ingame/selectionLogic';
import { DOWNLOAD_URL } from './buildValues';
import { ComingSoon } from './ComingSoon';
import {
  installContextMenuGuard,
  installFullScreenKey,
  installHeaderDrag,
  installHelpKeys,
  installSidewaysWheel,
} from './desktop';
import { FrameDialogs, type FrameDialog } from './FrameDialogs';
import { FrameHeader } from './FrameHeader';
import { cleanupFound, MODES, nextShowRequest, type ModeKey, type ShowRequest } from './frameLogic';
import { usePalette } from './palette';
import { SessionLost } from './SessionLost';
import { InboxScreen, LibraryScreen } from './slots';
import { StartupProblemScreen } from './StartupProblemScreen';
import { SubBar, type Tab } from './SubBar';
import { useStartDecisions } from './useStartDecisions';

/** The frame with the library's records, one store for every screen. */
export function App() {
  const [library] = useState(() => new LibraryStore());
  return (
    <LibraryContext.Provider value={library}>
      <Frame />
    </LibraryContext.Provider>
  );
}

function Frame() {
  const [mode, setMode] = useState<ModeKey>('ugc');
  const [tab, setTab] = useState<Tab>('library');
  const [libraryCount, setLibraryCount] = useState<number | null>(null);
  const [inboxCount, setInboxCount] = useState<number | null>(null);
  const [showRequest, setShowRequest] = useState<ShowRequest | null>(null);
  // Raised with the library's reload when something outside the library tab changed it.
  const library = useLibraryStore();
  const [reloadKey, setReloadKey] = useState(0);
  const [dialog, setDialog] = useState<FrameDialog | null>(null);
  const [palette, setPalette] = usePalette();

  const raiseReload = useCallback(() => {
    void library.load();
    setReloadKey((k) => k + 1);
  }, [library]);
  const open = useCallback((d: FrameDialog) => setDialog(d), []);
  const close = useCallback(() => setDialog(null), []);
  // What the program opens by itself never pushes aside a dialog the user has open.
  const offer = useCallback((d: FrameDialog) => setDialog((shown) => shown ?? d), []);

  const start = useStartDecisions({
    onFirstRun: () => offer({ kind: 'setup', firstRun: true }),
    onWhatsNewDue: () => offer({ kind: 'whatsNew' }),
  });
  const { problem } = start;
  const troubled = problem !== null;
  // Asked again whenever the library's count changes or the library reloads.
  const inGame = useInGameSource(`${libraryCount}/${reloadKey}`, start.startChecked);

  // Desktop behaviours, for the life of the frame.
  useEffect(() => {
    const removers = [
      installContextMenuGuard(document),
      installSidewaysWheel(window),
      installFullScreenKey(window, { isFullscreen: windowIsFullscreen, setFullscreen: windowSetFullscreen }),
      installHeaderDrag(document, windowStartDragging),
      installHelpKeys(window, () => open({ kind: 'shortcuts' })),
    ];
    return () => removers.forEach((r) => r());
  }, [open]);

  const onSetupClosed = (firstRun: boolean) => {
    close();
    inGame.reload();
    if (!firstRun) return;
    analyzeCleanup().then(
      (a) => {
        if (cleanupFound(a)) offer({ kind: 'cleanup' });
      },
      (e) => console.warn('Aufräumen prüfen:', e),
    );
  };

  const showLive = (live: LiveState) => {
    setTab('library');
    setShowRequest((prev) => nextShowRequest(prev, live.active, live.liveCategories));
  };

  const currentMode = MODES.find((m) => m.key === mode) ?? MODES[0];

  return (
    <InGameContext.Provider value={inGame}>
      <div className="app" data-mode={mode}>
        <FrameHeader
          troubled={troubled}
          mode={mode}
          onMode={setMode}
          version={start.version}
          palette={palette}
          onPalette={setPalette}
          inGame={{ onShow: showLive, onChanged: raiseReload }}
          onAbout={() => open({ kind: 'about' })}
          onShortcuts={() => open({ kind: 'shortcuts' })}
          onSettings={() => open({ kind: 'settings' })}
        />
        {!troubled && (
          <SubBar mode={mode} tab={tab} onTab={setTab} counts={{ library: libraryCount, inbox: inboxCount }} />
        )}
        <main className="app-main">
          {troubled ? (
            <StartupProblemScreen problem={problem} downloadUrl={DOWNLOAD_URL} onReveal={revealDatabase} />
          ) : (
            <>
              {/* The library lists only once the start check found a catalog. */}
              {start.startChecked && (
                <LibraryScreen
                  onCountChange={setLibraryCount}
                  onUgcChanged={inGame.reload}
                  active={mode === 'ugc' && tab === 'library'}
                  onCleanup={() => open({ kind: 'cleanup' })}
                  onFillInfos={() => open({ kind: 'fillInfos' })}
                  showRequest={showRequest}
                />
              )}
              <InboxScreen
                onCountChange={setInboxCount}
                onLibraryChanged={raiseReload}
                active={mode === 'ugc' && tab === 'inbox'}
              />
              {currentMode.soon && <ComingSoon mode={currentMode} />}
            </>
          )}
        </main>
        <SessionLost />
        <FrameDialogs
          dialog={dialog}
          onOpen={open}
          onClose={close}
          troubled={troubled}
          version={start.version}
          whatsNew={start.whatsNew}
          onSetupClosed={onSetupClosed}
          onWhatsNewClosed={() => {
            close();
            start.markWhatsNewSeen();
          }}
          onLibraryChanged={raiseReload}
        />
      </div>
    </InGameContext.Provider>
  );
}

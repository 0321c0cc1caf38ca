// The frame: header, sub-bar with the UGC tabs, main area, and the dialogs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  analyzeCleanup,
  getPubgSelection,
  getSetupDone,
  getStartupProblem,
  getUgcStatus,
  getWhatsNewSeen,
  listPlaylists,
  revealDatabase,
  setWhatsNewSeen,
  type Playlist,
  type StartupProblem,
  type UgcStatus,
} from '../api/commands';
import {
  appVersion,
  openUrl,
  windowIsFullscreen,
  windowSetFullscreen,
  windowStartDragging,
} from '../api/shell';
import { formatCount } from '../common/format';
import { InGameChooser } from '../library/ingame/InGameChooser';
import { BUILD_COMMIT, BUILD_DATE, CHAT_URL, DOWNLOAD_URL, MAKER, MAKER_LINKS } from './buildValues';
import {
  installContextMenuGuard,
  installFullScreenKey,
  installHeaderDrag,
  installHelpKeys,
  installSidewaysWheel,
} from './desktop';
import {
  activePlaylist,
  cleanupFound,
  hasProblem,
  inPubgName,
  MODES,
  nextShowRequest,
  PALETTE_KEY,
  PALETTES,
  selectedCategories,
  storedPalette,
  type ModeKey,
  type Palette,
  type ShowRequest,
} from './frameLogic';
import { ChatIcon, GearIcon, KeyboardIcon } from './icons';
import { ShortcutsDialog } from './ShortcutsDialog';
import {
  AboutDialog,
  CleanupWizard,
  FillInfosDialog,
  InboxScreen,
  LibraryScreen,
  SettingsDialog,
  WhatsNewDialog,
  whatsNewEntry,
} from './slots';
import { SessionLost } from './SessionLost';
import { SetupWizard } from './SetupWizard';
import { StartupProblemScreen } from './StartupProblemScreen';
import { WindowControls } from './WindowControls';

type Tab = 'library' | 'inbox';
type DialogKey = 'shortcuts' | 'settings' | 'setup' | 'cleanup' | 'fillInfos' | 'about' | 'whatsNew';

export function App() {
  const { t, i18n } = useTranslation();
  const [mode, setMode] = useState<ModeKey>('ugc');
  const [tab, setTab] = useState<Tab>('library');
  const [libraryCount, setLibraryCount] = useState<number | null>(null);
  const [inboxCount, setInboxCount] = useState<number | null>(null);
  const [ugcStatus, setUgcStatus] = useState<UgcStatus | null>(null);
  const [playlist, setPlaylist] = useState<Playlist | null>(null);
  const [categories, setCategories] = useState<string[]>([]);
  const [showRequest, setShowRequest] = useState<ShowRequest | null>(null);
  const [reloadKey, setReloadKey] = useState(0);
  const [headerRefresh, setHeaderRefresh] = useState(0);
  const [problem, setProblem] = useState<StartupProblem | null>(null);
  const [setupDone, setSetupDone] = useState<boolean | null>(null);
  // The screens load their lists only once the start check found a catalog.
  const [startChecked, setStartChecked] = useState(false);
  const firstRun = useRef(false);
  const [version, setVersion] = useState<string | null>(null);
  const [palette, setPalette] = useState<Palette>(() => {
    const p = storedPalette();
    document.body.dataset.palette = p;
    return p;
  });
  const [open, setOpen] = useState<Record<DialogKey, boolean>>({
    shortcuts: false,
    settings: false,
    setup: false,
    cleanup: false,
    fillInfos: false,
    about: false,
    whatsNew: false,
  });
  const show = useCallback((d: DialogKey, on = true) => setOpen((o) => ({ ...o, [d]: on })), []);
  const raiseReload = useCallback(() => setReloadKey((k) => k + 1), []);
  const raiseHeader = useCallback(() => setHeaderRefresh((k) => k + 1), []);

  // Desktop behaviours, for the life of the frame.
  useEffect(() => {
    const removers = [
      installContextMenuGuard(document),
      installSidewaysWheel(window),
      installFullScreenKey(window, { isFullscreen: windowIsFullscreen, setFullscreen: windowSetFullscreen }),
      installHeaderDrag(document, windowStartDragging),
      installHelpKeys(window, () => show('shortcuts')),
    ];
    return () => removers.forEach((r) => r());
  }, [show]);

  // Start decisions.
  useEffect(() => {
    let alive = true;
    void (async () => {
      try {
        const p = await getStartupProblem();
        if (!alive) return;
        if (hasProblem(p)) {
          setProblem(p);
          return;
        }
        setStartChecked(true);
        const done = await getSetupDone();
        if (!alive) return;
        setSetupDone(done);
        if (done === false) {
          firstRun.current = true;
          show('setup');
        }
      } catch (e) {
        console.warn('Startstatus:', e);
        if (alive) setStartChecked(true);
      }
    })();
    return () => {
      alive = false;
    };
  }, [show]);

  useEffect(() => {
    appVersion().then(
      (v) => setVersion(v),
      () => setVersion(null),
    );
  }, []);

  // What's new: once setup state and version are known, and at every language change.
  const lang = i18n.language;
  useEffect(() => {
    if (setupDone === null || !version) return;
    let alive = true;
    if (!setupDone) {
      setWhatsNewSeen(version).catch((e) => console.warn('Was ist neu:', e));
      return;
    }
    getWhatsNewSeen().then(
      (seen) => {
        if (alive && seen !== version && whatsNewEntry(version, lang)) show('whatsNew');
      },
      (e) => console.warn('Was ist neu:', e),
    );
    return () => {
      alive = false;
    };
  }, [setupDone, version, lang, show]);

  // Header data: three independent calls; a later round wins over an earlier one.
  const round = useRef({ status: 0, playlists: 0, selection: 0 });
  useEffect(() => {
    const r = round.current;
    const s = ++r.status;
    const p = ++r.playlists;
    const c = ++r.selection;
    getUgcStatus().then(
      (v) => s === r.status && setUgcStatus(v ?? null),
      () => s === r.status && setUgcStatus(null),
    );
    listPlaylists().then(
      (v) => p === r.playlists && setPlaylist(activePlaylist(v)),
      () => p === r.playlists && setPlaylist(null),
    );
    getPubgSelection().then(
      (v) => c === r.selection && setCategories(selectedCategories(v)),
      () => c === r.selection && setCategories([]),
    );
  }, [libraryCount, headerRefresh]);

  // Colour scheme on the body and in storage.
  useEffect(() => {
    document.body.dataset.palette = palette;
    try {
      window.localStorage.setItem(PALETTE_KEY, palette);
    } catch {
      // a scheme that cannot be stored is used for this session only
    }
  }, [palette]);

  const onSetupClosed = () => {
    show('setup', false);
    raiseHeader();
    if (!firstRun.current) return;
    firstRun.current = false;
    analyzeCleanup().then(
      (a) => {
        if (cleanupFound(a)) show('cleanup');
      },
      (e) => console.warn('Aufräumen prüfen:', e),
    );
  };

  const closeWhatsNew = () => {
    show('whatsNew', false);
    if (version) setWhatsNewSeen(version).catch((e) => console.warn('Was ist neu:', e));
  };

  const troubled = problem !== null;
  const entry = version ? whatsNewEntry(version, lang) : null;
  const currentMode = MODES.find((m) => m.key === mode) ?? MODES[0];

  return (
    <div className="app" data-mode={mode}>
      {/* The window drags from the non-interactive parts of a drag region and toggles maximise on a double click there. */}
      <header className="app-header" data-drag-region="">
        <div className="brand">
          <img className="brand-logo" src="/brand/vantrel.svg" alt="Vantrel" width={40} height={40} />
          <div className="brand-text">
            <span className="brand-name">
              VAN<span className="brand-accent">TREL</span>
            </span>
            <button type="button" className="brand-version" onClick={() => show('about')}>
              by {MAKER} · v{version ?? '…'}
            </button>
          </div>
        </div>
        {!troubled && (
          <nav className="mode-switch" aria-label={t('modes.label')}>
            {MODES.map((m) => (
              <button
                key={m.key}
                type="button"
                className={`mode-btn mode-${m.key}`}
                aria-current={m.key === mode ? 'page' : undefined}
                aria-label={m.soon ? t('modes.soonLabel', { name: m.label }) : undefined}
                onClick={() => setMode(m.key)}
              >
                <img src={`/modes/${m.key}.svg`} alt="" width={26} height={26} />
                <span className="mode-label">{m.label}</span>
                {m.soon && (
                  <span className="mode-soon" aria-hidden="true">
                    {t('modes.soonBadge')}
                  </span>
                )}
              </button>
            ))}
          </nav>
        )}
        <div className="header-spacer" />
        {!troubled && (
          <>
            {mode === 'ugc' && ugcStatus && (ugcStatus.exists ? (
              <>
                <button
                  type="button"
                  className="ingame-status"
                  title={t('app.inPubg.title')}
                  onClick={() => {
                    setTab('library');
                    setShowRequest((prev) => nextShowRequest(prev, playlist, categories));
                  }}
                >
                  <span className="dot dot-ok" aria-hidden="true" />
                  <span className="ingame-status-text">
                    {t('app.inPubg.label', { name: inPubgName(t, playlist, categories), count: ugcStatus.mapCount })}
                  </span>
                </button>
                <InGameChooser
                  refreshKey={`${libraryCount}/${reloadKey}/${headerRefresh}`}
                  onChanged={() => {
                    raiseReload();
                    raiseHeader();
                  }}
                />
              </>
            ) : (
              <span className="ingame-status ingame-missing" title={ugcStatus.path}>
                <span className="dot dot-warn" aria-hidden="true" />
                {t('app.ugcFolder.missing')}
              </span>
            ))}
            <div className="palette-switch" role="group" aria-label={t('app.palette.label')}>
              {PALETTES.map((p) => {
                const label = t('app.palette.choose', { name: t(`app.palette.${p.key}`) });
                return (
                  <button
                    key={p.key}
                    type="button"
                    className="palette-swatch"
                    style={{ background: p.swatch }}
                    aria-pressed={palette === p.key}
                    aria-label={label}
                    title={label}
                    onClick={() => setPalette(p.key)}
                  />
                );
              })}
            </div>
            <button
              type="button"
              className="icon-btn"
              aria-label={t('shortcuts.open')}
              title={t('shortcuts.open')}
              onClick={() => show('shortcuts')}
            >
              <KeyboardIcon />
            </button>
            {CHAT_URL !== '' && (
              <button
                type="button"
                className="icon-btn"
                aria-label={t('app.discord')}
                title={t('app.discord')}
                onClick={() => openUrl(CHAT_URL).catch((e) => console.error('Discord-Link', e))}
              >
                <ChatIcon />
              </button>
            )}
            <button
              type="button"
              className="icon-btn"
              aria-label={t('settings.title')}
              title={t('settings.title')}
              onClick={() => show('settings')}
            >
              <GearIcon />
            </button>
          </>
        )}
        <WindowControls />
      </header>

      {!troubled && (
        <div className="subbar">
          {mode === 'ugc' && (
            <div className="tabs" role="tablist" aria-label={t('app.tabs.label')}>
              {(['library', 'inbox'] as const).map((key) => (
                <button
                  key={key}
                  type="button"
                  role="tab"
                  className="tab"
                  aria-selected={tab === key}
                  onClick={() => setTab(key)}
                >
                  {t(`app.tabs.${key}`)}
                  <span className="tab-count">{formatCount(key === 'library' ? libraryCount : inboxCount)}</span>
                </button>
              ))}
            </div>
          )}
        </div>
      )}

      <main className="app-main">
        {troubled ? (
          <StartupProblemScreen problem={problem} downloadUrl={DOWNLOAD_URL} onReveal={revealDatabase} />
        ) : (
          <>
            {startChecked && (
            <LibraryScreen
              onCountChange={setLibraryCount}
              reloadKey={reloadKey}
              onUgcChanged={raiseHeader}
              active={mode === 'ugc' && tab === 'library'}
              onCleanup={() => show('cleanup')}
              onFillInfos={() => show('fillInfos')}
              showRequest={showRequest}
            />
            )}
            <InboxScreen
              onCountChange={setInboxCount}
              onLibraryChanged={raiseReload}
              active={mode === 'ugc' && tab === 'inbox'}
            />
            {currentMode.soon && (
              <section className="coming-soon">
                <img src={`/modes/${currentMode.key}.svg`} alt="" width={76} height={76} />
                <p className="coming-soon-kicker">{t('comingSoon.kicker')}</p>
                <h1>{currentMode.label}</h1>
                <p>{t(`comingSoon.${currentMode.key}`)}</p>
                <p className="coming-soon-note">{t('comingSoon.note')}</p>
              </section>
            )}
          </>
        )}
      </main>

      <SessionLost />
      {open.shortcuts && <ShortcutsDialog onClose={() => show('shortcuts', false)} />}
      {open.settings && (
        <SettingsDialog
          onClose={() => show('settings', false)}
          onChanged={raiseReload}
          onAbout={() => setOpen((o) => ({ ...o, settings: false, about: true }))}
          onSetup={() => setOpen((o) => ({ ...o, settings: false, setup: true }))}
          onCleanup={() => setOpen((o) => ({ ...o, settings: false, cleanup: true }))}
        />
      )}
      {open.setup && !troubled && <SetupWizard onClose={onSetupClosed} />}
      {open.cleanup && !troubled && (
        <CleanupWizard
          onClose={() => show('cleanup', false)}
          onChanged={() => {
            raiseReload();
            raiseHeader();
          }}
        />
      )}
      {open.fillInfos && !troubled && (
        <FillInfosDialog
          onClose={() => show('fillInfos', false)}
          onChanged={() => {
            raiseReload();
            raiseHeader();
          }}
        />
      )}
      {open.about && (
        <AboutDialog
          version={version ?? ''}
          buildDate={BUILD_DATE}
          buildCommit={BUILD_COMMIT}
          links={MAKER_LINKS}
          downloadUrl={DOWNLOAD_URL}
          onWhatsNew={entry ? () => setOpen((o) => ({ ...o, about: false, whatsNew: true })) : undefined}
          onClose={() => show('about', false)}
        />
      )}
      {open.whatsNew && entry && version && !troubled && (
        <WhatsNewDialog version={version} entry={entry} onClose={closeWhatsNew} />
      )}
    </div>
  );
}

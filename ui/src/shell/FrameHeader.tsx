// The frame's header: the brand with the version (opens the about dialog),
// the mode switch, the in-game status, the colour scheme, the shortcuts, chat
// and settings buttons, and the window's own controls. With a start-up problem
// only the brand and the window controls remain.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { openUrl } from '../api/shell';
import { CHAT_URL } from './buildValues';
import { MODES, type ModeKey } from './frameLogic';
import { ChatIcon, GearIcon, KeyboardIcon } from './icons';
import { InGameStatus, type InGameStatusProps } from './InGameStatus';
import type { Palette } from './palette';
import { PaletteSwitch } from './PaletteSwitch';
import { WindowControls } from './WindowControls';

export interface FrameHeaderProps {
  troubled: boolean;
  mode: ModeKey;
  onMode: (mode: ModeKey) => void;
  version: string | null;
  palette: Palette;
  onPalette: (p: Palette) => void;
  inGame: InGameStatusProps;
  onAbout: () => void;
  onShortcuts: () => void;
  onSettings: () => void;
}

export function FrameHeader(props: FrameHeaderProps) {
  const { t } = useTranslation();
  const { troubled, mode, version } = props;
  const byline = t('app.byline', { version: version ?? '…' });
  return (
    // The window drags from the non-interactive parts of a drag region and toggles maximise on a double click there.
    <header className="app-header" data-drag-region="">
      <div className="brand">
        <img className="brand-logo" src="/brand/vantrel.svg" alt="Vantrel" width={40} height={40} />
        <div className="brand-text">
          <span className="brand-name">
            VAN<span className="brand-accent">TREL</span>
          </span>
          {/* A narrow window shortens the line to the version; its name stays whole. */}
          <button type="button" className="brand-version" aria-label={byline} title={byline} onClick={props.onAbout}>
            <span className="brand-version-full">{byline}</span>
            <span className="brand-version-short" aria-hidden="true">
              {t('app.bylineShort', { version: version ?? '…' })}
            </span>
          </button>
        </div>
      </div>
      {!troubled && <ModeSwitch mode={mode} onMode={props.onMode} />}
      <div className="header-spacer" />
      {!troubled && (
        <>
          {mode === 'ugc' && <InGameStatus {...props.inGame} />}
          <PaletteSwitch palette={props.palette} onChange={props.onPalette} />
          <IconButton label={t('shortcuts.open')} onClick={props.onShortcuts}>
            <KeyboardIcon />
          </IconButton>
          {CHAT_URL !== '' && (
            <IconButton
              label={t('app.discord')}
              onClick={() => openUrl(CHAT_URL).catch((e) => console.error('Discord-Link', e))}
            >
              <ChatIcon />
            </IconButton>
          )}
          <IconButton label={t('settings.title')} onClick={props.onSettings}>
            <GearIcon />
          </IconButton>
        </>
      )}
      <WindowControls />
    </header>
  );
}

function ModeSwitch({ mode, onMode }: { mode: ModeKey; onMode: (mode: ModeKey) => void }) {
  const { t } = useTranslation();
  return (
    <nav className="mode-switch" aria-label={t('modes.label')}>
      {MODES.map((m) => (
        <button
          key={m.key}
          type="button"
          className={`mode-btn mode-${m.key}`}
          aria-current={m.key === mode ? 'page' : undefined}
          aria-label={m.soon ? t('modes.soonLabel', { name: m.label }) : undefined}
          onClick={() => onMode(m.key)}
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
  );
}

function IconButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className="icon-btn" aria-label={label} title={label} onClick={onClick}>
      {children}
    </button>
  );
}

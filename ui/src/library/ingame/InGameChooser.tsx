// The header's drop-down beside the in-game status: every list that can go
// into the game with its activate entry, the live mark, and the notices of
// the selection. Choosing an entry opens the confirmation.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import './ingame.css';
import { notice, activateEntry, categoryLabel, chooserTargets, isLive, playlistName, type Ask } from './selectionLogic';
import { SelectionDialog } from './SelectionDialog';
import { LiveMark, SelectionNotices } from './SelectionNotices';
import { useInGameSelection } from './useInGameSelection';

export interface InGameChooserProps {
  /** After a selection command succeeded. */
  onChanged: () => void;
}

export function InGameChooser({ onChanged }: InGameChooserProps) {
  const { t } = useTranslation();
  const sel = useInGameSelection(onChanged);
  const [menuOpen, setMenuOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const { live, preview, playlists, busy, asked } = sel;

  // A skipped list or an error outside the dialog opens the panel that shows it.
  useEffect(() => {
    if (!asked && (sel.skipped.length > 0 || sel.error !== '')) setMenuOpen(true);
  }, [asked, sel.skipped, sel.error]);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setMenuOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setMenuOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    window.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      window.removeEventListener('keydown', onKey);
    };
  }, [menuOpen]);

  const open = (ask: Ask) => {
    setMenuOpen(false);
    sel.open(ask);
  };
  const toggle = () => {
    if (!menuOpen) sel.reload();
    setMenuOpen((o) => !o);
  };
  const label = t('menu.activate');
  const warn = live.emptyActive || notice(t, live, preview) !== null;

  return (
    <div className="ingame-chooser" ref={root}>
      <button
        type="button"
        className={`ingame-toggle${warn ? ' ingame-toggle-warn' : ''}`}
        aria-label={label}
        title={label}
        aria-haspopup="true"
        aria-expanded={menuOpen}
        onClick={toggle}
      >
        ▾
      </button>
      {menuOpen && (
        <div className="ingame-panel" data-menu-open="true" role="group" aria-label={label}>
          <SelectionNotices
            live={live}
            preview={preview}
            skipped={sel.skipped}
            error={asked ? '' : sel.error}
            busy={busy}
            onOpen={open}
          />
          <ul className="ingame-list">
            {live.liveCategories.length > 0 && (
              <li className="ingame-row">
                <span className="ingame-row-name">{categoryLabel(t, live.liveCategories)}</span>
                <LiveMark emptyActive={live.emptyActive} />
              </li>
            )}
            {chooserTargets(playlists).map((p) => {
              const name = p ? playlistName(t, p) : t('library.sidebar.allMaps');
              const entry = activateEntry(t, live, p, busy);
              return (
                <li key={p ? p.id : 'all'} className="ingame-row" role="group" aria-label={name}>
                  <span className="ingame-row-name">{name}</span>
                  {isLive(live, p) && <LiveMark emptyActive={live.emptyActive} />}
                  <button
                    type="button"
                    className="ingame-activate"
                    disabled={entry.disabled}
                    onClick={() => open({ kind: 'playlist', playlist: p, mode: 'activate' })}
                  >
                    <span aria-hidden="true">▶ </span>
                    {entry.label}
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      )}
      {asked && (
        <SelectionDialog asked={asked} busy={busy} error={sel.error} onCancel={sel.close} onConfirm={() => void sel.confirm()} />
      )}
    </div>
  );
}

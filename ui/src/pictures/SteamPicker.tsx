// The Steam screenshot picker: the game's F12 shots of the found or chosen
// folder, grouped by day, newest first; the chosen ones are copied to the map
// in the order they were picked. It lies above the edit dialog and takes
// Escape before the dialog's own listener can see it.
import { memo, useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import {
  addSteamScreenshots,
  listSteamScreenshots,
  setSteamFolder,
  type SteamListing,
  type SteamShotEntry,
} from '../api/commands';
import { openDialog } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { Modal } from '../common/Modal';
import { errorText } from '../library/tab/actions';
import { SteamThumb } from './SteamThumb';
import { groupShotsByDay, tileTime } from './steamDays';
import { importFailureText, keepSelectable, toggleShot } from './steamLogic';
import './pictures.css';

export interface SteamPickerProps {
  mapId: number;
  onClose: () => void;
  /** After an import that added at least one picture. */
  onAdded: () => void;
  /** The present moment for the day headings; the clock's at each display when absent. */
  now?: Date;
}

interface TileProps {
  shot: SteamShotEntry;
  /** Place in the selection counted from 1; 0 when not selected. */
  position: number;
  busy: boolean;
  onToggle: (shot: SteamShotEntry) => void;
}

const SteamTile = memo(function SteamTile({ shot, position, busy, onToggle }: TileProps) {
  const { t } = useTranslation();
  const time = tileTime(shot.takenAt);
  const label = t('steam.tile', { name: shot.name, time }) + (shot.alreadyAdded ? t('steam.tileAdded') : '');
  return (
    <button
      type="button"
      className={`steam-tile${position > 0 ? ' is-selected' : ''}${shot.alreadyAdded ? ' is-added' : ''}`}
      aria-label={label}
      aria-pressed={position > 0}
      title={shot.alreadyAdded ? t('steam.addedTitle') : shot.name}
      disabled={shot.alreadyAdded || busy}
      onClick={() => onToggle(shot)}
    >
      <SteamThumb id={shot.id} name={shot.name} />
      <span className="steam-tile-time">{time}</span>
      {position > 0 && <span className="steam-tile-number">{position}</span>}
      {shot.alreadyAdded && <span className="steam-tile-added">{t('steam.added')}</span>}
    </button>
  );
});

export function SteamPicker({ mapId, onClose, onAdded, now }: SteamPickerProps) {
  const { t, i18n } = useTranslation();
  const [listing, setListing] = useState<SteamListing | null>(null);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  const load = useCallback(async () => {
    try {
      const fresh = await listSteamScreenshots(mapId);
      setListing(fresh);
      setSelection((sel) => keepSelectable(sel, fresh));
    } catch (e) {
      setError(errorText(e));
    }
  }, [mapId]);

  useEffect(() => {
    void load();
  }, [load]);

  // Escape closes the picker only: taken on the way down, before the edit
  // dialog's listener on the way up.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      e.preventDefault();
      closeRef.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const onToggle = useCallback((shot: SteamShotEntry) => setSelection((sel) => toggleShot(sel, shot)), []);

  const storeFolder = async (path: string | null) => {
    setBusy(true);
    setError('');
    try {
      await setSteamFolder(path);
      setSelection([]);
      await load();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const chooseFolder = async () => {
    let picked: string | string[] | null;
    try {
      picked = await openDialog({ directory: true, multiple: false, title: t('steam.pickTitle') });
    } catch (e) {
      setError(errorText(e));
      return;
    }
    if (typeof picked === 'string') await storeFolder(picked);
  };

  const add = async () => {
    if (selection.length === 0) return;
    setBusy(true);
    setError('');
    try {
      const result = await addSteamScreenshots(mapId, selection);
      if (result.added > 0) onAdded();
      if (result.failed.length === 0) {
        onClose();
        return;
      }
      setError(importFailureText(result, selection.length, t));
      setSelection([]);
      await load();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const shots = listing?.shots ?? [];
  const hasShots = !!listing?.found && shots.length > 0;
  const positions = new Map(selection.map((id, i) => [id, i + 1]));
  const chooseButton = (
    <button type="button" className="btn btn-small" disabled={busy} onClick={() => void chooseFolder()}>
      {t('steam.chooseFolder')}
    </button>
  );

  let body;
  if (!listing) {
    body = !error && <p className="dim">{t('steam.searching')}</p>;
  } else if (!listing.found) {
    body = (
      <div className="steam-empty">
        <h3>{listing.source === 'chosen' ? t('steam.chosenGone') : t('steam.notFound')}</h3>
        <p className="dim">{t('steam.chooseHint')}</p>
        {chooseButton}
      </div>
    );
  } else if (shots.length === 0) {
    body = (
      <div className="steam-empty">
        <h3>{t('steam.none')}</h3>
        <p className="dim">{t('steam.elsewhere')}</p>
        {chooseButton}
      </div>
    );
  } else {
    const groups = groupShotsByDay(shots, now ?? new Date(), i18n.language);
    body = (
      <>
        {listing.truncated && <p className="dim">{t('steam.truncated')}</p>}
        {groups.map((g) => (
          <section key={g.key} className="steam-day" role="group" aria-label={g.heading}>
            <h3 className="steam-day-head">{g.heading}</h3>
            <div className="steam-grid">
              {g.shots.map((s) => (
                <SteamTile key={s.id} shot={s} position={positions.get(s.id) ?? 0} busy={busy} onToggle={onToggle} />
              ))}
            </div>
          </section>
        ))}
      </>
    );
  }

  return createPortal(
    <Modal label={t('images.fromSteam')} onClose={onClose} className="steam-sheet" backdropClassName="steam-layer">
      <header className="steam-head">
        <h2>{t('images.fromSteam')}</h2>
        <button type="button" className="btn btn-small" onClick={onClose}>
          {t('common.close')}
        </button>
      </header>
      <div className="steam-body">
        {error && <ErrorNotice message={error} />}
        {body}
      </div>
      <footer className="steam-foot">
        <div className="steam-foot-side">
          {hasShots && (
            <button type="button" className="btn btn-small" disabled={busy} onClick={() => void chooseFolder()}>
              {t('steam.otherFolder')}
            </button>
          )}
          {listing?.source === 'chosen' && (
            <button type="button" className="btn btn-small" disabled={busy} onClick={() => void storeFolder(null)}>
              {t('steam.backToAuto')}
            </button>
          )}
        </div>
        <div className="steam-foot-side">
          {hasShots && <span className="dim steam-copy-hint">{t('steam.copyHint')}</span>}
          <button
            type="button"
            className="btn btn-primary"
            disabled={busy || selection.length === 0}
            onClick={() => void add()}
          >
            {t('steam.takeOver', { count: selection.length })}
          </button>
        </div>
      </footer>
    </Modal>,
    document.body,
  );
}

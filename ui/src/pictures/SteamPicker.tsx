// The Steam screenshot picker: the game's F12 shots of the found or chosen
// folder, grouped by day, newest first; the chosen ones are copied to the map
// in the order they were picked. It lies above the edit dialog and takes
// Escape before the dialog's own listener can see it.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { TFunction } from 'i18next';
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
import { useBusyAction } from '../library/dialogs/useBusyAction';
import { errorText } from '../common/errorText';
import { SteamThumb } from './SteamThumb';
import { dayHeight, groupShotsByDay, metricsForWidth, tileTime, type DayGroup, type TileMetrics } from './steamDays';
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

// Tiles are drawn in slices: the first at once, the rest a slice per turn of
// the event loop, so that 5,000 shots neither hold up the first view nor a
// scroll for long.
const FIRST_TILES = 60;
const MORE_TILES = 80;

interface TileProps {
  t: TFunction;
  shot: SteamShotEntry;
  /** Place in the selection counted from 1; 0 when not selected. */
  position: number;
  busy: boolean;
  onToggle: (shot: SteamShotEntry) => void;
}

// The texts come from the picker: thousands of tiles need no language listener each.
const SteamTile = memo(function SteamTile({ t, shot, position, busy, onToggle }: TileProps) {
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
      <SteamThumb id={shot.id} name={shot.name} noPreview={t('steam.noPreview')} />
      <span className="steam-tile-time">{time}</span>
      {position > 0 && <span className="steam-tile-number">{position}</span>}
      {shot.alreadyAdded && <span className="steam-tile-added">{t('steam.added')}</span>}
    </button>
  );
});

interface DayProps extends Omit<TileProps, 'shot' | 'position'> {
  heading: string;
  shots: readonly SteamShotEntry[];
  positions: ReadonlyMap<string, number>;
  /** The day's whole height, estimated before its tiles are drawn: the scrollbar does not jump as they come. */
  height: number;
}

// A day whose tiles are all drawn keeps its props while later days are drawn.
const SteamDay = memo(function SteamDay({ heading, shots, positions, height, ...tile }: DayProps) {
  return (
    <section
      className="steam-day"
      role="group"
      aria-label={heading}
      style={{ minHeight: height, containIntrinsicSize: `auto ${height}px` }}
    >
      <h3 className="steam-day-head">{heading}</h3>
      <div className="steam-grid">
        {shots.map((s) => (
          <SteamTile key={s.id} {...tile} shot={s} position={positions.get(s.id) ?? 0} />
        ))}
      </div>
    </section>
  );
});

/** Every day, with at most `count` tiles drawn in all; a day cut short or not reached gets a shorter list, and its whole length for its height. */
function drawnDays(groups: readonly DayGroup[], count: number): (DayGroup & { total: number })[] {
  let left = count;
  return groups.map((g) => {
    const take = Math.max(0, Math.min(left, g.shots.length));
    left -= take;
    return { ...g, shots: take === g.shots.length ? g.shots : g.shots.slice(0, take), total: g.shots.length };
  });
}

/** The grid's layout as drawn: measured from its first day, else from the body's width. */
function useTileMetrics(body: HTMLElement | null, drawnKey: unknown): TileMetrics {
  const [metrics, setMetrics] = useState<TileMetrics>(() => metricsForWidth(800));
  useLayoutEffect(() => {
    if (!body) return;
    const measure = () => {
      const grid = body.querySelector<HTMLElement>('.steam-grid');
      const width = grid?.clientWidth || body.clientWidth - 32;
      // Not laid out (hidden, or no layout at all): the estimate stays as it was.
      if (width <= 0) return;
      const next = metricsForWidth(width);
      const tiles = grid ? ([...grid.children].slice(0, 64) as HTMLElement[]) : [];
      if (tiles.length > 0 && tiles[0].offsetHeight > 0) {
        next.tile = tiles[0].offsetHeight;
        // The first row counts the columns only when a second row follows it.
        const firstRow = tiles.filter((x) => x.offsetTop === tiles[0].offsetTop).length;
        if (firstRow < tiles.length) next.columns = firstRow;
      }
      setMetrics((m) => (m.columns === next.columns && Math.abs(m.tile - next.tile) < 0.5 ? m : next));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [body, drawnKey]);
  return metrics;
}

export function SteamPicker({ mapId, onClose, onAdded, now }: SteamPickerProps) {
  const { t, i18n } = useTranslation();
  const [listing, setListing] = useState<SteamListing | null>(null);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState<string[]>([]);
  const { busy, run } = useBusyAction(setError);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  // How many tiles of which listing are drawn so far.
  const [drawn, setDrawn] = useState<{ of: SteamListing | null; count: number }>({ of: null, count: FIRST_TILES });
  const tileCount = drawn.of === listing ? drawn.count : FIRST_TILES;
  const total = listing?.shots.length ?? 0;
  useEffect(() => {
    if (!listing || tileCount >= total) return;
    const next = setTimeout(() => setDrawn({ of: listing, count: tileCount + MORE_TILES }), 0);
    return () => clearTimeout(next);
  }, [listing, tileCount, total]);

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

  const storeFolder = (path: string | null) =>
    run(async () => {
      await setSteamFolder(path);
      setSelection([]);
      await load();
    });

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

  const add = () =>
    run(async () => {
      if (selection.length === 0) return;
      const result = await addSteamScreenshots(mapId, selection);
      if (result.added > 0) onAdded();
      if (result.failed.length === 0) {
        onClose();
        return;
      }
      setError(importFailureText(result, selection.length, t));
      setSelection([]);
      await load();
    });

  const shots = listing?.shots ?? [];
  const hasShots = !!listing?.found && shots.length > 0;
  const positions = useMemo(() => new Map(selection.map((id, i) => [id, i + 1])), [selection]);
  const lang = i18n.language;
  const days = useMemo(() => groupShotsByDay(listing?.shots ?? [], now ?? new Date(), lang), [listing, now, lang]);
  const [bodyEl, setBodyEl] = useState<HTMLDivElement | null>(null);
  const metrics = useTileMetrics(bodyEl, days.length > 0 && tileCount > 0 ? days[0].key : null);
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
    body = (
      <>
        {listing.truncated && <p className="dim">{t('steam.truncated')}</p>}
        {drawnDays(days, tileCount).map((g) => (
          <SteamDay
            key={g.key}
            heading={g.heading}
            shots={g.shots}
            height={dayHeight(g.total, metrics)}
            positions={positions}
            t={t}
            busy={busy}
            onToggle={onToggle}
          />
        ))}
      </>
    );
  }

  return createPortal(
    <Modal label={t('images.fromSteam')} onClose={onClose} className="steam-sheet" backdropClassName="steam-layer">
      <header className="modal-header steam-head">
        <h2>{t('images.fromSteam')}</h2>
        <button type="button" className="btn btn-small" onClick={onClose}>
          {t('common.close')}
        </button>
      </header>
      <div className="steam-body" ref={setBodyEl}>
        {error && <ErrorNotice message={error} />}
        {body}
      </div>
      <footer className="modal-footer">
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

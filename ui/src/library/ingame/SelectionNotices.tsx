// The live mark, the notices on an empty or out-of-line selection, the list
// of maps the last selection command could not move, and its error.
import { useTranslation } from 'react-i18next';
import type { PlacementPreview, SkippedMap } from '../../api/commands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { LIVE_MARK, liveMarkTitle, notice, skippedLines, type Ask, type LiveState } from './selectionLogic';

export function LiveMark({ emptyActive }: { emptyActive: boolean }) {
  const { t } = useTranslation();
  return (
    <span className={`live-mark${emptyActive ? ' live-mark-empty' : ''}`} title={liveMarkTitle(t, emptyActive)}>
      {LIVE_MARK}
    </span>
  );
}

export interface SelectionNoticesProps {
  live: LiveState;
  preview: PlacementPreview | null;
  skipped: SkippedMap[];
  error: string;
  busy: boolean;
  onOpen: (ask: Ask) => void;
}

export function SelectionNotices({ live, preview, skipped, error, busy, onOpen }: SelectionNoticesProps) {
  const { t } = useTranslation();
  const n = notice(t, live, preview);
  return (
    <>
      {n && (
        <div className={`selection-notice selection-notice-${n.kind}`} role="status">
          <p>{n.text}</p>
          <button type="button" className="btn" disabled={busy} onClick={() => onOpen(n.ask)}>
            {n.button}
          </button>
        </div>
      )}
      {skipped.length > 0 && (
        <div className="selection-notice selection-notice-skipped" role="status">
          <p>{t('switch.skipped', { count: skipped.length })}</p>
          <ul>
            {skippedLines(skipped).map((line, i) => (
              <li key={i}>{line}</li>
            ))}
          </ul>
        </div>
      )}
      {error !== '' && <ErrorNotice message={error} />}
    </>
  );
}

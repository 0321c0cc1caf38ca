// The file name of one map with the proposal and its "Match" button, and the
// list of earlier names with their restore buttons.
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { applyRenameMap, listFilenameHistory, previewRenameMap, restoreFilename, type HistoryEntry, type MapRecord } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { formatTimestamp } from '../../common/format';
import { errorText } from '../../common/errorText';
import { useBusyAction } from './useBusyAction';
import { nameDiffers, newestFirst, originalRowDue, restorableRows, withoutNumber } from './renameLogic';

export interface FileNameRowsProps {
  map: MapRecord;
  /** The proposal to show (the edit dialog's live preview, else the record's). */
  proposal: string;
  beforeApply?: () => Promise<void>;
  onApplied: () => void;
  extra?: ReactNode;
  /** The texts of the in-game number row (the edit dialog's by default). */
  numberKeys?: { label: string; value: string };
}

const DIALOG_NUMBER = { label: 'detail.number', value: 'detail.numberText' };

export function FileNameRows({ map, proposal, beforeApply, onApplied, extra, numberKeys = DIALOG_NUMBER }: FileNameRowsProps) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(proposal);
  const [changed, setChanged] = useState(false);
  const [conflict, setConflict] = useState('');
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  useEffect(() => setShown(proposal), [proposal]);

  const prefix = map.pubgPrefix;
  const differs = nameDiffers(map, shown);
  const match = () =>
    run(async () => {
      setChanged(false);
      setConflict('');
      if (beforeApply) await beforeApply();
      const p = await previewRenameMap(map.id);
      if (withoutNumber(p.proposedFilename, prefix) !== withoutNumber(shown, prefix)) {
        setShown(p.proposedFilename);
        setChanged(true);
        return;
      }
      if (p.conflict) {
        setConflict(p.conflict);
        return;
      }
      if (p.changes) await applyRenameMap(map.id);
      onApplied();
    });

  return (
    <div className="file-rows">
      <div className="fact-row">
        <span className="fact-key">{t('detail.fileName')}</span>
        <span className="fact-value">
          <span className="mono">{withoutNumber(map.filename, prefix)}</span>
          {differs && <span className="chip chip-warn">{t('detail.differs')}</span>}
          {extra}
        </span>
      </div>
      {differs && (
        <div className="fact-row">
          <span className="fact-key">{t('detail.suggestion')}</span>
          <span className="fact-value">
            <span className="mono">{withoutNumber(shown, prefix)}</span>
            <button type="button" className="btn btn-small" title={t('detail.matchTitle')} disabled={busy} onClick={() => void match()}>
              {busy ? t('detail.matching') : t('detail.match')}
            </button>
            {changed && <span className="warn-text">{t('detail.suggestionChanged')}</span>}
            {conflict && <span className="warn-text">{t('detail.conflict', { conflict })}</span>}
            {error && <ErrorNotice message={error} />}
          </span>
        </div>
      )}
      {prefix && (
        <div className="fact-row">
          <span className="fact-key">{t(numberKeys.label)}</span>
          <span className="fact-value">{t(numberKeys.value, { number: prefix.trim() })}</span>
        </div>
      )}
    </div>
  );
}

export interface FilenameHistoryProps {
  map: MapRecord;
  readOnly?: boolean;
  beforeRestore?: () => Promise<void>;
  onRestored: () => void;
}

export function FilenameHistory({ map, readOnly = false, beforeRestore, onRestored }: FilenameHistoryProps) {
  const { t, i18n } = useTranslation();
  const [rows, setRows] = useState<HistoryEntry[] | null>(null);
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const load = useCallback(async () => {
    try {
      setRows(newestFirst(await listFilenameHistory(map.id)));
    } catch (e) {
      setError(errorText(e));
      setRows([]);
    }
  }, [map.id]);
  useEffect(() => {
    setRows(null);
    setError('');
    void load();
  }, [load]);
  if (rows === null) return null;

  const archived = map.status === 'archived';
  const present = map.filename;
  const originalDue = originalRowDue(map.originalFilename, present, map.pubgPrefix, rows);
  if (rows.length === 0 && !error && !originalDue) return null;
  const buttons = restorableRows(rows, present, map.pubgPrefix, readOnly);
  const restore = (e: React.MouseEvent, r: HistoryEntry) => {
    if (e.detail > 1) return;
    return run(async () => {
      if (beforeRestore) await beforeRestore();
      await restoreFilename(map.id, r.oldFilename);
      onRestored();
      await load();
    });
  };
  return (
    <div className="history">
      {(rows.length > 0 || error) && <h4 className="history-head">{t('history.title')}</h4>}
      {error && <ErrorNotice message={error} />}
      {archived && rows.length > 0 && <p className="dim">{t('history.archivedHint')}</p>}
      {rows.length > 0 && (
        <ul className="history-list">
          {rows.map((r) => (
            <li key={r.id}>
              <span className="mono">{r.oldFilename}</span>{' '}
              <span className="dim">
                {t(`history.source.${r.source}`, { defaultValue: r.source })} · {formatTimestamp(r.changedAt, i18n.language)}
              </span>
              {buttons.has(r.id) && (
                <button type="button" className="btn btn-small" disabled={busy || archived} onClick={(e) => void restore(e, r)}>
                  {t('history.restore')}
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {rows.some((r) => r.source === 'version') && <p className="dim">{t('history.versionHint')}</p>}
      {originalDue && (
        <div className="fact-row">
          <span className="fact-key">{t('history.original')}</span>
          <span className="fact-value mono">{map.originalFilename}</span>
        </div>
      )}
    </div>
  );
}

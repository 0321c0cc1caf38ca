// "Match file names …" for several maps: the preview of every rename, then
// the renames with their progress and what came of them. Nothing is ever
// overwritten.
import { useEffect, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { previewRenameMany, renameMany, type BulkRenameRow, type ItemResult } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import type { Progress } from '../../common/progress';
import { WorkProgress } from '../../common/WorkProgress';
import { errorText } from '../../common/errorText';
import { bulkGroups, renameInBatches } from './renameLogic';
import { useBusyAction } from './useBusyAction';
import './dialogs.css';

export interface BulkRenameDialogProps {
  ids: number[];
  onClose: () => void;
  onChanged: () => void;
}

export function BulkRenameDialog({ ids, onClose, onChanged }: BulkRenameDialogProps) {
  const { t } = useTranslation();
  const [rows, setRows] = useState<BulkRenameRow[] | null>(null);
  const [results, setResults] = useState<ItemResult[] | null>(null);
  const [error, setError] = useState('');
  const [progress, setProgress] = useState<Progress | null>(null);
  const { busy, busyRef, run } = useBusyAction(setError);

  useEffect(() => {
    previewRenameMany(ids).then(setRows, (e) => {
      setError(errorText(e));
      setRows([]);
    });
  }, [ids]);

  const g = bulkGroups(rows ?? []);
  const close = () => {
    if (!busyRef.current) onClose();
  };
  const rename = (e: MouseEvent) => {
    if (e.detail > 1) return;
    return run(async () => {
      try {
        setResults(await renameInBatches(g.toRename.map((r) => r.id), renameMany, setProgress));
      } finally {
        // Batches done before a failure have renamed their maps.
        setProgress(null);
        onChanged();
      }
    });
  };

  const hint = [
    t('bulkRename.willRename', { count: g.toRename.length, total: rows?.length ?? 0 }),
    g.unchanged.length > 0 ? t('bulkRename.already', { count: g.unchanged.length }) : '',
    g.withProblem.length > 0 ? t('bulkRename.withProblem', { count: g.withProblem.length }) : '',
    t('bulkRename.never'),
  ].join('');
  const failed = (results ?? []).filter((r) => !r.ok);
  const nameOf = (id: number) => rows?.find((r) => r.id === id)?.currentFilename ?? `#${id}`;

  return (
    <Modal label={t('bulkRename.title')} onClose={close} className="merge-sheet">
      <header className="sheet-head">
        <h2>{t('bulkRename.title')}</h2>
        <button type="button" className="btn btn-small" disabled={busy} onClick={close}>
          {t('common.close')}
        </button>
      </header>
      <div className="sheet-body">
        {rows === null ? (
          <p className="dim">{t('bulkRename.loading')}</p>
        ) : progress ? (
          <WorkProgress label={t('bulkRename.renaming')} progress={progress} />
        ) : results ? (
          <div role="status">
            <p>
              {t('bulkRename.renamed', { count: results.length - failed.length })}
              {failed.length > 0 && t('bulkRename.failed', { count: failed.length })}
              {t('bulkRename.undoHint')}
            </p>
            {failed.length > 0 && (
              <ul className="history-list">
                {failed.map((r) => (
                  <li key={r.id}>
                    <span className="mono">{nameOf(r.id)}</span>: {r.error}
                  </li>
                ))}
              </ul>
            )}
          </div>
        ) : (
          <>
            <p className="dim">{hint}</p>
            <ul className="history-list">
              {rows
                .filter((r) => r.changes)
                .map((r) => (
                  <li key={r.id} className={r.problem ? 'warn-text' : undefined}>
                    <span className="mono">{r.currentFilename}</span> → <span className="mono">{r.proposedFilename}</span>
                    {r.problem && <span>⚠ {r.problem}</span>}
                  </li>
                ))}
            </ul>
          </>
        )}
        {error && <ErrorNotice message={error} />}
      </div>
      {!results && (
        <footer className="sheet-foot">
          <button
            type="button"
            className="btn btn-primary"
            disabled={busy || rows === null || g.toRename.length === 0}
            onClick={(e) => void rename(e)}
          >
            {t('bulkRename.rename', { count: g.toRename.length })}
          </button>
        </footer>
      )}
    </Modal>
  );
}

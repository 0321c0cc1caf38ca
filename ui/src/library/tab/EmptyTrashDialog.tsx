// Emptying the trash: the question, then the maps going one by one with
// their progress, then what came of it.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DeleteOutcome, LocalMap } from '../../api/commands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { errorText } from '../../common/errorText';
import { Modal } from '../../common/Modal';
import type { Progress } from '../../common/progress';
import { WorkProgress } from '../../common/WorkProgress';
import { ConfirmDialog } from './dialogs';

export interface EmptyTrashDialogProps {
  trashed: LocalMap[];
  run: (trashed: LocalMap[], onProgress: (p: Progress) => void) => Promise<DeleteOutcome>;
  onClose: () => void;
}

type Step = { kind: 'ask' } | { kind: 'running'; progress: Progress } | { kind: 'done'; outcome: DeleteOutcome | null; error: string };

export function EmptyTrashDialog({ trashed, run, onClose }: EmptyTrashDialogProps) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>({ kind: 'ask' });
  const title = t('library.trash.emptyTitle');

  if (step.kind === 'ask') {
    const go = async () => {
      setStep({ kind: 'running', progress: { done: 0, total: trashed.length } });
      try {
        const outcome = await run(trashed, (progress) => setStep({ kind: 'running', progress }));
        setStep({ kind: 'done', outcome, error: '' });
      } catch (e) {
        setStep({ kind: 'done', outcome: null, error: errorText(e) });
      }
    };
    return (
      <ConfirmDialog
        title={title}
        text={t('library.trash.emptyText', { count: trashed.length })}
        confirm={t('library.trash.empty')}
        danger
        busy={false}
        onCancel={onClose}
        onConfirm={() => void go()}
      />
    );
  }
  const running = step.kind === 'running';
  const heading = running ? t('library.trash.empty') : t('library.trash.emptiedTitle');
  return (
    <Modal label={heading} onClose={() => !running && onClose()} backdropCloses={!running} className="lib-dialog work-dialog">
      <h2>{heading}</h2>
      {running ? (
        <WorkProgress label={t('library.trash.emptying')} progress={step.progress} />
      ) : (
        <div role="status">
          {step.outcome && <p>{t('library.trash.emptied', { count: step.outcome.deleted })}</p>}
          {step.outcome && step.outcome.problems.length > 0 && (
            <ErrorNotice message={t('library.trash.notDeleted', { list: step.outcome.problems.join(' · ') })} />
          )}
          {step.error && <ErrorNotice message={step.error} />}
        </div>
      )}
      <div className="dialog-actions">
        <button type="button" className="btn btn-primary" disabled={running} onClick={onClose}>
          {t('common.close')}
        </button>
      </div>
    </Modal>
  );
}

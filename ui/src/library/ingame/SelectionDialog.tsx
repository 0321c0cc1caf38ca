// The confirmation of a new in-game selection: the preview in words, then
// the user commits or cancels.
import { useTranslation } from 'react-i18next';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { confirmLabel, dialogBody, dialogTitle } from './selectionLogic';
import type { Asked } from './useInGameSelection';

export interface SelectionDialogProps {
  asked: Asked;
  busy: boolean;
  error: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function SelectionDialog({ asked, busy, error, onCancel, onConfirm }: SelectionDialogProps) {
  const { t } = useTranslation();
  const { ask, preview, missingItems } = asked;
  const title = dialogTitle(t, ask);
  const confirm = confirmLabel(t, ask, preview);
  return (
    <Modal label={title} onClose={onCancel} className="selection-sheet">
      <header className="modal-header">
        <h2>{title}</h2>
      </header>
      <div className="modal-body selection-body" aria-busy={preview === null}>
        {preview === null ? (
          <p className="selection-wait">{t('switch.wait')}</p>
        ) : (
          dialogBody(t, ask, preview, missingItems).map((b, i) =>
            b.kind === 'text' ? (
              <p key={i}>{b.text}</p>
            ) : (
              <section key={i} className="selection-order" aria-label={b.label}>
                <h3>{b.label}</h3>
                <ol>
                  {b.names.map((n, j) => (
                    <li key={j}>{n}</li>
                  ))}
                </ol>
                {b.more && <p className="selection-more">{b.more}</p>}
              </section>
            ),
          )
        )}
        {error !== '' && <ErrorNotice message={error} />}
      </div>
      <footer className="modal-footer selection-footer">
        <button type="button" className="btn" disabled={busy} onClick={onCancel}>
          {t('common.cancel')}
        </button>
        {confirm !== null && (
          <button type="button" className="btn btn-primary" disabled={busy} onClick={onConfirm}>
            {confirm}
          </button>
        )}
      </footer>
    </Modal>
  );
}

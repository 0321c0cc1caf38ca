// The question before the undo of the last tidy-up, in the link row. It takes
// the focus to its cancel button, since the link that opened it is gone.
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

export interface UndoConfirmProps {
  count: number;
  busy: boolean;
  onCancel: () => void;
  onReset: () => void;
}

export function UndoConfirm({ count, busy, onCancel, onReset }: UndoConfirmProps) {
  const { t } = useTranslation();
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  const question = t('settings.cleanup.undoConfirm', { count });
  return (
    <div className="settings-undo-confirm" role="group" aria-label={question}>
      <p className="settings-undo-question">
        <strong>{question}</strong>
      </p>
      <p className="settings-hint">{t('settings.cleanup.undoHint')}</p>
      <div className="settings-undo-buttons">
        <button type="button" className="btn btn-small" ref={cancel} disabled={busy} onClick={onCancel}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-small btn-primary" disabled={busy} onClick={onReset}>
          {t('settings.cleanup.undoDo')}
        </button>
      </div>
    </div>
  );
}

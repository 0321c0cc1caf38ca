// The note above the grid after a merge, with its undo. It lives in the
// library tab's memory only: a new merge replaces it.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { undoVersionMerge } from '../../api/dialogCommands';
import { errorText } from '../../common/errorText';
import type { MergeNote } from './MergeDialog';

export interface MergeUndoNoteProps {
  note: MergeNote;
  onHide: () => void;
  /** Sets the tab's error banner; "" clears it. */
  onError: (text: string) => void;
  onReload: () => void;
}

export function MergeUndoNote({ note, onHide, onError, onReload }: MergeUndoNoteProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const undo = async () => {
    setBusy(true);
    onError('');
    try {
      const text = await undoVersionMerge(note.goneId);
      onHide();
      if (text) onError(text);
    } catch (e) {
      onError(errorText(e));
    } finally {
      setBusy(false);
      onReload();
    }
  };
  return (
    <div className="lib-note" role="status">
      {t('link.undoNote', { gone: note.gone, keep: note.keep })}
      <button type="button" className="btn btn-small" disabled={busy} onClick={() => void undo()}>
        {t('link.undo')}
      </button>
      <button type="button" className="btn btn-small" disabled={busy} aria-label={t('link.closeNote')} title={t('link.closeNote')} onClick={onHide}>
        ×
      </button>
    </div>
  );
}

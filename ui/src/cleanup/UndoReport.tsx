// The undo report, its line breaks kept; names and messages are plain text.
import { useTranslation } from 'react-i18next';
import type { UndoResult } from '../api/commands';
import { undoReportText } from './undoReport';
import './undoReport.css';

export function UndoReport({ result }: { result: UndoResult }) {
  const { t } = useTranslation();
  return (
    <p className="undo-report" role="status">
      {undoReportText(result, t)}
    </p>
  );
}

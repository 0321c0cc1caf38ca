// The report of an undo of the last tidy-up, as the settings dialog and the
// cleanup wizard show it: one sentence when everything came back, else up to
// three blocks joined by an empty line.
import type { TFunction } from 'i18next';
import type { UndoResult } from '../api/commands';

export function undoReportText(result: UndoResult, t: TFunction): string {
  if (result.kept.length === 0 && result.problems.length === 0) return t('cleanup.undone');
  const blocks: string[] = [];
  if (result.restored > 0) blocks.push(t('cleanup.undo.restored', { count: result.restored }));
  if (result.kept.length > 0) blocks.push([t('cleanup.undo.kept'), ...result.kept].join('\n'));
  if (result.problems.length > 0) blocks.push([t('cleanup.undo.problems'), ...result.problems].join('\n'));
  return blocks.join('\n\n');
}

// The wizard's first and last pages: the overview of what the analysis
// found, and the summary of what the opening changed, or its undo.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { CleanupAnalysis, UndoResult } from '../api/commands';
import { undoReportText } from './undoReport';
import type { StepKey } from './wizardLogic';

// The frame both pages share: the tick beside the title and what follows it.
function EndFrame({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="cw-page cw-end">
      <div className="setup-icon" aria-hidden="true">
        ✓
      </div>
      <div>
        <h3 className="cw-page-title">{title}</h3>
        {children}
      </div>
    </section>
  );
}

export function OverviewPage({ analysis, steps, error }: { analysis: CleanupAnalysis | null; steps: StepKey[]; error: string }) {
  const { t } = useTranslation();
  if (!analysis) return error ? null : <p className="cw-loading">{t('cleanup.scanning')}</p>;
  const line = (step: StepKey) => {
    switch (step) {
      case 'names':
        return t('cleanup.overviewNames', { count: analysis.names.length });
      case 'categories':
        return t('cleanup.overviewCategories', { count: analysis.categories.length });
      case 'groups':
        return t('cleanup.overviewGroups', { count: analysis.groups.length });
      case 'favorites':
        return t('cleanup.overviewFavorites');
    }
  };
  return (
    <EndFrame title={t('cleanup.overview')}>
      {steps.length === 0 ? (
        <p>{t('cleanup.nothingToDo')}</p>
      ) : (
        <>
          <p>{t('cleanup.overviewLead', { count: analysis.mapCount })}</p>
          <ul className="cw-overview">
            {steps.map((s) => (
              <li key={s}>{line(s)}</li>
            ))}
          </ul>
        </>
      )}
    </EndFrame>
  );
}

export interface DonePageProps {
  summary: string;
  problems: string[];
  changed: boolean;
  undo: UndoResult | null;
}

export function DonePage({ summary, problems, changed, undo }: DonePageProps) {
  const { t } = useTranslation();
  return (
    <EndFrame title={t('cleanup.doneTitle')}>
      {undo ? (
        <p className="cw-report" role="status">
          {undoReportText(undo, t)}
        </p>
      ) : (
        <>
          <p className="cw-summary">{summary}</p>
          {problems.length > 0 && (
            <div className="cw-problems">
              <p>{t('cleanup.problems')}</p>
              <ul>
                {problems.map((line, i) => (
                  <li key={i}>{line}</li>
                ))}
              </ul>
            </div>
          )}
          {changed && <p className="cw-hint">{t('cleanup.undoHint')}</p>}
        </>
      )}
    </EndFrame>
  );
}

import { useState, type ReactElement } from 'react';
import { useTranslation } from 'react-i18next';
import type { StartupProblem } from '../api/commands';
import { openUrl } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';

export interface StartupProblemScreenProps {
  problem: StartupProblem;
  downloadUrl: string;
  onReveal: () => Promise<unknown>;
  /** The URL opener; the window shell's by default. */
  open?: (url: string) => Promise<void>;
}

export function StartupProblemScreen({ problem, downloadUrl, onReveal, open = openUrl }: StartupProblemScreenProps) {
  const { t } = useTranslation();
  const [failure, setFailure] = useState<string | null>(null);
  const url = downloadUrl.trim();

  const reveal = async () => {
    setFailure(null);
    try {
      await onReveal();
    } catch (e) {
      setFailure(String(e));
    }
  };
  const download = async () => {
    try {
      await open(url);
    } catch (e) {
      setFailure(String(e));
    }
  };

  let title: string;
  let paragraphs: string[];
  let facts: [string, string][] = [];
  let buttons: ReactElement[];
  if (problem.kind === 'tooNew') {
    title = t('startup.tooNew.title');
    paragraphs = [t('startup.tooNew.why'), t('startup.tooNew.what')];
    buttons = [
      ...(url !== ''
        ? [
            <button key="dl" type="button" className="btn btn-primary" onClick={() => void download()}>
              {t('startup.tooNew.download')}
            </button>,
          ]
        : []),
      <button key="open" type="button" className="btn" onClick={() => void reveal()}>
        {t('startup.openFolder')}
      </button>,
    ];
  } else if (problem.kind === 'moveFailed') {
    title = t('startup.moveFailed.title');
    paragraphs = [t('startup.moveFailed.safe'), t('startup.moveFailed.retry')];
    facts = [
      [t('startup.yourData'), problem.dbPath],
      [t('startup.error'), problem.detail],
    ];
    buttons = [
      <button key="open" type="button" className="btn" onClick={() => void reveal()}>
        {t('startup.openOldFolder')}
      </button>,
    ];
  } else {
    title = t('startup.dbFailed.title');
    paragraphs = [t('startup.dbFailed.why')];
    facts = [
      [t('startup.file'), problem.dbPath],
      [t('startup.error'), problem.detail],
    ];
    buttons = [
      <button key="open" type="button" className="btn" onClick={() => void reveal()}>
        {t('startup.openFolder')}
      </button>,
    ];
  }

  return (
    <section className="startup-problem" role="alert">
      <div className="startup-problem-box">
        <h1>{title}</h1>
        {paragraphs.map((p) => (
          <p key={p}>{p}</p>
        ))}
        {facts.length > 0 && (
          <dl className="startup-facts">
            {facts.map(([label, value]) => (
              <div key={label} className="startup-fact">
                <dt>{label}</dt>
                <dd>
                  <code>{value}</code>
                </dd>
              </div>
            ))}
          </dl>
        )}
        {failure !== null && <ErrorNotice message={failure} />}
        <div className="startup-buttons">{buttons}</div>
      </div>
    </section>
  );
}

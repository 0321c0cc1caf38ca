// The first-run guide: welcome, the game's map folder, the folder the browser
// saves to, and the browser helper. It stores only the chosen inbox folder
// and, on every way out, that setup is done.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import {
  getInboxFolders,
  getUgcStatus,
  setInboxFolder,
  setSetupDone,
  type InboxFolderInfo,
  type UgcStatus,
} from '../api/commands';
import { openDialog } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { errorText } from '../common/errorText';
import { Modal } from '../common/Modal';
import { BrowserHelperDialog } from '../inbox/bookmarklet/BrowserHelperDialog';

export const SETUP_STEPS = ['welcome', 'ugc', 'downloads', 'helper'] as const;
export type SetupStep = (typeof SETUP_STEPS)[number];
const TOTAL = SETUP_STEPS.length - 1;

export function SetupWizard({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const [index, setIndex] = useState(0);
  const [ugc, setUgc] = useState<UgcStatus | null>(null);
  const [inbox, setInbox] = useState<InboxFolderInfo | null>(null);
  const [helperOpen, setHelperOpen] = useState(false);
  const [error, setError] = useState('');
  const finishing = useRef(false);
  const step = SETUP_STEPS[index];

  const loadUgc = () =>
    getUgcStatus().then(
      (s) => setUgc(s),
      (e) => setError(errorText(e)),
    );
  const loadInbox = () =>
    getInboxFolders().then(
      (list) => setInbox(list[0] ?? null),
      (e) => setError(errorText(e)),
    );

  useEffect(() => {
    void loadUgc();
    void loadInbox();
  }, []);

  const finish = async () => {
    if (finishing.current) return;
    finishing.current = true;
    try {
      await setSetupDone(true);
    } catch (e) {
      console.warn('Einrichtung merken:', e);
    }
    onClose();
  };

  const go = (delta: number) => {
    setError('');
    setIndex((i) => Math.min(Math.max(i + delta, 0), SETUP_STEPS.length - 1));
  };

  const pickFolder = async () => {
    try {
      const chosen = await openDialog({
        directory: true,
        multiple: false,
        ...(inbox ? { defaultPath: inbox.path } : {}),
        title: t('setup.pickFolderTitle'),
      });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return;
      await setInboxFolder(path);
      await loadInbox();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const header =
    step === 'welcome' ? (
      t('setup.welcome')
    ) : (
      <>
        {t('setup.titleStep')}
        <span className="setup-step-count">{t('setup.step', { n: index, total: TOTAL })}</span>
      </>
    );

  return (
    <>
      <Modal
        label={t('setup.title')}
        onClose={() => {
          if (!helperOpen) void finish();
        }}
        backdropCloses={false}
        className="setup-sheet"
      >
        <div className="modal-header modal-header-row">
          <h2 className="setup-title">{header}</h2>
          <button type="button" className="btn btn-plain" onClick={() => void finish()}>
            {t('setup.later')}
          </button>
        </div>
        {step !== 'welcome' && (
          <ol className="setup-progress" aria-hidden="true">
            {Array.from({ length: TOTAL }, (_, i) => i + 1).map((n) => (
              <li key={n} className={n < index ? 'done' : n === index ? 'current' : undefined}>
                {n}
              </li>
            ))}
          </ol>
        )}
        <div className="modal-body setup-body" data-step={step}>
          {step === 'welcome' && <WelcomePage />}
          {step === 'ugc' && <UgcPage status={ugc} onCheckAgain={() => void loadUgc()} />}
          {step === 'downloads' && <DownloadsPage folder={inbox} onPick={() => void pickFolder()} />}
          {step === 'helper' && <HelperPage onOpen={() => setHelperOpen(true)} />}
          <ErrorNotice message={error} />
        </div>
        <div className="modal-footer">
          {index > 0 ? (
            <button type="button" className="btn btn-plain" onClick={() => go(-1)}>
              {t('setup.back')}
            </button>
          ) : (
            <span />
          )}
          {step === 'helper' ? (
            <button type="button" className="btn btn-primary" onClick={() => void finish()}>
              {t('setup.done')}
            </button>
          ) : (
            <button type="button" className="btn btn-primary" onClick={() => go(1)}>
              {t(step === 'welcome' ? 'setup.start' : 'setup.next')}
            </button>
          )}
        </div>
      </Modal>
      {helperOpen && <BrowserHelperDialog onClose={() => setHelperOpen(false)} />}
    </>
  );
}

function Page({ icon, iconClass, heading, children }: { icon: string; iconClass?: string; heading: ReactNode; children: ReactNode }) {
  return (
    <div className="setup-page">
      <div className={`setup-icon${iconClass ? ` ${iconClass}` : ''}`} aria-hidden="true">
        {icon}
      </div>
      <div className="setup-page-text">
        <h3>{heading}</h3>
        {children}
      </div>
    </div>
  );
}

function WelcomePage() {
  const { t } = useTranslation();
  return (
    <div className="setup-welcome">
      <div className="setup-hero">
        <img src="/setup/willkommen.webp" alt="" />
      </div>
      <img className="setup-logo" src="/brand/vantrel.svg" alt="" width={72} height={72} />
      <h3>{t('setup.welcomeName')}</h3>
      <p className="setup-maker">
        <Trans i18nKey="setup.welcomeMaker" components={{ b: <b /> }} />
      </p>
      <p>{t('setup.welcomeLead')}</p>
      <p className="setup-hint">{t('setup.welcomeHint')}</p>
    </div>
  );
}

function UgcPage({ status, onCheckAgain }: { status: UgcStatus | null; onCheckAgain: () => void }) {
  const { t } = useTranslation();
  const missing = status !== null && !status.exists;
  return (
    <Page icon={missing ? '!' : '✓'} iconClass={missing ? 'setup-icon-warn' : undefined} heading={t('setup.ugcTitle')}>
      {status?.exists && <p>{t('setup.ugcFound', { count: status.mapCount })}</p>}
      {missing && <p>{t('setup.ugcMissing')}</p>}
      {status && <code className="setup-path">{status.path}</code>}
      {missing && (
        <button type="button" className="btn" onClick={onCheckAgain}>
          {t('setup.checkAgain')}
        </button>
      )}
      <p className="setup-hint">{t('setup.ugcHint')}</p>
    </Page>
  );
}

function DownloadsPage({ folder, onPick }: { folder: InboxFolderInfo | null; onPick: () => void }) {
  const { t } = useTranslation();
  return (
    <Page icon="↓" heading={t('setup.downloadsTitle')}>
      <p>
        <Trans i18nKey="setup.downloadsLead" components={{ nowrap: <span className="nowrap" /> }} />
      </p>
      {folder && <code className="setup-path">{folder.path}</code>}
      <button type="button" className="btn" onClick={onPick}>
        {t('setup.pickFolder')}
      </button>
      <p className="setup-hint">{t('setup.downloadsHint')}</p>
    </Page>
  );
}

function HelperPage({ onOpen }: { onOpen: () => void }) {
  const { t } = useTranslation();
  return (
    <Page
      icon="★"
      heading={
        <>
          {t('setup.helperTitle')} <span className="setup-tag">{t('setup.optional')}</span>
        </>
      }
    >
      <p>{t('setup.helperLead')}</p>
      <button type="button" className="btn" onClick={onOpen}>
        {t('setup.helperOpen')}
      </button>
      <p className="setup-hint">{t('setup.helperHint')}</p>
    </Page>
  );
}

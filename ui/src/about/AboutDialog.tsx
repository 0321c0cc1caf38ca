// The about dialog: the program, its version and build, its maker and links,
// the privacy note, the trademark disclaimer and the licences of what it ships.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { openUrl } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { formatDate } from '../common/format';
import { Modal } from '../common/Modal';
import { LICENSE_LIST, PRIVATE_BUILD, type AboutLink } from '../shell/buildValues';

export interface AboutDialogProps {
  /** Absent while the shell has not told it. */
  version?: string;
  buildDate: string;
  buildCommit?: string;
  privateBuild?: boolean;
  links: AboutLink[];
  downloadUrl: string;
  /** Absent when the running version has no release notes in this language. */
  onWhatsNew?: () => void;
  onClose: () => void;
}

export const NOTICES_URL = '/licenses/THIRD-PARTY-NOTICES.txt';

/** "Build 862f6ea", "Build 862f6ea + changes" for a trailing "+", or nothing. */
export function buildText(commit: string, t: (key: string, o?: Record<string, string>) => string): string {
  const c = commit.trim();
  if (c.endsWith('+')) return t('about.buildChanged', { commit: c.slice(0, -1) });
  return c ? t('about.build', { commit: c }) : '';
}

/** The version line: version, build date, build and the private mark, joined by " · ". */
export function versionLine(
  p: { version?: string; buildDate: string; buildCommit: string; privateBuild: boolean },
  lang: string,
  t: (key: string, o?: Record<string, string>) => string,
): string {
  const parts = [t('about.version', { version: p.version || '…' })];
  const date = formatDate(p.buildDate, lang);
  if (date) parts.push(date);
  const build = buildText(p.buildCommit, t);
  if (build) parts.push(build);
  if (p.privateBuild) parts.push(t('about.privateBuild'));
  return parts.join(' · ');
}

function TwitchGlyph() {
  return (
    <svg className="about-glyph" width="13" height="13" viewBox="0 0 24 24" aria-hidden="true" fill="currentColor">
      <path d="M4 2 2.5 6v14h5v3h3l3-3h4l5-5V2H4Zm16 12-3 3h-4l-3 3v-3H6V4h14v10Zm-4-7h-2v5h2V7Zm-5 0H9v5h2V7Z" />
    </svg>
  );
}

async function loadNotices(): Promise<string> {
  const res = await fetch(NOTICES_URL);
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  return res.text();
}

export function AboutDialog(props: AboutDialogProps) {
  const { t, i18n } = useTranslation();
  const { buildCommit = '', privateBuild = PRIVATE_BUILD, onWhatsNew, onClose } = props;
  const [licensesOpen, setLicensesOpen] = useState(false);
  const [notices, setNotices] = useState<string | null>(null);
  const [error, setError] = useState('');
  const maker = t('app.maker');
  const links = props.links.filter((l) => l.url.trim() !== '');
  const open = (url: string) => void openUrl(url.trim()).catch((e) => setError(String(e)));

  const showNotices = () => {
    setError('');
    loadNotices().then(setNotices, (e: unknown) =>
      setError(t('about.licensesMissing', { error: e instanceof Error ? e.message : String(e) })),
    );
  };

  return (
    <Modal label={t('settings.about')} onClose={onClose} className="about-sheet">
      <div className="about-body">
        <img className="about-logo" src="/brand/vantrel.svg" alt="" width={72} height={72} />
        <h2 className="about-name">
          VAN<span className="about-name-accent">TREL</span>
        </h2>
        <p className="about-tagline">{t('about.tagline')}</p>
        <p className="about-version">
          {versionLine({ version: props.version, buildDate: props.buildDate, buildCommit, privateBuild }, i18n.language, t)}
        </p>
        <p className="about-by">
          by <img src="/brand/kestrawn.svg" alt={maker} height={20} />
        </p>
        <p className="about-developer">
          {t('about.developedBy')} <strong>{maker}</strong>
        </p>
        <p className="about-publisher">{t('about.publisher', { name: maker })}</p>
        {links.length > 0 && (
          <div className="about-links">
            {links.map((l) => (
              <button key={l.id} type="button" className="btn" onClick={() => open(l.url)}>
                {l.id === 'twitch' && <TwitchGlyph />}
                {t(`about.links.${l.id}`)}
              </button>
            ))}
          </div>
        )}
        <p className="about-note">{t('about.note')}</p>
        <p className="about-disclaimer">{t('about.disclaimer')}</p>
        {error && <ErrorNotice message={error} />}
        {licensesOpen && (
          <div className="about-licenses" id="about-licenses">
            <ul>
              {LICENSE_LIST.map((l) => (
                <li key={l.name}>
                  {l.name} – {l.licenses.join(t('about.licenseOr'))}
                </li>
              ))}
            </ul>
            {notices === null ? (
              <button type="button" className="about-link" onClick={showNotices}>
                {t('about.allLicenses')}
              </button>
            ) : (
              <pre className="about-notices" tabIndex={0}>
                {notices}
              </pre>
            )}
          </div>
        )}
      </div>
      <div className="modal-footer about-footer">
        {props.downloadUrl.trim() ? (
          <button type="button" className="about-link" onClick={() => open(props.downloadUrl)}>
            {t('about.checkForUpdate')}
          </button>
        ) : (
          <span />
        )}
        <div className="about-footer-actions">
          {onWhatsNew && (
            <button type="button" className="about-link" onClick={onWhatsNew}>
              {t('whatsNew.title')}
            </button>
          )}
          <button
            type="button"
            className="about-link"
            aria-expanded={licensesOpen}
            aria-controls="about-licenses"
            onClick={() => setLicensesOpen((o) => !o)}
          >
            {t('about.licenses')}
          </button>
          <button type="button" className="btn btn-primary" onClick={onClose}>
            {t('common.close')}
          </button>
        </div>
      </div>
    </Modal>
  );
}

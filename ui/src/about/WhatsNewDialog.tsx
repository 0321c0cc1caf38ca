// The new things of the running version, shown once per version.
import { useTranslation } from 'react-i18next';
import { Modal } from '../common/Modal';
import type { ReleaseNotesEntry } from './releaseNotes';

export function WhatsNewDialog({ version, entry, onClose }: { version: string; entry: ReleaseNotesEntry; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Modal label={t('whatsNew.titleFor', { version })} onClose={onClose} className="whatsnew-sheet">
      <div className="modal-header">
        <h2>{t('whatsNew.title')}</h2>
        <p className="whatsnew-release">{entry.title}</p>
      </div>
      <ul className="modal-body whatsnew-items">
        {entry.items.map((item, i) => (
          <li key={i}>
            {item.lead !== undefined ? (
              <>
                <strong>{item.lead}:</strong> {item.text}
              </>
            ) : (
              item.text
            )}
          </li>
        ))}
      </ul>
      <div className="modal-footer whatsnew-footer">
        <span />
        <button type="button" className="btn btn-primary" onClick={onClose}>
          {t('whatsNew.ok')}
        </button>
      </div>
    </Modal>
  );
}

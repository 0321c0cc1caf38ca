// How to set up the browser helper, with its two bookmarks to copy.
import { useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import { Modal } from '../../common/Modal';
import { PRIVATE_BUILD } from '../../shell/buildValues';
import { BookmarkletSection } from './BookmarkletSection';

export interface BrowserHelperDialogProps {
  onClose: () => void;
  privateBuild?: boolean;
}

export function BrowserHelperDialog({ onClose, privateBuild = PRIVATE_BUILD }: BrowserHelperDialogProps) {
  const { t } = useTranslation();
  const [notice, setNotice] = useState('');
  const title = t('browserHelper.title');

  return (
    <Modal label={title} onClose={onClose} className="browser-helper-sheet">
      <div className="modal-header modal-header-row">
        <h2>{title}</h2>
        <button type="button" className="btn btn-plain" onClick={onClose}>
          {t('common.close')}
        </button>
      </div>
      <div className="modal-body">
        <p className="browser-helper-intro">{t('browserHelper.intro')}</p>
        {privateBuild && <p className="browser-helper-private">{t('browserHelper.privateGallery')}</p>}
        <ol className="browser-helper-steps">
          <li>{t('browserHelper.step1')}</li>
          <li>{t('browserHelper.step2')}</li>
          <li>
            <Trans i18nKey="browserHelper.step3" components={{ code: <code /> }} />
          </li>
          <li>{t('browserHelper.step4')}</li>
        </ol>
        <BookmarkletSection
          kind="clipboard"
          name="PUGC-Info"
          hint={t('browserHelper.clipHint')}
          privateBuild={privateBuild}
          onNotice={setNotice}
        />
        <BookmarkletSection
          kind="file"
          name={t('browserHelper.fileName')}
          hint={t('browserHelper.fileHint')}
          privateBuild={privateBuild}
          onNotice={setNotice}
        />
        {notice !== '' && (
          <p className="browser-helper-notice" role="status">
            {notice}
          </p>
        )}
      </div>
    </Modal>
  );
}

// The folder line under the inbox title: where the browser should save maps,
// with buttons to open or change that folder, and the way back to Downloads
// while the folder is the user's own choice.
import { useTranslation } from 'react-i18next';
import type { InboxFolderInfo } from '../api/commands';

export interface FolderBarProps {
  folder: InboxFolderInfo | undefined;
  onOpen: () => void;
  onChange: () => void;
  onUseDownloads: () => void;
}

export function FolderBar({ folder, onOpen, onChange, onUseDownloads }: FolderBarProps) {
  const { t } = useTranslation();
  return (
    <div className="inbox-folder">
      <span className="inbox-folder-lead">{t('inbox.saveHere')}</span>
      {folder && <code className="inbox-folder-path">{folder.path}</code>}
      {folder && !folder.exists && <span className="inbox-folder-missing">{t('inbox.folderMissing')}</span>}
      <span className="inbox-folder-actions">
        <button type="button" className="btn btn-small" disabled={!folder?.exists} onClick={onOpen}>
          {t('inbox.openFolder')}
        </button>
        <button type="button" className="btn btn-small" onClick={onChange}>
          {t('inbox.changeFolder')}
        </button>
        {folder?.custom && (
          <button type="button" className="link-btn" onClick={onUseDownloads}>
            {t('inbox.useDownloads')}
          </button>
        )}
      </span>
    </div>
  );
}

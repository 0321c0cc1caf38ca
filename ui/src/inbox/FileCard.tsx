// One map file of the inbox with what the library knows of it. A click
// anywhere on the card opens the file's dialog; from the keyboard the card is
// one Tab stop, and Enter or Space opens it.
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { InboxFile } from '../api/commands';
import { formatSize } from '../common/format';
import { cardLines, cardStatus, folderLabel } from './inboxLogic';

export interface FileCardProps {
  file: InboxFile;
  /** The labels of the maps the file is a new or an older version of. */
  newVersionName: string | null;
  olderVersionName: string | null;
  labels: boolean;
  onOpen: (file: InboxFile) => void;
}

export const FileCard = memo(function FileCard({ file, newVersionName, olderVersionName, labels, onOpen }: FileCardProps) {
  const { t, i18n } = useTranslation();
  const status = cardStatus(file);
  const folder = labels ? folderLabel(file.folderKind) : null;
  return (
    <article
      className="inbox-card"
      tabIndex={0}
      role="button"
      aria-label={file.filename}
      onClick={() => onOpen(file)}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
        e.preventDefault();
        onOpen(file);
      }}
    >
      <div className="inbox-card-thumb">
        <span className={`badge badge-${status.badge}`}>{t(status.key)}</span>
        <span className="inbox-card-ext">.PUGC</span>
        {folder && <span className="inbox-card-folder">{folder}</span>}
      </div>
      <div className="inbox-card-body">
        <h3 className="inbox-card-title" title={file.filename}>
          {file.filename}
        </h3>
        <p className="inbox-card-meta">
          {formatSize(file.fileSize, i18n.language)}
          {folder && ` · ${folder}`}
        </p>
        {cardLines(t, file, { newVersion: newVersionName, olderVersion: olderVersionName }, labels).map((line, i) => (
          <p key={i} className="inbox-card-line">
            {line}
          </p>
        ))}
        <button
          type="button"
          className="btn btn-small inbox-card-process"
          tabIndex={-1}
          onClick={(e) => {
            e.stopPropagation();
            onOpen(file);
          }}
        >
          {t('inbox.process')}
        </button>
      </div>
    </article>
  );
});

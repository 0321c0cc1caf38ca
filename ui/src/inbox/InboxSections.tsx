// The smaller parts of the inbox tab: the import notice, the drop overlay,
// the collection files, the empty state and the info files without a map.
import type { TFunction } from 'i18next';
import { Trans, useTranslation } from 'react-i18next';
import type { InboxCollection } from '../api/collectionCommands';
import type { ImportResult, InfoFileEntry } from '../api/commands';
import { InboxIcon } from './icons';
import { dragHint, importNotice } from './inboxLogic';

export function ImportNotice({ result, onDismiss }: { result: ImportResult; onDismiss: () => void }) {
  const { t } = useTranslation();
  return <InboxNote text={importNotice(t, result)} onDismiss={onDismiss} />;
}

/** A line over the inbox's cards that stays until dismissed. */
export function InboxNote({ text, onDismiss, warn = false }: { text: string; onDismiss: () => void; warn?: boolean }) {
  const { t } = useTranslation();
  return (
    <div className={`inbox-notice${warn ? ' is-warn' : ''}`} role="status">
      <span>{text}</span>
      <button type="button" className="link-btn" onClick={onDismiss}>
        {t('inbox.dismiss')}
      </button>
    </div>
  );
}

export function DropOverlay({ paths }: { paths: string[] }) {
  const { t } = useTranslation();
  return (
    <div className="inbox-drop">
      <InboxIcon size={40} />
      <p className="inbox-drop-title">{t('inbox.dropTitle')}</p>
      {paths.length > 0 && <p className="inbox-drop-hint">{dragHint(t, paths)}</p>}
    </div>
  );
}

function collectionTitle(t: TFunction, c: InboxCollection): string {
  if (c.error != null) return c.filename;
  if (c.sender != null) return t('collections.inbox.from', { sender: c.sender });
  return t('collections.inbox.fromNoSender', { title: c.title || c.filename });
}

function collectionMeta(t: TFunction, c: InboxCollection): string {
  if (c.error != null) return t('collections.inbox.broken');
  const quoted = c.sender != null && c.title ? `${t('collections.receive.quoted', { name: c.title })} · ` : '';
  const state = t(c.known ? 'collections.inbox.known' : 'collections.inbox.view');
  return `${quoted}${t('collections.inbox.maps', { count: c.maps })} · ${state}`;
}

export function CollectionsSection({ items, onOpen }: { items: InboxCollection[]; onOpen: (path: string) => void }) {
  const { t } = useTranslation();
  return (
    <section className="inbox-collections">
      <h2 className="inbox-section-title">{t('collections.inbox.section')}</h2>
      <div className="inbox-collection-list">
        {items.map((c) => (
          <button
            key={c.path}
            type="button"
            className={`inbox-collection${c.known ? ' is-known' : ''}${c.error != null ? ' is-broken' : ''}`}
            disabled={c.error != null}
            title={c.error ?? c.path}
            onClick={() => onOpen(c.path)}
          >
            <span className="inbox-collection-title">{collectionTitle(t, c)}</span>
            <span className="inbox-collection-meta">{collectionMeta(t, c)}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

export function EmptyInbox() {
  const { t } = useTranslation();
  return (
    <div className="inbox-empty">
      <InboxIcon size={44} />
      <h2>{t('inbox.emptyTitle')}</h2>
      <p>
        <Trans i18nKey="inbox.emptyHint" components={{ b: <b /> }} />
      </p>
    </div>
  );
}

export function OrphanSection({ infos, onDelete }: { infos: InfoFileEntry[]; onDelete: (path: string) => void }) {
  const { t } = useTranslation();
  return (
    <section className="inbox-orphans" role="region" aria-label={t('inbox.orphansLabel')}>
      <h2 className="inbox-section-title">{t('inbox.orphansTitle')}</h2>
      <p className="inbox-orphans-hint">{t('inbox.orphansHint')}</p>
      <ul className="inbox-orphan-list">
        {infos.map((i) => (
          <li key={i.path} className="inbox-orphan">
            <span className="inbox-orphan-title">{i.title}</span>
            <code className="inbox-orphan-file">{i.filename}</code>
            <button
              type="button"
              className="btn btn-small"
              aria-label={t('inbox.deleteInfo', { title: i.title })}
              onClick={() => onDelete(i.path)}
            >
              {t('common.delete')}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

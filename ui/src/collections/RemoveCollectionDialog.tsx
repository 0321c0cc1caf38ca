// The question before a received collection goes, with the playlists that
// go with it and what stays.
import { useTranslation } from 'react-i18next';
import type { ReceivedCollection } from '../api/collectionCommands';
import type { Playlist } from '../api/commands';
import { ConfirmDialog } from '../library/tab/dialogs';

export interface RemoveCollectionDialogProps {
  collection: ReceivedCollection;
  /** The playlists that follow it. */
  playlists: Playlist[];
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function RemoveCollectionDialog({ collection: c, playlists, busy, onConfirm, onCancel }: RemoveCollectionDialogProps) {
  const { t } = useTranslation();
  const sender = c.sender?.trim() ?? '';
  const title = sender
    ? t('menu.removeCollectionTitle', { title: c.title, sender })
    : t('menu.removeCollectionTitleNoSender', { title: c.title });
  const names = playlists.map((p) => t('collections.receive.quoted', { name: p.name })).join(', ');
  return (
    <ConfirmDialog
      title={title}
      text={
        <>
          {playlists.length > 0 && (
            <>
              {t('menu.removeCollectionPlaylists', { count: playlists.length, names })}
              <br />
            </>
          )}
          {t('menu.removeCollectionKeeps')}
          {playlists.some((p) => p.active) && (
            <>
              <br />
              {t('menu.removeCollectionActive')}
            </>
          )}
        </>
      }
      confirm={t('menu.removeCollectionConfirm')}
      danger
      busy={busy}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

// The tab's dialogs, at most one at a time: the confirmations before trashing
// and deleting, the new playlist and add tag forms, the fact sheet and the
// dialogs it and the map menu lead on to. A form or confirmation keeps its
// own busy state and error while it is open; a form takes one submit at a time.
import { useState } from 'react';
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import { addMapTag, addToPlaylist, createPlaylist, renamePlaylist, type Category, type LocalMap, type Playlist } from '../../api/commands';
import type { CollectionSelection } from '../../api/collectionCommands';
import { ExportDialog } from '../../collections/ExportDialog';
import type { EditField } from '../../factsheet/MapFactSheet';
import type { MergeNote } from '../dialogs/MergeDialog';
import { useBusyAction } from '../dialogs/useBusyAction';
import { AddTagDialog, ConfirmDialog, DeleteMapConfirm, NameDialog } from './dialogs';
import { EmptyTrashDialog } from './EmptyTrashDialog';
import { FactSheetHost } from './FactSheetHost';
import { cardTitle, tagSuggestions } from './mapView';
import { BulkRenameDialog, CategoriesManager, MapDialog, VariantLinkDialog, VersionLinkDialog, type MapDialogMode } from './stands';
import type { MapActions } from './useMapActions';

export type TabDialog =
  | { kind: 'trash'; targets: LocalMap[] }
  | { kind: 'deleteOne'; map: LocalMap }
  | { kind: 'emptyTrash' }
  | { kind: 'newPlaylist'; targets: LocalMap[] }
  | { kind: 'addTag'; targets: LocalMap[] }
  | { kind: 'map'; map: LocalMap; mode: MapDialogMode; focus?: EditField }
  | { kind: 'bulk'; ids: number[] }
  | { kind: 'version'; map: LocalMap }
  | { kind: 'variant'; map: LocalMap }
  | { kind: 'categories' }
  | { kind: 'share'; initial: CollectionSelection };

/** The dialogs about one map, which a request from the frame to show a view closes. */
export const MAP_DIALOGS = new Set<TabDialog['kind']>(['map', 'version', 'variant']);

export interface TabDialogsProps {
  dialog: TabDialog | null;
  /** Another dialog takes the place of the open one. */
  onOpen: (dialog: TabDialog) => void;
  onClose: () => void;
  maps: LocalMap[];
  byId: ReadonlyMap<number, LocalMap>;
  categories: Category[];
  playlists: Playlist[];
  actions: MapActions;
  reload: () => void;
  /** The trashed maps leave the selection. */
  onTrashed: () => void;
  onMerged: (note: MergeNote) => void;
  onShowPlaylist: (id: number) => void;
  onShowTag: (tag: string) => void;
}

export function TabDialogs(props: TabDialogsProps) {
  const { dialog, onOpen, onClose, maps, reload, actions } = props;
  if (!dialog) return null;
  switch (dialog.kind) {
    case 'trash':
      return (
        <Confirmation
          dialog={dialog}
          onClose={onClose}
          run={async () => {
            await actions.trash(dialog.targets, 'key');
            props.onTrashed();
          }}
        />
      );
    case 'deleteOne':
      return <Confirmation dialog={dialog} onClose={onClose} run={() => actions.deleteForGood(dialog.map)} />;
    case 'emptyTrash':
      return <EmptyTrashDialog trashed={maps.filter((m) => m.status === 'trashed')} run={actions.emptyTrash} onClose={onClose} />;
    case 'newPlaylist':
      return <NewPlaylistDialog targets={dialog.targets} onClose={onClose} reload={reload} />;
    case 'addTag':
      return <AddTagsDialog targets={dialog.targets} maps={maps} onClose={onClose} reload={reload} />;
    case 'map':
      if (dialog.mode === 'edit') {
        return <MapDialog map={dialog.map} mode="edit" focus={dialog.focus} onClose={onClose} onChanged={reload} maps={maps} playlists={props.playlists} />;
      }
      return (
        <FactSheetHost
          map={dialog.map}
          maps={maps}
          byId={props.byId}
          categories={props.categories}
          playlists={props.playlists}
          onViewMap={(m) => onOpen({ kind: 'map', map: m, mode: 'view' })}
          onEdit={(m, focus) => onOpen({ kind: 'map', map: m, mode: 'edit', focus })}
          onClose={onClose}
          onChanged={reload}
          onShowPlaylist={(id) => {
            onClose();
            props.onShowPlaylist(id);
          }}
          onShowTag={(tag) => {
            onClose();
            props.onShowTag(tag);
          }}
        />
      );
    case 'bulk':
      return <BulkRenameDialog ids={dialog.ids} onClose={onClose} onChanged={reload} />;
    case 'version':
      return <VersionLinkDialog map={dialog.map} onClose={onClose} onChanged={reload} maps={maps} onMerged={props.onMerged} />;
    case 'variant':
      return <VariantLinkDialog map={dialog.map} onClose={onClose} onChanged={reload} maps={maps} />;
    case 'categories':
      return <CategoriesManager onClose={onClose} onChanged={reload} maps={maps} />;
    case 'share':
      return (
        <ExportDialog
          playlists={withoutTrashed(props.playlists, props.byId)}
          initial={dialog.initial}
          onClose={onClose}
          onAddLink={(id) => {
            const m = props.byId.get(id);
            if (m) onOpen({ kind: 'map', map: m, mode: 'edit', focus: 'sourceUrl' });
            else onClose();
          }}
        />
      );
  }
}

/** The playlists as an export counts them: maps in the trash go with none. */
function withoutTrashed(playlists: Playlist[], byId: ReadonlyMap<number, LocalMap>): Playlist[] {
  return playlists.map((p) => ({ ...p, mapIds: p.mapIds.filter((id) => byId.get(id)?.status !== 'trashed') }));
}

type ConfirmKind = Extract<TabDialog, { kind: 'trash' | 'deleteOne' }>;

/** Runs once on confirming, then closes whatever the run brought. */
function Confirmation({ dialog, run, onClose }: { dialog: ConfirmKind; run: () => Promise<unknown>; onClose: () => void }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const go = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await run();
    } finally {
      setBusy(false);
      onClose();
    }
  };
  if (dialog.kind === 'deleteOne') {
    return <DeleteMapConfirm map={dialog.map} busy={busy} onCancel={onClose} onConfirm={() => void go()} />;
  }
  return <ConfirmDialog {...confirmTexts(t, dialog)} busy={busy} onCancel={onClose} onConfirm={() => void go()} />;
}

/** Title, text and button of the trash confirmation. */
export function confirmTexts(t: TFunction, c: Extract<TabDialog, { kind: 'trash' }>): { title: string; text: string; confirm: string; danger: boolean } {
  return {
    title: t('library.trash.askTitle', { count: c.targets.length }),
    text: t('library.trash.askText'),
    confirm: t('library.menu.toTrash'),
    danger: false,
  };
}

/** At most three titles, then an ellipsis. */
export function titleList(targets: LocalMap[]): string {
  return targets.slice(0, 3).map(cardTitle).join(', ') + (targets.length > 3 ? ' …' : '');
}

/**
 * A new playlist with the targets in it. The playlist is created once: when
 * adding the maps fails, a second try renames it if the name changed, and
 * closing reloads, since the playlist exists.
 */
function NewPlaylistDialog({ targets, onClose, reload }: { targets: LocalMap[]; onClose: () => void; reload: () => void }) {
  const { t } = useTranslation();
  const [created, setCreated] = useState<{ id: number; name: string } | null>(null);
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const submit = (name: string) =>
    run(async () => {
      let made = created;
      if (!made) {
        const id = await createPlaylist(name);
        made = { id, name };
        setCreated(made);
      } else if (made.name !== name) {
        await renamePlaylist(made.id, name);
        made = { id: made.id, name };
        setCreated(made);
      }
      await addToPlaylist(made.id, targets.map((m) => m.id));
      onClose();
      reload();
    });
  return (
    <NameDialog
      title={t('menu.newPlaylistTitle')}
      label={t('menu.newPlaylistName')}
      hint={t('menu.newPlaylistWith', { count: targets.length, names: titleList(targets) })}
      submit={t('common.create')}
      busy={busy}
      error={error}
      onSubmit={(name) => void submit(name)}
      onClose={() => {
        onClose();
        if (created) reload();
      }}
    />
  );
}

/** Adds each tag in turn to all targets; stops at the first failure. */
function AddTagsDialog({ targets, maps, onClose, reload }: { targets: LocalMap[]; maps: LocalMap[]; onClose: () => void; reload: () => void }) {
  const { t } = useTranslation();
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const submit = (tags: string[]) =>
    run(async () => {
      for (const tag of tags) await addMapTag(targets.map((m) => m.id), tag);
      onClose();
      reload();
    });
  return (
    <AddTagDialog
      hint={t('menu.addTagFor', { count: targets.length, names: titleList(targets) })}
      suggestions={tagSuggestions(maps)}
      busy={busy}
      error={error}
      onSubmit={(tags) => void submit(tags)}
      onClose={onClose}
    />
  );
}

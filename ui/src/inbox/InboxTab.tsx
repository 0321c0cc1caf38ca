// The inbox tab: the map files waiting in the inbox folder with what the
// library knows of each, the collection files lying there, the info files no
// map claims, and drops onto the window, which copy files into the inbox.
import { useCallback, useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteInboxInfo,
  importIntoInbox,
  openInboxFolder,
  setInboxFolder,
  type ImportResult,
  type InboxFile,
} from '../api/commands';
import { openDialog } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { gridStep, isPlainKey } from '../common/gridKeys';
import { useLibrary, useLibraryStore } from '../library/store/useLibrary';
import { BrowserHelperDialog } from './bookmarklet/BrowserHelperDialog';
import { FileCard } from './FileCard';
import { FolderBar } from './FolderBar';
import { RefreshIcon } from './icons';
import { cardNames, orphanInfos, showFolderLabels, splitDrop } from './inboxLogic';
import { CollectionsSection, DropOverlay, EmptyInbox, ImportNotice, InboxNote, OrphanSection } from './InboxSections';
import { CollectionDialog, InboxFileDialog } from './slots';
import { errorText } from '../common/errorText';
import { useInboxData } from './useInboxData';
import { useWindowDrops } from './useWindowDrops';
import './inbox.css';

export interface InboxTabProps {
  onCountChange: (n: number) => void;
  onLibraryChanged: () => void;
  active?: boolean;
}

/** The arrow keys, Home and End between the cards of the CSS grid; its columns are the cards on the first row. */
function moveBetweenCards(e: KeyboardEvent<HTMLDivElement>) {
  if (!isPlainKey(e)) return;
  const cards = [...e.currentTarget.children] as HTMLElement[];
  const at = cards.indexOf(e.target as HTMLElement);
  if (at < 0) return;
  const columns = cards.filter((c) => c.offsetTop === cards[0].offsetTop).length;
  const next = gridStep(e.key, at, columns, cards.length);
  if (next === null) return;
  e.preventDefault();
  cards[next].focus();
}

const firstPath = (chosen: string | string[] | null) => (Array.isArray(chosen) ? chosen[0] : chosen) ?? null;

export function InboxTab({ onCountChange, onLibraryChanged, active = true }: InboxTabProps) {
  const { t } = useTranslation();
  const data = useInboxData(onCountChange, active);
  const { files, infos, folders, collections, checking, error, setError, refresh } = data;
  const library = useLibraryStore();
  const { maps, byId } = useLibrary();
  const [openFile, setOpenFile] = useState<InboxFile | null>(null);
  const [collectionPath, setCollectionPath] = useState<string | null>(null);
  const [helperOpen, setHelperOpen] = useState(false);
  const [imported, setImported] = useState<ImportResult | null>(null);
  const [takeNote, setTakeNote] = useState('');

  // The cards name the maps they refer to from the library's records.
  useEffect(() => {
    if (active) void library.ensureLoaded();
  }, [active, library]);
  const orphans = useMemo(() => orphanInfos(files, infos), [files, infos]);
  const labels = showFolderLabels(folders);
  const folder = folders[0];

  // A user action that changes what the tab lists: refresh with force on success, say why on failure.
  const act = useCallback(
    (call: () => Promise<unknown>) =>
      call().then(
        () => refresh(true),
        (e) => setError(errorText(e)),
      ),
    [refresh, setError],
  );

  const onDrop = useCallback(
    (paths: string[]) => {
      const { collection, copies } = splitDrop(paths);
      if (collection) setCollectionPath(collection);
      if (copies.length > 0) act(() => importIntoInbox(copies).then(setImported));
    },
    [act],
  );
  const dragged = useWindowDrops(active, onDrop);

  const changeFolder = async () => {
    try {
      const chosen = firstPath(
        await openDialog({
          directory: true,
          multiple: false,
          ...(folder ? { defaultPath: folder.path } : {}),
          title: t('setup.pickFolderTitle'),
        }),
      );
      if (chosen) await act(() => setInboxFolder(chosen));
    } catch (e) {
      setError(errorText(e));
    }
  };

  const openCollectionFile = async () => {
    try {
      const chosen = firstPath(
        await openDialog({
          multiple: false,
          title: t('collections.inbox.openTitle'),
          filters: [{ name: t('collections.share.filterName'), extensions: ['vantrel'] }],
        }),
      );
      if (chosen) setCollectionPath(chosen);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const afterChange = () => {
    refresh(true);
    onLibraryChanged();
  };

  return (
    <section className="screen screen-inbox" hidden={!active} aria-hidden={!active}>
      <div className="inbox-head">
        <div className="inbox-head-main">
          <div className="inbox-title-row">
            <span className="inbox-accent" aria-hidden="true" />
            <h1 className="inbox-title">{t('inbox.title')}</h1>
          </div>
          <FolderBar
            folder={folder}
            onOpen={() => openInboxFolder().catch((e) => setError(errorText(e)))}
            onChange={() => void changeFolder()}
            onUseDownloads={() => act(() => setInboxFolder(null))}
          />
        </div>
        <div className="inbox-head-buttons">
          <button type="button" className="btn" onClick={() => void openCollectionFile()}>
            {t('collections.inbox.open')}
          </button>
          <button type="button" className="btn" onClick={() => setHelperOpen(true)}>
            {t('inbox.setupHelper')}
          </button>
          <button type="button" className="btn btn-primary" disabled={checking} onClick={() => refresh(true)}>
            <RefreshIcon />
            {t(checking ? 'inbox.checking' : 'inbox.refresh')}
          </button>
        </div>
      </div>

      {error !== '' && <ErrorNotice message={error} className="inbox-error" />}
      {imported && <ImportNotice result={imported} onDismiss={() => setImported(null)} />}
      {takeNote !== '' && <InboxNote text={takeNote} warn onDismiss={() => setTakeNote('')} />}
      {dragged && <DropOverlay paths={dragged} />}
      {collections.length > 0 && <CollectionsSection items={collections} onOpen={setCollectionPath} />}
      {files.length > 0 ? (
        <div className="inbox-cards" onKeyDown={moveBetweenCards}>
          {files.map((f) => {
            const names = cardNames(f, byId);
            return (
              <FileCard
                key={f.absolutePath}
                file={f}
                newVersionName={names.newVersion}
                olderVersionName={names.olderVersion}
                labels={labels}
                onOpen={setOpenFile}
              />
            );
          })}
        </div>
      ) : (
        <EmptyInbox />
      )}
      {orphans.length > 0 && <OrphanSection infos={orphans} onDelete={(path) => act(() => deleteInboxInfo(path))} />}

      {openFile && (
        <InboxFileDialog
          file={openFile}
          maps={maps ?? []}
          infos={infos}
          showFolderLabels={labels}
          onClose={() => setOpenFile(null)}
          onDone={(note) => {
            setOpenFile(null);
            setTakeNote(note ?? '');
            afterChange();
          }}
        />
      )}
      {collectionPath && (
        <CollectionDialog
          path={collectionPath}
          onClose={() => setCollectionPath(null)}
          onReceived={afterChange}
        />
      )}
      {helperOpen && <BrowserHelperDialog onClose={() => setHelperOpen(false)} />}
    </section>
  );
}

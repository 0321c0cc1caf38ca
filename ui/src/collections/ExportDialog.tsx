// Sharing playlists or the whole library as a collection file: the choice,
// the sender and title, what goes with the file and what stays, then the
// platform's save dialog and the export. The preview follows the choice;
// an answer for an earlier choice, or one after closing, is dropped.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  exportCollection,
  lastCollectionSender,
  previewCollection,
  type ExportSummary,
  type CollectionSelection,
} from '../api/collectionCommands';
import type { Playlist } from '../api/commands';
import { saveDialog } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { errorText } from '../common/errorText';
import { Modal } from '../common/Modal';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import { displayName } from '../library/playlists/playlistLogic';
import './collections.css';
import { defaultFileName, savedFileName } from './collectionText';
import { canSave, defaultTitle, initialChoice, selectionOf, type ExportChoice, type ExportMode } from './exportLogic';

/** The reader keeps senders to 60 characters and titles to 200; longer ones would arrive shortened. */
export const SENDER_MAX = 60;
export const TITLE_MAX = 200;

export interface ExportDialogProps {
  /** The tab's playlists, their maps in the trash left out. */
  playlists: Playlist[];
  initial: CollectionSelection;
  onClose: () => void;
  /** Closes the dialog and opens the map editor on the map. */
  onAddLink: (mapId: number) => void;
}

export function ExportDialog({ playlists, initial, onClose, onAddLink }: ExportDialogProps) {
  const { t } = useTranslation();
  const [choice, setChoice] = useState<ExportChoice>(() => initialChoice(playlists, initial));
  const [typedTitle, setTypedTitle] = useState<string | null>(null);
  const [sender, setSender] = useState('');
  const [preview, setPreview] = useState<ExportSummary | null>(null);
  const [error, setError] = useState('');
  const [saved, setSaved] = useState<string | null>(null);
  const { busy, run } = useBusyAction(setError);
  const open = useRef(true);

  const selection = selectionOf(choice, playlists);
  const selectionKey = JSON.stringify(selection);
  const title = typedTitle ?? defaultTitle(t, choice, playlists);
  const one = playlists.find((p) => p.id === choice.one) ?? null;

  useEffect(() => {
    open.current = true;
    lastCollectionSender().then(
      (name) => open.current && name && setSender((s) => (s === '' ? name : s)),
      () => {},
    );
    return () => {
      open.current = false;
    };
  }, []);

  const asked = useRef(0);
  useEffect(() => {
    const n = ++asked.current;
    setPreview(null);
    const sel = JSON.parse(selectionKey) as CollectionSelection | null;
    if (!sel) return;
    previewCollection(sel).then(
      (p) => open.current && n === asked.current && setPreview(p),
      (e) => open.current && n === asked.current && setError(errorText(e)),
    );
  }, [selectionKey]);

  const close = () => {
    if (!busy) onClose();
  };

  const save = () =>
    run(async () => {
      if (!selection) return;
      const dest = await saveDialog({
        title: t('collections.share.saveTitle'),
        defaultPath: defaultFileName(title),
        filters: [{ name: t('collections.share.filterName'), extensions: ['vantrel'] }],
      });
      if (!dest) return;
      const trimmed = sender.trim();
      await exportCollection(selection, title.trim(), trimmed === '' ? null : trimmed, dest);
      if (open.current) setSaved(savedFileName(dest));
    });

  if (saved !== null) {
    return (
      <Modal label={t('collections.share.title')} onClose={onClose} className="col-sheet col-export">
        <div className="col-body col-saved">
          <p className="col-saved-title">{t('collections.share.saved', { file: saved })}</p>
          <p className="dim">{t('collections.share.savedHint')}</p>
        </div>
        <div className="sheet-foot">
          <button type="button" className="btn btn-primary" autoFocus onClick={onClose}>
            {t('collections.share.done')}
          </button>
        </div>
      </Modal>
    );
  }

  const setMode = (mode: ExportMode) => setChoice((c) => ({ ...c, mode }));
  const toggle = (id: number) =>
    setChoice((c) => ({ ...c, checked: c.checked.includes(id) ? c.checked.filter((x) => x !== id) : [...c.checked, id] }));
  const noneInPlaylists = choice.mode !== 'library' && playlists.every((p) => p.mapIds.length === 0);
  const unlinked = preview?.withoutLink ?? [];

  return (
    <Modal label={t('collections.share.title')} onClose={close} backdropCloses={!busy} className="col-sheet col-export">
      <div className="sheet-head">
        <h2>{t('collections.share.title')}</h2>
        <button type="button" className="icon-btn" aria-label={t('common.close')} title={t('common.close')} disabled={busy} onClick={close}>
          ✕
        </button>
      </div>
      <div className="col-body">
        <fieldset className="col-section" disabled={busy}>
          <legend>{t('collections.share.what')}</legend>
          {one && (
            <label className="col-choice">
              <input type="radio" name="share-mode" checked={choice.mode === 'one'} onChange={() => setMode('one')} />
              <span>{t('collections.share.onePlaylist', { name: displayName(t, one) })}</span>
              <span className="dim">{t('collections.share.maps', { count: one.mapIds.length })}</span>
            </label>
          )}
          {playlists.length > 1 && (
            <label className="col-choice">
              <input type="radio" name="share-mode" checked={choice.mode === 'several'} onChange={() => setMode('several')} />
              <span>{t('collections.share.several')}</span>
            </label>
          )}
          {choice.mode === 'several' && (
            <ul className="col-checks">
              {playlists.map((p) => (
                <li key={p.id}>
                  <label className="col-choice">
                    <input type="checkbox" checked={choice.checked.includes(p.id)} onChange={() => toggle(p.id)} />
                    <span>{displayName(t, p)}</span>
                    <span className="dim">{t('collections.share.maps', { count: p.mapIds.length })}</span>
                  </label>
                </li>
              ))}
            </ul>
          )}
          <label className="col-choice">
            <input type="radio" name="share-mode" checked={choice.mode === 'library'} onChange={() => setMode('library')} />
            <span>{t('collections.share.library')}</span>
            <span className="dim">
              {choice.mode === 'library' && preview ? `${t('collections.share.maps', { count: preview.maps })} · ` : ''}
              {t('collections.share.libraryHint')}
            </span>
          </label>
          {choice.mode === 'several' && !selection && <p className="col-note">{t('collections.share.pickOne')}</p>}
          {preview?.maps === 0 && <p className="col-note">{t('collections.share.noMaps')}</p>}
        </fieldset>

        <fieldset className="col-section col-fields" disabled={busy}>
          <legend>{t('collections.share.senderSection')}</legend>
          <label className="field">
            <span>{t('collections.share.senderName')}</span>
            <input
              value={sender}
              maxLength={SENDER_MAX}
              placeholder={t('collections.share.senderPlaceholder')}
              onChange={(e) => setSender(e.target.value)}
            />
          </label>
          <label className="field">
            <span>{t('collections.share.titleLabel')}</span>
            <input value={title} maxLength={TITLE_MAX} onChange={(e) => setTypedTitle(e.target.value)} />
          </label>
        </fieldset>

        <div className="col-columns">
          <div>
            <h3>{t('collections.share.goes')}</h3>
            <ul>
              <li>{t('collections.share.goesFields')}</li>
              <li>{t('collections.share.goesTags')}</li>
              {preview && preview.images > 0 && <li>{t('collections.share.goesImages', { count: preview.images })}</li>}
              <li>{t('collections.share.goesLinks')}</li>
              <li>{t('collections.share.goesOrder')}</li>
            </ul>
          </div>
          <div>
            <h3>{t('collections.share.stays')}</h3>
            <ul>
              <li>{t('collections.share.staysFiles')}</li>
              <li>{t('collections.share.staysDescriptions')}</li>
              <li>{t('collections.share.staysExternal')}</li>
            </ul>
          </div>
        </div>

        {unlinked.length > 0 && (
          <div className="col-warning">
            <p>
              <b>{t('collections.share.withoutLink', { count: unlinked.length })}</b>{' '}
              {unlinked.map((m) => t('collections.receive.quoted', { name: m.name })).join(', ')}.{' '}
              {t('collections.share.withoutLinkHint')}
            </p>
            <button type="button" className="link-btn" disabled={busy} onClick={() => onAddLink(unlinked[0].id)}>
              {t('collections.share.addLink')}
            </button>
          </div>
        )}
        {noneInPlaylists && preview?.maps !== 0 && <p className="col-note">{t('collections.share.noMaps')}</p>}
        {error && <ErrorNotice message={error} />}
      </div>
      <div className="sheet-foot col-foot">
        <span className="col-file dim" title={defaultFileName(title)}>
          {defaultFileName(title)}
        </span>
        <button type="button" className="btn" disabled={busy} onClick={close}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-primary" disabled={!canSave(selection, busy, title, preview)} onClick={() => void save()}>
          {busy ? t('collections.share.saving') : t('collections.share.save')}
        </button>
      </div>
    </Modal>
  );
}


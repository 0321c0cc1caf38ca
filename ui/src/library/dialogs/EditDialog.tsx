// The edit dialog of one map: its data, tags, creator, stars and category,
// the file name with its proposal and history, and its versions. Saving
// renames the file only when the save itself changed the proposal.
import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  archiveMap,
  listCategories,
  revealMapFile,
  setFavorite,
  trashMap,
  unarchiveMap,
  type Category,
  type LocalMap,
  type Playlist,
} from '../../api/commands';
import { applyRenameMap, previewMapName, previewRenameMap, updateMapMetadata, type MapRecord } from '../../api/dialogCommands';
import { assetUrl } from '../../api/invoke';
import { openUrl } from '../../api/shell';
import { CategoryIcon } from '../../common/CategoryIcon';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { errorText } from '../../common/errorText';
import { formatDateTime, formatSize } from '../../common/format';
import { isWebAddress } from '../../common/picturePath';
import { modSiteSearchLink, sourceLinkKind } from '../../inbox/sourceLinks';
import { ImagesManager } from '../../pictures/ImagesManager';
import { displayName } from '../playlists/playlistLogic';
import { cardTitle } from '../tab/mapView';
import { AUTO_CHOICE, NONE_CHOICE } from './choices';
import { buildUpdate, formOf, type EditForm } from './editForm';
import { FileNameRows, FilenameHistory } from './FileNameRows';
import { CategorySelect, CreatorInput, StarRow, TagInput } from './Inputs';
import { suggestionList } from './inputLogic';
import { useBusyAction } from './useBusyAction';
import { VariantsSection } from './VariantsSection';
import { VersionList } from './VersionList';
import './dialogs.css';

export interface EditDialogProps {
  map: LocalMap;
  maps: LocalMap[];
  playlists: Playlist[];
  onClose: () => void;
  onChanged: () => void;
}

const PREVIEW_WAIT = 150;

const localDateTime = (ts: string | null | undefined, lang: string) => (ts ? formatDateTime(ts, lang) : '—');

export function EditDialog({ map: listed, maps, playlists, onClose, onChanged }: EditDialogProps) {
  const { t, i18n } = useTranslation();
  const map = listed as MapRecord;
  const [form, setForm] = useState<EditForm>(() => formOf(map));
  const savedChoice = useRef(form.choice);
  const [categories, setCategories] = useState<Category[]>([]);
  const [error, setError] = useState('');
  const { busy, busyRef, run } = useBusyAction(setError);
  const [favorite, setFav] = useState(map.favorite);
  const [trashArmed, setTrashArmed] = useState(false);
  const [proposal, setProposal] = useState(map.proposedFilename);
  const installed = map.status === 'installed';
  const previewSeq = useRef(0);
  // The stage shows the title picture the pictures strip reports; the strip puts its add buttons on it.
  const [titlePath, setTitlePath] = useState(map.thumbnailPath);
  const [stage, setStage] = useState<HTMLDivElement | null>(null);

  useEffect(() => {
    listCategories().then(setCategories, () => setCategories([]));
  }, []);

  const others = useMemo(() => maps.filter((m) => m.id !== map.id && m.status !== 'trashed'), [maps, map.id]);
  const creators = useMemo(() => suggestionList(others.map((m) => m.creator)), [others]);
  const tagList = useMemo(() => suggestionList(others.flatMap((m) => m.tags)), [others]);

  // The live file-name preview: 150 ms after the last change; an older answer is dropped.
  useEffect(() => {
    if (!installed) return;
    const seq = ++previewSeq.current;
    const update = buildUpdate(form, savedChoice.current);
    const timer = setTimeout(() => {
      previewMapName(map.id, update).then(
        (name) => seq === previewSeq.current && setProposal(name),
        () => undefined,
      );
    }, PREVIEW_WAIT);
    return () => clearTimeout(timer);
    // Only the parts of the form that make up the name.
  }, [installed, map.id, form.name, form.creator, form.version, form.choice]);

  const set = <K extends keyof EditForm>(k: K, v: EditForm[K]) => setForm((f) => ({ ...f, [k]: v }));
  const close = () => {
    if (!busyRef.current) onClose();
  };

  /** Saves the form as it stands, without a rename, before another action works on the map. */
  const saveQuiet = async () => {
    await updateMapMetadata(map.id, buildUpdate(form, savedChoice.current));
    savedChoice.current = form.choice;
  };

  const save = () =>
    run(async () => {
      const before = installed ? (await previewRenameMap(map.id)).proposedFilename : null;
      await updateMapMetadata(map.id, buildUpdate(form, savedChoice.current));
      savedChoice.current = form.choice;
      if (installed) {
        try {
          const after = await previewRenameMap(map.id);
          if (after.changes && !after.conflict && after.proposedFilename !== before) await applyRenameMap(map.id);
        } catch (e) {
          // The data are saved: the library must show them, and the dialog says what is left.
          onChanged();
          throw new Error(t('detail.savedNotRenamed', { error: errorText(e) }));
        }
      }
      onChanged();
      onClose();
    });

  const leave = (action: () => Promise<unknown>) =>
    run(async () => {
      await action();
      onChanged();
      onClose();
    });
  const onTrash = (e: MouseEvent) => {
    if (e.detail > 1) return;
    if (!trashArmed) setTrashArmed(true);
    else void leave(() => trashMap(map.id));
  };
  const toggleFavorite = async () => {
    setError('');
    try {
      await setFavorite(map.id, !favorite);
      setFav(!favorite);
      onChanged();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const title = cardTitle(map);
  const shownCategory =
    form.choice === AUTO_CHOICE ? map.detectedCategory : form.choice === NONE_CHOICE ? null : form.choice;
  const category = categories.find((c) => c.name.toLowerCase() === (shownCategory ?? '').toLowerCase()) ?? null;
  const thumb = titlePath && !isWebAddress(titlePath) ? assetUrl(titlePath) : null;
  // The stored fit belongs to the title picture the dialog opened with.
  const thumbFit = titlePath === map.thumbnailPath ? map.thumbnailFit : null;
  const link = sourceLinkKind(form.sourceUrl, t);
  const search = link.kind === 'none' ? modSiteSearchLink(form.name || map.filename) : null;
  const inPlaylists = playlists.filter((p) => !p.isFavorites && p.mapIds.includes(map.id));
  const livePlaylist = playlists.find((p) => p.active) ?? null;
  const status =
    map.status === 'trashed'
      ? t('detail.statusTrashed')
      : map.status === 'archived'
        ? t('detail.statusArchived')
        : map.standby
          ? t('detail.statusParked')
          : map.pubgPrefix
            ? t('detail.statusInPubgAt', { number: map.pubgPrefix.trim() })
            : installed
              ? t('detail.statusInPubg')
              : '—';
  const lang = i18n.language;

  return (
    <Modal label={`${t('detail.edit')}: ${map.displayName || map.filename}`} onClose={close} className="edit-sheet">
      <header className="edit-head">
        <span className="edit-mode">{t('detail.edit')}</span>
        <button
          type="button"
          className={`btn btn-small pin${favorite ? ' is-on' : ''}`}
          aria-pressed={favorite}
          aria-label={favorite ? t('detail.favoriteRemove') : t('detail.favoriteAdd')}
          title={favorite ? t('detail.favoriteRemove') : t('detail.favoriteAdd')}
          onClick={() => void toggleFavorite()}
        >
          ★
        </button>
        <span className="spacer" />
        <button type="button" className="btn btn-small" disabled={busy} onClick={close}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-small btn-primary" disabled={busy} onClick={(e) => e.detail <= 1 && void save()}>
          {busy ? t('detail.saving') : t('common.save')}
        </button>
        <button type="button" className="btn btn-small" aria-label={t('common.closeEsc')} title={t('common.closeEsc')} disabled={busy} onClick={close}>
          ✕
        </button>
      </header>
      <div className="edit-body">
        {error && <ErrorNotice message={error} />}
        <div className="edit-top">
          <div className="edit-media">
            <div className="map-pic" ref={setStage}>
              {thumb ? (
                <img src={thumb} alt="" className={thumbFit === 'whole' ? 'fit-whole' : 'fit-fill'} />
              ) : (
                <div className="map-placeholder" data-key={category?.builtinKey ?? 'none'} />
              )}
            </div>
            <span className="chip edit-cat-badge" style={category ? { borderColor: category.color } : undefined}>
              {shownCategory != null && (
                <span className="edit-cat-icon" style={category ? { color: category.color } : undefined}>
                  <CategoryIcon icon={category?.icon} size={14} />
                </span>
              )}
              {shownCategory ?? t('library.noCategory')}
            </span>
            <ImagesManager
              mapId={map.id}
              buttonsTarget={stage}
              onTitleChanged={(path) => {
                setTitlePath(path);
                onChanged();
              }}
            />
          </div>
          <div className="edit-fields">
            <label className="field">
              <span>{t('detail.name')}</span>
              <input value={form.name} disabled={busy} onChange={(e) => set('name', e.target.value)} />
            </label>
            {map.originalFilename && <p className="dim field-hint">{t('detail.originally', { name: map.originalFilename })}</p>}
            <label className="field" htmlFor="edit-creator">
              <span>{t('detail.creator')}</span>
            </label>
            <CreatorInput value={form.creator} onChange={(v) => set('creator', v)} creators={creators} disabled={busy} />
            <fieldset className="edit-source">
              <legend>
                {t('detail.fromSource')} <span className="dim">{t('detail.privateNote')}</span>
              </legend>
              <label className="field">
                <span>{t('detail.sourceSummary')}</span>
                <textarea rows={2} value={form.summary} disabled={busy} onChange={(e) => set('summary', e.target.value)} />
              </label>
              <label className="field">
                <span>{t('detail.sourceDescription')}</span>
                <textarea rows={6} value={form.description} disabled={busy} onChange={(e) => set('description', e.target.value)} />
              </label>
            </fieldset>
            <label className="field">
              <span>{t('detail.notes')}</span>
              <textarea rows={3} value={form.notes} disabled={busy} onChange={(e) => set('notes', e.target.value)} />
            </label>
          </div>
        </div>

        <div className="edit-facts">
          <label className="field">
            <span>{t('detail.version')}</span>
            <input value={form.version} disabled={busy} onChange={(e) => set('version', e.target.value)} />
          </label>
          {/* Each label with its field is one item of the facts' grid, so the two never part. */}
          <div className="edit-fact">
            <label className="field" htmlFor="edit-category">
              <span>{t('detail.category')}</span>
            </label>
            <CategorySelect value={form.choice} onChange={(v) => set('choice', v)} categories={categories} detected={map.detectedCategory} disabled={busy} />
          </div>
          <div className="field">
            <span>{t('detail.rating')}</span>
            <StarRow value={form.rating} onChange={(v) => set('rating', v)} disabled={busy} />
          </div>
          <div className="field">
            <span>{t('detail.status')}</span>
            <span>
              {status} <span className="dim">{t('detail.statusNote')}</span>
            </span>
          </div>
          <div className="edit-fact">
            <label className="field">
              <span>{t('detail.sourceUrl')}</span>
              <input type="url" value={form.sourceUrl} disabled={busy} onChange={(e) => set('sourceUrl', e.target.value)} />
            </label>
            {link.kind !== 'none' ? (
              <button type="button" className="btn btn-small" onClick={() => void openUrl(form.sourceUrl.trim())}>
                {link.button}
              </button>
            ) : (
              search && (
                <button type="button" className="btn btn-small" onClick={() => void openUrl(search)}>
                  {t('detail.searchCurseForge')}
                </button>
              )
            )}
          </div>
        </div>

        <div className="edit-below">
          {inPlaylists.length > 0 && (
            <div className="field">
              <span>{t('detail.playlists')}</span>
              <span className="chips">
                {inPlaylists.map((p) => (
                  <span key={p.id} className="chip">
                    {displayName(t, p)}
                  </span>
                ))}
              </span>
            </div>
          )}
          <div className="field">
            <span>{t('detail.tags')}</span>
            <TagInput tags={form.tags} onChange={(v) => set('tags', v)} suggestions={tagList} disabled={busy} />
          </div>
          <div className="edit-moves">
            <button type="button" className={`btn btn-small${trashArmed ? ' btn-danger' : ''}`} disabled={busy} onClick={onTrash}>
              {trashArmed ? t('detail.trashAsk') : t('detail.trash')}
            </button>
            {map.status === 'archived' ? (
              <button type="button" className="btn btn-small" disabled={busy} onClick={() => void leave(() => unarchiveMap(map.id))}>
                {t('detail.unarchive')}
              </button>
            ) : (
              installed && (
                <button type="button" className="btn btn-small" disabled={busy} onClick={() => void leave(() => archiveMap(map.id))}>
                  {t('detail.archive')}
                </button>
              )
            )}
          </div>
          {trashArmed && <p className="dim">{t('detail.trashHint', { name: title })}</p>}
          {map.status === 'archived' && livePlaylist && !livePlaylist.mapIds.includes(map.id) && (
            <p className="dim">{t('detail.unarchiveHint', { name: displayName(t, livePlaylist) })}</p>
          )}
        </div>

        <details className="edit-details" open>
          <summary>{t('detail.fileDetails')}</summary>
          <FileNameRows
            map={map}
            proposal={proposal}
            beforeApply={saveQuiet}
            onApplied={onChanged}
            extra={
              <button type="button" className="btn btn-small" onClick={() => void revealMapFile(map.id).catch((e) => setError(errorText(e)))}>
                {t('detail.reveal')}
              </button>
            }
          />
          <FilenameHistory map={map} beforeRestore={saveQuiet} onRestored={onChanged} />
          {map.fileSize != null && (
            <div className="fact-row">
              <span className="fact-key">{t('detail.size')}</span>
              <span className="fact-value">{formatSize(map.fileSize, lang)}</span>
            </div>
          )}
          {map.fileHash && (
            <div className="fact-row">
              <span className="fact-key">{t('detail.checksum')}</span>
              <span className="fact-value mono" title={map.fileHash}>
                {map.fileHash.slice(0, 12)}…
              </span>
            </div>
          )}
          <div className="fact-row">
            <span className="fact-key">{t('detail.added')}</span>
            <span className="fact-value">{localDateTime(map.addedAt, lang)}</span>
          </div>
          <div className="fact-row">
            <span className="fact-key">{t('detail.changed')}</span>
            <span className="fact-value">{localDateTime(map.updatedAt, lang)}</span>
          </div>
          <VariantsSection
            map={map}
            maps={maps}
            categories={categories}
            saveQuiet={saveQuiet}
            onReported={() => {
              onChanged();
              onClose();
            }}
            onChanged={onChanged}
          />
          <h4 className="history-head">{t('detail.versions')}</h4>
          <VersionList mapId={map.id} beforeActivate={saveQuiet} afterActivate={onChanged} />
        </details>
      </div>
    </Modal>
  );
}

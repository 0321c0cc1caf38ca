// The dialog that takes one inbox file into the library, as a new map or as a
// new version of a known one. Values from infos, collections and file names
// are shown as text only.
import { useEffect, useId, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { InboxFile, InfoFileEntry, MapRecord } from '../api/commands';
import { openUrl } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { formatSize } from '../common/format';
import { Modal } from '../common/Modal';
import { suggestionList } from '../library/dialogs/inputLogic';
import { displayName } from '../library/playlists/playlistLogic';
import { TagInput } from '../library/dialogs/Inputs';
import { AUTO_CATEGORY, categoryFromText, offeredMaps, suggestions } from './fileDialogLogic';
import { folderLabel, mapLabel, mapsById } from './inboxLogic';
import { SITES } from './sites';
import { modSiteSearchLink, sourceLinkKind } from './sourceLinks';
import { useFileDialog } from './useFileDialog';

export interface InboxFileDialogProps {
  file: InboxFile;
  maps: MapRecord[];
  infos: InfoFileEntry[];
  showFolderLabels: boolean;
  onClose: () => void;
  /** The file was taken into the library. */
  /** The take-over is done; a note says what it could not do. */
  onDone: (note?: string) => void;
}

const LINK_PLACEHOLDER = `${SITES.modSitePubgSection}game-mods/…`;

export function InboxFileDialog({ file, maps, infos, showFolderLabels, onClose, onDone }: InboxFileDialogProps) {
  const { t, i18n } = useTranslation();
  const d = useFileDialog(file, infos, onDone);
  const id = useId();
  const byId = useMemo(() => mapsById(maps), [maps]);
  const options = useMemo(() => offeredMaps(maps, t('inbox.archivedSuffix')), [maps, t]);
  const creators = useMemo(() => suggestions(maps, (m) => [m.creator]), [maps]);
  const tagHints = useMemo(() => suggestionList(maps.filter((m) => m.status !== 'trashed').flatMap((m) => m.tags ?? [])), [maps]);
  const { fields: f, update } = d;
  const close = () => {
    if (!d.processing) onClose();
  };
  const title = t('inbox.modalTitle');
  const link = sourceLinkKind(f.sourceUrl, t);
  const detected = d.parse?.detectedCategory ?? null;
  const textSuggestion =
    f.category === AUTO_CATEGORY && d.parse && !detected ? categoryFromText(d.categories, f.summary, f.description) : null;
  const chosen = d.mapId != null ? byId.get(d.mapId) : undefined;
  const version = d.assignment === 'version';
  const disabled = d.processing || (version ? d.mapId == null : f.targetName.trim() === '');
  const matched = file.info != null && d.selected === file.info.path;
  const label = (key: string) => `${id}-${key}`;
  // A refusal arrives while the user looks at the fields further down: bring it into view.
  const errorRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (d.error !== '') errorRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [d.error]);

  return (
    <Modal label={title} onClose={close} className="inbox-dialog-sheet">
      <div className="modal-header modal-header-row">
        <h2>{title}</h2>
        <button type="button" className="btn btn-plain" aria-label={t('common.close')} onClick={close}>
          ✕
        </button>
      </div>
      <div className="modal-body inbox-dialog">
        <div ref={errorRef}>{d.error !== '' && <ErrorNotice message={d.error} />}</div>
        <Notices file={file} byId={byId} showFolderLabels={showFolderLabels} />

        <div className="inbox-dialog-row">
          <span className="inbox-dialog-label">
            {showFolderLabels ? t('inbox.fileIn', { folder: folderLabel(file.folderKind) }) : t('inbox.file')}
          </span>
          <span className="inbox-dialog-file">{file.filename}</span>
          <small className="inbox-dialog-hint">{t('inbox.pasteTip')}</small>
        </div>

        {d.infos.length > 0 && (
          <div className="inbox-dialog-row">
            <label htmlFor={label('info')} className="inbox-dialog-label">
              {t('inbox.hasInfo')}
            </label>
            <select id={label('info')} value={d.selected} onChange={(e) => d.setSelected(e.target.value)}>
              <option value="">{t('inbox.infoNone')}</option>
              {d.infos.map((i) => (
                <option key={i.path} value={i.path}>
                  {i.pasted || !i.filename ? t('inbox.infoPasted', { title: i.title }) : `${i.title} (${i.filename})`}
                </option>
              ))}
            </select>
            {matched && (
              <small className="inbox-dialog-hint">
                {t(file.info!.matchedBy === 'fileId' ? 'inbox.matchedByFileId' : 'inbox.matchedByName')}
              </small>
            )}
            {d.galleryOffered && (
              <label className="inbox-dialog-check">
                <input type="checkbox" checked={d.galleryOn} onChange={(e) => d.setGalleryOn(e.target.checked)} />
                {t('inbox.gallery', { count: d.selectedInfo!.images.length })}
              </label>
            )}
          </div>
        )}

        <fieldset className="inbox-dialog-row inbox-dialog-choice">
          <legend className="inbox-dialog-label">{t('inbox.assignment')}</legend>
          {(['own', 'version'] as const).map((a) => (
            <label key={a} className="inbox-dialog-check">
              <input type="radio" name={label('assignment')} checked={d.assignment === a} onChange={() => d.setAssignment(a)} />
              {t(a === 'own' ? 'inbox.newMap' : 'inbox.newVersion')}
            </label>
          ))}
        </fieldset>

        {version ? (
          <>
            <div className="inbox-dialog-row">
              <label htmlFor={label('map')} className="inbox-dialog-label">
                {t('detail.mapSection')}
              </label>
              <select
                id={label('map')}
                value={d.mapId ?? ''}
                onChange={(e) => d.setMapId(e.target.value === '' ? null : Number(e.target.value))}
              >
                <option value="">{t('inbox.pickMap')}</option>
                {d.mapId != null && !options.some((o) => o.id === d.mapId) && (
                  <option value={d.mapId}>{mapLabel(byId, d.mapId)}</option>
                )}
                {options.map((o) => (
                  <option key={o.id} value={o.id}>
                    {o.label}
                  </option>
                ))}
              </select>
              {chosen && (
                <small className="inbox-dialog-hint">
                  {t('inbox.previousFile')} <span className="inbox-dialog-file">{chosen.filename}</span>{' '}
                  {t('inbox.previousFileHint')}
                  {chosen.status === 'archived' && t('inbox.reinstalls')}
                </small>
              )}
            </div>
            <TextRow id={label('label')} text={t('inbox.versionLabel')} value={d.versionLabel} onChange={d.setVersionLabel} />
            <div className="inbox-dialog-row">
              <span className="inbox-dialog-label">{t('inbox.previousVersion')}</span>
              {d.choicesShown ? (
                <div className="inbox-dialog-choice">
                  {(['archive', 'delete'] as const).map((a) => (
                    <label key={a} className="inbox-dialog-check">
                      <input type="radio" name={label('old')} checked={d.oldVersion === a} onChange={() => d.setOldVersion(a)} />
                      {t(a === 'archive' ? 'inbox.archiveOld' : 'inbox.deleteOld')}
                    </label>
                  ))}
                  <label className="inbox-dialog-check">
                    <input type="checkbox" checked={d.rememberOn} onChange={(e) => d.setRememberOn(e.target.checked)} />
                    {t('inbox.rememberChoice')}
                  </label>
                </div>
              ) : (
                <small className="inbox-dialog-hint">
                  {t(d.remembered === 'delete' ? 'inbox.rememberedDelete' : 'inbox.rememberedArchive')}{' '}
                  <button type="button" className="btn-link" onClick={d.showChoices}>
                    {t('inbox.change')}
                  </button>
                </small>
              )}
            </div>
          </>
        ) : (
          <>
            <div className="inbox-dialog-row">
              <label htmlFor={label('target')} className="inbox-dialog-label">
                {t('inbox.targetName')}
              </label>
              <input
                id={label('target')}
                value={f.targetName}
                onChange={(e) => update({ targetName: e.target.value, targetEdited: true })}
              />
              {d.proposal !== null && d.proposal !== f.targetName && (
                <button
                  type="button"
                  className="btn-link"
                  onClick={() => update({ targetName: d.proposal!, targetEdited: false })}
                >
                  {t('inbox.useProposal', { name: d.proposal })}
                </button>
              )}
            </div>
            <div className="inbox-dialog-row">
              <label htmlFor={label('category')} className="inbox-dialog-label">
                {t('library.sort.category')}
              </label>
              <select id={label('category')} value={f.category} onChange={(e) => update({ category: e.target.value })}>
                <option value={AUTO_CATEGORY}>{detected ? `${detected} ✓` : '—'}</option>
                {d.categories.map((c) => (
                  <option key={c.id} value={c.name}>
                    {c.name === detected ? `${c.name} ✓` : c.name}
                  </option>
                ))}
              </select>
              {textSuggestion && (
                <button type="button" className="btn-link" onClick={() => update({ category: textSuggestion })}>
                  {t('inbox.suggestFromText', { name: textSuggestion })}
                </button>
              )}
            </div>
            <TextRow id={label('version')} text={t('detail.version')} value={f.version} onChange={(v) => update({ version: v })} />
            <TextRow id={label('name')} text={t('inbox.mapName')} value={f.name} onChange={(v) => update({ name: v })} />
            <TextRow
              id={label('creator')}
              text={t('library.sort.creator')}
              value={f.creator}
              onChange={(v) => update({ creator: v })}
              suggestions={creators}
            />
            <div className="inbox-dialog-row">
              <span className="inbox-dialog-label">{t('detail.tags')}</span>
              <TagInput
                tags={f.tags}
                onChange={(tags) => update({ tags })}
                placeholder={t('inbox.tagsPlaceholder')}
                suggestions={tagHints}
              />
            </div>
            {d.playlist && (
              <div className="inbox-dialog-row">
                <label className="inbox-dialog-check">
                  <input type="checkbox" checked={d.addToPlaylist} onChange={(e) => d.setAddToPlaylist(e.target.checked)} />
                  {t('inbox.addToPlaylist', { name: displayName(t, d.playlist) })}
                </label>
                <small className="inbox-dialog-hint">{t('inbox.parkHint', { name: displayName(t, d.playlist) })}</small>
              </div>
            )}
          </>
        )}

        <div className="inbox-dialog-row">
          <div className="inbox-dialog-label">
            <label htmlFor={label('link')}>{t('detail.sourceLink')}</label>
            {link.kind === 'curseforge' && <span className="inbox-dialog-badge">CurseForge</span>}
          </div>
          <div className="inbox-dialog-inline">
            <input
              id={label('link')}
              value={f.sourceUrl}
              placeholder={LINK_PLACEHOLDER}
              onChange={(e) => update({ sourceUrl: e.target.value })}
            />
            {link.kind === 'none' && (
              <button
                type="button"
                className="btn"
                title={t('detail.searchCurseForgeTitle')}
                onClick={() => {
                  const url = modSiteSearchLink(f.name.trim() || file.filename);
                  if (url) openUrl(url).catch((e) => console.warn('Suche', e));
                }}
              >
                {t('detail.searchCurseForge')}
              </button>
            )}
          </div>
        </div>
        <TextRow id={label('summary')} text={`${t('detail.summary')} ${t('detail.neverExported')}`} value={f.summary} rows={2} onChange={(v) => update({ summary: v })} />
        <TextRow
          id={label('description')}
          text={`${t('detail.description')} ${t('detail.neverExported')}`}
          value={f.description}
          rows={3}
          onChange={(v) => update({ description: v })}
        />

        <div className="inbox-dialog-facts">
          <strong>{t('inbox.asOf')}</strong>
          <span>
            {t('inbox.size')} {formatSize(file.fileSize, i18n.language)}
          </span>
          <span>
            {t('inbox.path')} <span className="inbox-dialog-file">{file.absolutePath}</span>
          </span>
        </div>
      </div>
      <div className="modal-footer">
        <button type="button" className="btn" onClick={close}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-primary" disabled={disabled} onClick={() => void d.confirm()}>
          {t(d.processing ? 'inbox.moving' : version ? 'inbox.applyAsVersion' : 'inbox.applyToLibrary')}
        </button>
      </div>
    </Modal>
  );
}

interface TextRowProps {
  id: string;
  text: string;
  value: string;
  onChange: (v: string) => void;
  rows?: number;
  suggestions?: string[];
}

function TextRow({ id, text, value, onChange, rows, suggestions = [] }: TextRowProps) {
  return (
    <div className="inbox-dialog-row">
      <label htmlFor={id} className="inbox-dialog-label">
        {text}
      </label>
      {rows ? (
        <textarea id={id} rows={rows} value={value} onChange={(e) => onChange(e.target.value)} />
      ) : (
        <input id={id} value={value} list={suggestions.length > 0 ? `${id}-list` : undefined} onChange={(e) => onChange(e.target.value)} />
      )}
      {suggestions.length > 0 && (
        <datalist id={`${id}-list`}>
          {suggestions.map((s) => (
            <option key={s} value={s} />
          ))}
        </datalist>
      )}
    </div>
  );
}

function Notices({ file, byId, showFolderLabels }: { file: InboxFile; byId: ReturnType<typeof mapsById>; showFolderLabels: boolean }) {
  const { t } = useTranslation();
  const lines: string[] = [];
  if (file.knownMapId != null) lines.push(t('inbox.knownNotice'));
  const c = file.collection;
  if (c) {
    lines.push(
      c.sender
        ? t('inbox.collectionNotice', { title: c.collectionTitle, sender: c.sender })
        : t('inbox.collectionNoticeNoSender', { title: c.collectionTitle }),
    );
  }
  if (file.duplicateOf) {
    const folder = showFolderLabels && file.duplicateOfFolder ? ` (${folderLabel(file.duplicateOfFolder)})` : '';
    lines.push(t('inbox.sameContent', { name: `${file.duplicateOf}${folder}` }));
  }
  if (file.olderVersionOf != null) {
    const values = { label: file.olderVersionLabel ?? '', name: mapLabel(byId, file.olderVersionOf) };
    lines.push(t(file.olderVersionHasFile ? 'inbox.olderArchived' : 'inbox.olderDeleted', values));
  }
  return (
    <>
      {lines.map((l) => (
        <p key={l} className="inbox-dialog-notice">
          {l}
        </p>
      ))}
    </>
  );
}

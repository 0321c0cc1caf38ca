// The names step: the sure rows (behind "Show list" when there are many) and
// the ones to double-check, each with its tick, the file name now and after,
// what is saved beside it, and three inputs to correct the proposal.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category, CleanupNameRow } from '../api/commands';
import { categoryColor, savedTags, shownFilename, type NameEdit, type SavedTag } from './wizardLogic';

/** From this many sure rows on, their list starts folded. */
const FOLD_FROM = 6;

export interface NamesPageProps {
  rows: CleanupNameRow[];
  edits: ReadonlyMap<number, NameEdit>;
  previews: Readonly<Record<string, string>>;
  categories: Category[];
  onEdit: (mapId: number, change: Partial<NameEdit>) => void;
}

export function NamesPage({ rows, edits, previews, categories, onEdit }: NamesPageProps) {
  const { t } = useTranslation();
  const sure = rows.filter((r) => r.sure);
  const unsure = rows.filter((r) => !r.sure);
  const [folded, setFolded] = useState(sure.length >= FOLD_FROM);
  const list = (group: CleanupNameRow[]) => (
    <NameList rows={group} edits={edits} previews={previews} categories={categories} onEdit={onEdit} />
  );
  return (
    <section className="cw-page">
      <h3 className="cw-page-title">{t('cleanup.namesTitle')}</h3>
      <p className="cw-lead">{t('cleanup.namesLead')}</p>
      {sure.length > 0 && (
        <div className="cw-group">
          <div className="cw-group-head">
            <span className="cw-badge cw-badge-ok">{t('cleanup.sure', { count: sure.length })}</span>
            <span className="cw-hint">{t('cleanup.sureHint')}</span>
            {sure.length >= FOLD_FROM && (
              <button type="button" className="btn btn-small btn-plain" aria-expanded={!folded} onClick={() => setFolded(!folded)}>
                {t(folded ? 'cleanup.showList' : 'cleanup.hideList')}
              </button>
            )}
          </div>
          {!folded && list(sure)}
        </div>
      )}
      {unsure.length > 0 && (
        <div className="cw-group">
          <div className="cw-group-head">
            <span className="cw-badge cw-badge-warn">{t('cleanup.check', { count: unsure.length })}</span>
            <span className="cw-hint">{t('cleanup.checkHint')}</span>
          </div>
          {list(unsure)}
        </div>
      )}
    </section>
  );
}

function NameList({ rows, ...rest }: Omit<NamesPageProps, 'rows'> & { rows: CleanupNameRow[] }) {
  const { t } = useTranslation();
  return (
    <div className="cw-names">
      <div className="cw-names-head" aria-hidden="true">
        <span />
        <span>{t('cleanup.colNow')}</span>
        <span />
        <span>{t('cleanup.colNew')}</span>
        <span />
      </div>
      <ul className="cw-list">
        {rows.map((row) => (
          <NameRow key={row.mapId} row={row} edit={rest.edits.get(row.mapId)!} {...rest} />
        ))}
      </ul>
    </div>
  );
}

function NameRow({
  row,
  edit,
  previews,
  categories,
  onEdit,
}: Omit<NamesPageProps, 'rows' | 'edits'> & { row: CleanupNameRow; edit: NameEdit }) {
  const { t } = useTranslation();
  const next = shownFilename(row, previews);
  const stays = next === row.currentFilename;
  const tags = savedTags(row, edit, stays);
  const set = (change: Partial<NameEdit>) => onEdit(row.mapId, change);
  const input = (key: 'displayName' | 'version' | 'creator', label: string) => (
    <label className="cw-edit-field">
      <span>{label}</span>
      <input type="text" value={edit[key]} onChange={(e) => set({ [key]: e.target.value })} />
    </label>
  );
  return (
    <li className={`cw-name-row${row.sure ? '' : ' is-unsure'}`}>
      <input
        type="checkbox"
        className="cw-tick"
        aria-label={t('cleanup.takeOver', { name: row.currentFilename })}
        checked={edit.ticked}
        onChange={(e) => set({ ticked: e.target.checked })}
      />
      <span className="cw-file">{row.currentFilename}</span>
      <span className="cw-arrow" aria-hidden="true">
        →
      </span>
      <span className={`cw-file cw-file-new${stays ? ' is-same' : ''}`}>
        {next}
        {stays && <small className="cw-stays"> {t('cleanup.fileStays')}</small>}
      </span>
      <button
        type="button"
        className="btn btn-small"
        aria-expanded={edit.editing}
        onClick={() => set(edit.editing ? { editing: false } : { editing: true, ticked: true })}
      >
        {edit.editing ? t('cleanup.doneTitle') : t('cleanup.edit')}
      </button>
      {(tags.length > 0 || row.reason) && (
        <div className="cw-row-notes">
          {tags.length > 0 && (
            <div className="cw-saved">
              <span className="cw-saved-label">{t('cleanup.stored')}</span>
              <ul>
                {tags.map((tag) => (
                  <SavedTagItem key={tag.kind} tag={tag} color={tag.kind === 'category' ? categoryColor(categories, tag.value) : undefined} />
                ))}
              </ul>
            </div>
          )}
          {row.reason && (
            <p className="cw-reason">
              <b>{t('cleanup.checkTag')}</b> {row.reason}
            </p>
          )}
        </div>
      )}
      {edit.editing && (
        <div className="cw-edit">
          {input('displayName', t('library.sort.name'))}
          {input('version', t('detail.version'))}
          {input('creator', t('library.sort.creator'))}
        </div>
      )}
    </li>
  );
}

const TAG_LABEL = {
  name: 'cleanup.storedName',
  category: 'cleanup.storedCategory',
  version: 'cleanup.storedVersion',
  creator: 'cleanup.storedCreator',
} as const;

function SavedTagItem({ tag, color }: { tag: SavedTag; color?: string }) {
  const { t } = useTranslation();
  return (
    <li className={`cw-tag cw-tag-${tag.kind}`}>
      <span className="cw-tag-label">{t(TAG_LABEL[tag.kind])}</span>{' '}
      {tag.old !== null && (
        <>
          <s>{tag.old}</s> →{' '}
        </>
      )}
      {tag.value === null ? (
        <em className="cw-removed">{t('cleanup.removed')}</em>
      ) : (
        <span style={color ? { color } : undefined}>{tag.value}</span>
      )}
    </li>
  );
}

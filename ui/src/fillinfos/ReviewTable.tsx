// What the page would change: one row per field with a tick, the map's value
// and the page's, each shortened for the table with its full text as tooltip.
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import { shortLink, textSummary, type ReviewRow, type RowKey } from './fillInfosLogic';

export interface GalleryRow {
  on: boolean;
  pictures: number;
  images: number;
  onToggle: () => void;
}

export interface ReviewTableProps {
  rows: ReviewRow[];
  ticked: ReadonlySet<RowKey>;
  onToggle: (key: RowKey) => void;
  disabled: boolean;
  gallery: GalleryRow | null;
}

/** A value as the table shows it: links shortened, a description as its first line and counts. */
export function shownValue(key: RowKey, value: string, t: TFunction): string {
  if (key === 'sourceUrl') return shortLink(value);
  if (key !== 'description') return value;
  const s = textSummary(value);
  const parts = [s.firstLine];
  if (s.paragraphs > 0) parts.push(t('fillInfos.paragraphs', { count: s.paragraphs }));
  if (s.tables > 0) parts.push(t('fillInfos.tables', { count: s.tables }));
  return parts.join(' · ');
}

function noteText(row: ReviewRow, t: TFunction): string | null {
  if (!row.note) return null;
  return row.note.kind === 'main' ? t('fillInfos.mainFile') : t('fillInfos.fromCategories', { list: row.note.list });
}

export function ReviewTable({ rows, ticked, onToggle, disabled, gallery }: ReviewTableProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <table className="fill-table">
      <thead>
        <tr>
          <th className="fill-tick" aria-hidden="true" />
          <th>{t('fillInfos.colField')}</th>
          <th>{t('fillInfos.colNow')}</th>
          <th>{t('fillInfos.colPage')}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => {
          const box = `${id}-${r.key}`;
          const note = noteText(r, t);
          return (
            <tr key={r.key} className={ticked.has(r.key) ? 'is-on' : undefined}>
              <td className="fill-tick">
                <input id={box} type="checkbox" checked={ticked.has(r.key)} disabled={disabled} onChange={() => onToggle(r.key)} />
              </td>
              <td>
                <label htmlFor={box}>{t(`fillInfos.field.${r.key}`)}</label>
              </td>
              <td className="fill-value" title={r.before ?? undefined}>
                {r.before === null ? t('fillInfos.empty') : shownValue(r.key, r.before, t)}
              </td>
              <td className="fill-value" title={r.after}>
                {shownValue(r.key, r.after, t)}
                {note && <span className="fill-note"> ({note})</span>}
              </td>
            </tr>
          );
        })}
        {gallery && (
          <tr className={gallery.on ? 'is-on' : undefined}>
            <td className="fill-tick">
              <input id={`${id}-gallery`} type="checkbox" checked={gallery.on} disabled={disabled} onChange={gallery.onToggle} />
            </td>
            <td>
              <label htmlFor={`${id}-gallery`}>{t('fillInfos.field.gallery')}</label>{' '}
              <span className="fill-tag">{t('fillInfos.private')}</span>
            </td>
            <td className="fill-value">
              {gallery.pictures > 0 ? t('fillInfos.ownImages', { count: gallery.pictures }) : t('fillInfos.empty')}
            </td>
            <td className="fill-value" title={t('fillInfos.galleryHint')}>
              {t('fillInfos.images', { count: gallery.images })}
            </td>
          </tr>
        )}
      </tbody>
    </table>
  );
}

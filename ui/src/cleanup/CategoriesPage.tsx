// The categories step: one row per map without a category, with the
// analysis' suggestion as a chip, a selection list of every category, and
// what the map becomes.
import { useTranslation } from 'react-i18next';
import type { Category, CleanupCategoryRow } from '../api/commands';
import { categoryColor } from './wizardLogic';

export interface CategoriesPageProps {
  rows: CleanupCategoryRow[];
  picks: ReadonlyMap<number, string | null>;
  categories: Category[];
  onPick: (mapId: number, category: string | null) => void;
}

export function CategoriesPage({ rows, picks, categories, onPick }: CategoriesPageProps) {
  const { t } = useTranslation();
  return (
    <section className="cw-page">
      <h3 className="cw-page-title">{t('cleanup.categoriesTitle')}</h3>
      <p className="cw-lead">{t('cleanup.categoriesLead')}</p>
      <table className="cw-table">
        <thead>
          <tr>
            <th>{t('cleanup.catColMap')}</th>
            <th>{t('cleanup.catColSuggestion')}</th>
            <th>{t('cleanup.catColPick')}</th>
            <th>{t('cleanup.catColResult')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const pick = picks.get(row.mapId) ?? null;
            const suggested = row.suggested;
            return (
              <tr key={row.mapId}>
                <td className="cw-cat-name">{row.name}</td>
                <td>
                  {suggested ? (
                    <div className="cw-suggestion">
                      <button
                        type="button"
                        className="cw-chip"
                        aria-pressed={pick === suggested}
                        style={{ '--chip-color': categoryColor(categories, suggested) } as React.CSSProperties}
                        onClick={() => onPick(row.mapId, pick === suggested ? null : suggested)}
                      >
                        {suggested}
                      </button>
                      {row.nameContains && <small className="cw-hint">{t('cleanup.nameContains', { name: row.nameContains })}</small>}
                      {row.similarTo && <small className="cw-hint">{t('cleanup.similarTo', { name: row.similarTo })}</small>}
                    </div>
                  ) : (
                    <span className="cw-dim">—</span>
                  )}
                </td>
                <td>
                  <select
                    className="cw-select"
                    aria-label={t('cleanup.pickCategoryFor', { name: row.name })}
                    value={pick !== null && pick !== suggested ? pick : ''}
                    onChange={(e) => onPick(row.mapId, e.target.value === '' ? null : e.target.value)}
                  >
                    <option value="">{t('cleanup.pickCategory')}</option>
                    {categories.map((c) => (
                      <option key={c.id} value={c.name}>
                        {c.name}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  {pick !== null ? (
                    <span className="cw-result" style={{ color: categoryColor(categories, pick) }}>
                      {pick}
                    </span>
                  ) : (
                    <span className="cw-dim">{t('cleanup.resultNone')}</span>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </section>
  );
}

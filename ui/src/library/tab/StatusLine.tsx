// The line under the toolbar: the active filters as chips, the selection's
// count and buttons, and the quick collection's undo note.
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { Category } from '../../api/commands';
import { CategoryIcon } from '../../common/CategoryIcon';
import { EMPTY_SELECTION, selectAll } from './selectionModel';
import type { QuickNote } from './useMapActions';
import type { TabSelection } from './useSelection';
import type { ViewSettings } from './viewSettings';

export interface Chip {
  key: string;
  label: string;
  color: string | undefined;
  /** A category's icon key; other chips have none. */
  icon?: string;
  remove: () => void;
}

/** One chip per chosen category and tag and per filter that is not "all". */
export function filterChips(t: TFunction, view: ViewSettings, catByKey: Map<string, Category>, patch: (p: Partial<ViewSettings>) => void): Chip[] {
  return [
    ...view.categories.map((c) => ({
      key: `c:${c}`,
      label: c === '' ? t('library.noCategory') : c,
      color: catByKey.get(c.trim().toLowerCase())?.color,
      icon: catByKey.get(c.trim().toLowerCase())?.icon ?? '',
      remove: () => patch({ categories: view.categories.filter((x) => x !== c) }),
    })),
    ...view.tags.map((tag) => ({ key: `t:${tag}`, label: `#${tag}`, color: undefined, remove: () => patch({ tags: view.tags.filter((x) => x !== tag) }) })),
    ...(view.variants !== 'all'
      ? [{ key: 'v', label: view.variants === 'only' ? t('library.filter.onlyVariants') : t('library.filter.variantsHidden'), color: undefined, remove: () => patch({ variants: 'all' }) }]
      : []),
    ...(view.placement !== 'all'
      ? [{ key: 'p', label: view.placement === 'pubg' ? 'In PUBG' : t('library.filter.parked'), color: undefined, remove: () => patch({ placement: 'all' }) }]
      : []),
  ];
}

export interface StatusLineProps {
  view: ViewSettings;
  patch: (p: Partial<ViewSettings>) => void;
  catByKey: Map<string, Category>;
  selection: TabSelection;
  shownIds: number[];
  quickNote: QuickNote | null;
  onUndoQuick: (note: QuickNote) => void;
}

export function StatusLine({ view, patch, catByKey, selection, shownIds, quickNote, onUndoQuick }: StatusLineProps) {
  const { t } = useTranslation();
  const chips = filterChips(t, view, catByKey, patch);
  const { sel, setSel, selecting } = selection;
  return (
    <div className="lib-status">
      {chips.length > 0 && (
        <div className="lib-chips">
          <span className="dim">{t('library.status.filtered')}</span>
          {chips.map((c) => (
            <span key={c.key} className="filter-chip" style={c.color ? { borderColor: c.color } : undefined}>
              {c.icon !== undefined && (
                <span className="filter-chip-icon" style={c.color ? { color: c.color } : undefined}>
                  <CategoryIcon icon={c.icon} size={13} />
                </span>
              )}
              {c.label}
              <button type="button" aria-label={t('library.status.removeFilter', { name: c.label })} onClick={c.remove}>
                ×
              </button>
            </span>
          ))}
          <button type="button" className="btn btn-small" onClick={() => patch({ categories: [], tags: [], variants: 'all', placement: 'all' })}>
            {t('library.status.resetAll')}
          </button>
        </div>
      )}
      {selecting && (
        <div className="lib-selbar" role="status">
          <span title={selectionTitle(t)}>{t('library.selection.count', { count: sel.ids.length })}</span>
          <button type="button" className="btn btn-small" disabled={sel.ids.length >= shownIds.length} onClick={() => setSel((s) => selectAll(s, shownIds))}>
            {t('library.selection.selectAll', { count: shownIds.length })}
          </button>
          <button type="button" className="btn btn-small" onClick={() => setSel(EMPTY_SELECTION)}>
            {t('library.selection.clear')}
          </button>
        </div>
      )}
      {quickNote && (
        <div className="lib-note" role="status">
          {quickNote.on ? t('quick.added', { count: quickNote.ids.length }) : t('quick.removed', { count: quickNote.ids.length })}
          <button type="button" className="btn btn-small" onClick={() => onUndoQuick(quickNote)}>
            {t('quick.undo')}
          </button>
        </div>
      )}
    </div>
  );
}

function selectionTitle(t: (k: string) => string): string {
  return [t('library.selection.title'), t('library.selection.ctrlClick'), t('library.selection.shiftClick'), t('library.selection.esc')].join(' · ');
}

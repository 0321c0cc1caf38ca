// What the grid's place shows when no card is there: an empty library, trash
// or playlist, or filters that hide every map.
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { Playlist } from '../../api/commands';
import { displayName } from '../playlists/playlistLogic';
import type { ViewKind } from './SideViews';
import type { ViewSettings } from './viewSettings';

/** `all`: offer the way back to all maps. */
export type Empty = { title: string; text: string; all?: true };

export interface EmptyInputs {
  kind: ViewKind;
  shown: Playlist | null;
  view: Pick<ViewSettings, 'categories' | 'tags' | 'variants' | 'placement'>;
  search: string;
  /** Maps in the library, over all views. */
  total: number;
}

export function emptyState(t: TFunction, { kind, shown, view, search, total }: EmptyInputs): Empty {
  const hiding = search.trim() !== '' || view.categories.length > 0 || view.tags.length > 0 || view.variants !== 'all' || view.placement !== 'all';
  if (kind === 'trash') return { title: hiding ? t('library.empty.noMatches') : t('library.empty.trash'), text: '' };
  if (shown) {
    const name = displayName(t, shown);
    return shown.mapIds.length === 0
      ? { title: t('library.empty.playlist', { name }), text: t('library.empty.playlistHint'), all: true }
      : { title: t('library.empty.noMatches'), text: t('library.empty.playlistNoMatch', { name }), all: true };
  }
  if (total === 0) return { title: t('library.empty.library'), text: t('library.empty.libraryHint') };
  return { title: t('library.empty.noMatches'), text: t('library.empty.noMatchesHint') };
}

export function EmptyState({ empty, onShowAll }: { empty: Empty; onShowAll: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="lib-empty">
      <h2>{empty.title}</h2>
      {empty.text && <p>{empty.text}</p>}
      {'all' in empty && (
        <button type="button" className="btn" onClick={onShowAll}>
          {t('library.empty.showAll')}
        </button>
      )}
    </div>
  );
}

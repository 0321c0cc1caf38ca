// The favourites step: the installed maps as tiles to press, filtered by
// category chips, and the name of the first playlist they go into.
import IconPinnedFilled from '@tabler/icons-react/icons/IconPinnedFilled';
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category, LocalMap } from '../api/commands';
import { assetUrl } from '../api/invoke';
import { categoryChips, categoryColor, tileName } from './wizardLogic';

export interface FavoritesState {
  /** The installed maps in tile order, null until they arrived. */
  maps: LocalMap[] | null;
  chosen: number[];
  filter: string | null;
  playlistName: string;
}

export interface FavoritesPageProps {
  state: FavoritesState;
  categories: Category[];
  onChange: (change: Partial<FavoritesState>) => void;
  onToggle: (mapId: number) => void;
}

export function FavoritesPage({ state, categories, onChange, onToggle }: FavoritesPageProps) {
  const { t } = useTranslation();
  const nameId = useId();
  const { maps, chosen, filter } = state;
  const shown = maps && filter !== null ? maps.filter((m) => m.gameMode === filter) : maps;
  return (
    <section className="cw-page">
      <h3 className="cw-page-title">{t('cleanup.favoritesTitle')}</h3>
      <p className="cw-lead">{t('cleanup.favoritesLead')}</p>
      {maps === null || shown === null ? (
        <p className="cw-loading">{t('cleanup.loadingMaps')}</p>
      ) : (
        <>
          <div className="cw-chips">
            <button type="button" className="cw-chip" aria-pressed={filter === null} onClick={() => onChange({ filter: null })}>
              {t('cleanup.all')} <span className="cw-count">{maps.length}</span>
            </button>
            {categoryChips(maps).map((c) => (
              <button
                key={c.name}
                type="button"
                className="cw-chip"
                aria-pressed={filter === c.name}
                style={{ '--chip-color': categoryColor(categories, c.name) } as React.CSSProperties}
                onClick={() => onChange({ filter: filter === c.name ? null : c.name })}
              >
                {c.name} <span className="cw-count">{c.count}</span>
              </button>
            ))}
          </div>
          <ul className="cw-tiles">
            {shown.map((m) => (
              <li key={m.id}>
                <Tile map={m} chosen={chosen.includes(m.id)} categories={categories} onToggle={() => onToggle(m.id)} />
              </li>
            ))}
          </ul>
        </>
      )}
      <div className="cw-playlist">
        <label htmlFor={nameId}>{t('cleanup.firstPlaylistLabel')}</label>
        <input
          id={nameId}
          type="text"
          value={state.playlistName}
          onChange={(e) => onChange({ playlistName: e.target.value })}
        />
        <p className="cw-hint">{t('cleanup.firstPlaylistNote')}</p>
      </div>
    </section>
  );
}

function Tile({ map: m, chosen, categories, onToggle }: { map: LocalMap; chosen: boolean; categories: Category[]; onToggle: () => void }) {
  const name = tileName(m);
  const category = categories.find((c) => c.name === m.gameMode);
  const color = categoryColor(categories, m.gameMode);
  return (
    <button
      type="button"
      className={`cw-tile${chosen ? ' is-chosen' : ''}`}
      aria-pressed={chosen}
      aria-label={name}
      style={{ '--card-accent': color } as React.CSSProperties}
      onClick={onToggle}
    >
      <span className="cw-tile-pic">
        {m.thumbnailPath ? (
          <img src={assetUrl(m.thumbnailPath)} alt="" loading="lazy" />
        ) : (
          <span className="map-placeholder" data-key={category?.builtinKey ?? 'none'} />
        )}
        {chosen && <IconPinnedFilled className="cw-pin" size={18} aria-hidden="true" />}
        {m.gameMode && (
          <span className="cw-tile-cat" style={{ color }}>
            {m.gameMode}
          </span>
        )}
      </span>
      <span className="cw-tile-name">{name}</span>
      {m.creator && <span className="cw-tile-creator">{m.creator}</span>}
    </button>
  );
}

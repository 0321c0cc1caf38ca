// The card of a map a followed collection names and the user does not have
// yet: the sender's picture and data, a link to download it, or, when an own
// map carries the same original file name, the question whether it is the
// same map. It stands in the grid after the map cards, at their size.
import { memo, useState } from 'react';
import type { TFunction } from 'i18next';
import type { MissingItem } from '../api/collectionCommands';
import type { Category, LocalMap } from '../api/commands';
import { assetUrl } from '../api/invoke';
import { openUrl } from '../api/shell';
import { cardTitle } from '../library/tab/mapView';
import './received.css';
import { isCurseForgeLink } from './receivedLogic';

export interface MissingCardProps {
  item: MissingItem;
  /** The placeholder categories of the item and of the suggested own map. */
  category: Category | null;
  suggestedCategory: Category | null;
  /** The suggested own map's record, when it is in the library. */
  suggested: LocalMap | null;
  titleBelow: boolean;
  /** While an answer of this card is in flight. */
  answering: boolean;
  onAnswer: (item: MissingItem, yes: boolean) => void;
  /** A right-click on a declined card: where to open its menu. */
  onMenu: (item: MissingItem, x: number, y: number) => void;
  onError: (text: string) => void;
  t: TFunction;
}

function Picture({ path, category, alt = '' }: { path: string | null; category: Category | null; alt?: string }) {
  const [failed, setFailed] = useState(false);
  if (path && !failed) return <img src={assetUrl(path)} alt={alt} className="missing-img" onError={() => setFailed(true)} />;
  return <div className="map-placeholder" data-key={category?.builtinKey ?? 'none'} role={alt ? 'img' : undefined} aria-label={alt || undefined} />;
}

export const MissingCard = memo(function MissingCard(p: MissingCardProps) {
  const { item, t } = p;
  const asks = item.suggestedMapId != null;
  const title = <h3 className="map-title">{item.name}</h3>;
  const ownName = item.suggestedName ?? (p.suggested ? cardTitle(p.suggested) : '');
  const ownPicture = item.suggestedImage ?? p.suggested?.thumbnailPath ?? null;
  const accent = p.category?.color || undefined;
  const open = (url: string) => openUrl(url).catch((e: unknown) => p.onError(String(e instanceof Error ? e.message : e)));

  return (
    <article
      className="map-card missing-card"
      style={accent ? ({ '--card-accent': accent } as React.CSSProperties) : undefined}
      tabIndex={0}
      aria-label={t('library.missing.label', { name: item.name })}
      data-item-id={item.itemId}
      onContextMenu={(e) => {
        e.preventDefault();
        if (item.declined) p.onMenu(item, e.clientX, e.clientY);
      }}
    >
      <div className="map-pic">
        <Picture path={item.image} category={p.category} />
        <div className="map-badges">
          <span className={`badge ${asks ? 'badge-maybe' : 'badge-missing'}`}>
            {t(asks ? 'library.missing.maybeBadge' : 'library.missing.badge')}
          </span>
        </div>
        {asks && (
          <div className="missing-ask">
            <div className="missing-own">
              <Picture path={ownPicture} category={p.suggestedCategory} alt={t('library.missing.yours')} />
            </div>
            <div className="missing-question">
              <strong>{t('library.missing.isYours', { name: ownName })}</strong>
              <span>{t('library.missing.why')}</span>
              <span className="missing-answers">
                <button type="button" className="btn btn-small btn-primary" disabled={p.answering} onClick={() => p.onAnswer(item, true)}>
                  {t('library.missing.yes')}
                </button>
                <button type="button" className="btn btn-small" disabled={p.answering} onClick={() => p.onAnswer(item, false)}>
                  {t('library.missing.no')}
                </button>
              </span>
            </div>
          </div>
        )}
        {!asks && item.sourceUrl && (
          <button type="button" className="btn btn-small missing-link" onClick={() => void open(item.sourceUrl!)}>
            {t(isCurseForgeLink(item.sourceUrl) ? 'library.missing.openCurseForge' : 'library.missing.openSource')}
          </button>
        )}
        {!p.titleBelow && title}
      </div>
      <div className="map-body">
        {p.titleBelow && title}
        <div className="map-meta">
          {item.creator ? (
            <span>
              by <b>{item.creator}</b>
            </span>
          ) : (
            <span className="dim">{t('map.noCreator')}</span>
          )}
          {item.version && <span className="dim">v{item.version}</span>}
        </div>
      </div>
    </article>
  );
});

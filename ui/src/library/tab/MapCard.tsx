// One card of the grid: picture, marks, title, tags and the meta line. The
// card is one Tab stop; its small buttons are for the pointer, and the card's
// menu and keys (F, B, the fact sheet's tags) reach the same from the keyboard.
import { memo, useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { TFunction } from 'i18next';
import { assetUrl } from '../../api/invoke';
import type { Category, LocalMap } from '../../api/commands';
import { CategoryIcon } from '../../common/CategoryIcon';
import { FitImage } from '../../factsheet/FitImage';
import { fitOf } from '../../factsheet/sheetLogic';
import { cardTitle, LONG_TITLE, type Stack } from './mapView';

export interface MapCardProps {
  stack: Stack;
  category: Category | null;
  selected: boolean;
  selecting: boolean;
  inQuick: boolean | null;
  place: string | null;
  placeTitle: string | null;
  /** While the card is dragged: its offset from its place, following the pointer. */
  dragOffset: { x: number; y: number } | null;
  onClick: (m: LocalMap, e: MouseEvent | KeyboardEvent) => void;
  onMenu: (m: LocalMap, x: number, y: number) => void;
  onKey: (m: LocalMap, e: KeyboardEvent<HTMLElement>) => void;
  onPointerDown: (m: LocalMap, e: React.PointerEvent<HTMLElement>) => void;
  onFavorite: (m: LocalMap) => void;
  onQuick: (m: LocalMap) => void;
  onTag: (tag: string) => void;
  onRestore: (m: LocalMap) => void;
  onDelete: (m: LocalMap) => void;
  /** The texts come from the grid: a card drawn on every scroll step needs no language listener of its own. */
  t: TFunction;
  lang: string;
  titleBelow: boolean;
}

function trashedSince(ts: string, lang: string): string {
  const d = new Date(ts.includes('T') || ts.includes(' ') ? ts.replace(' ', 'T') : ts);
  if (Number.isNaN(d.getTime())) return ts;
  if (lang.startsWith('de')) {
    return `${String(d.getDate()).padStart(2, '0')}.${String(d.getMonth() + 1).padStart(2, '0')}.`;
  }
  return d.toLocaleDateString('en', { day: 'numeric', month: 'short' });
}

export const MapCard = memo(function MapCard(p: MapCardProps) {
  const { t } = p;
  const m = p.stack.rep;
  const [imgFailed, setImgFailed] = useState(false);
  const title = cardTitle(m);
  const trashed = m.status === 'trashed';
  const accent = p.category?.color || undefined;
  const stacked = p.stack.members.length > 1;
  const titleEl = <h3 className={`map-title${title.length > LONG_TITLE ? ' is-long' : ''}`}>{title}</h3>;
  const thumb = m.thumbnailPath && !imgFailed ? assetUrl(m.thumbnailPath) : null;

  return (
    <article
      className={`map-card${p.selected ? ' is-selected' : ''}${p.dragOffset ? ' is-dragging' : ''}`}
      style={{
        ...(accent ? { '--card-accent': accent } : {}),
        ...(p.dragOffset ? { transform: `translate(${p.dragOffset.x}px, ${p.dragOffset.y}px)` } : {}),
      } as React.CSSProperties}
      tabIndex={0}
      role="button"
      aria-label={title}
      aria-pressed={p.selecting ? p.selected : undefined}
      data-map-id={m.id}
      onClick={(e) => p.onClick(m, e)}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onMenu(m, e.clientX, e.clientY);
      }}
      onKeyDown={(e) => p.onKey(m, e)}
      onPointerDown={(e) => p.onPointerDown(m, e)}
      onMouseDown={(e) => {
        if (e.shiftKey) e.preventDefault();
      }}
    >
      <div className="map-pic">
        {thumb ? (
          <FitImage src={thumb} alt="" fit={fitOf(m.thumbnailFit)} onError={() => setImgFailed(true)} />
        ) : (
          <div className="map-placeholder" data-key={p.category?.builtinKey ?? 'none'}>
            {!m.gameMode && <span className="map-placeholder-label">{t('library.noCategory')}</span>}
          </div>
        )}
        <div className="map-badges">
          {m.status === 'archived' && <span className="badge badge-archived">{t('library.card.archived')}</span>}
          {!['installed', 'archived', 'trashed'].includes(m.status) && <span className="badge">{t('library.card.new')}</span>}
          {p.place ? (
            <span className="badge badge-place" title={p.placeTitle ?? undefined}>
              {p.place}
            </span>
          ) : (
            m.pubgPrefix && (
              <span className="badge badge-number" title={t('library.card.numberTitle')}>
                {t('library.card.number', { number: m.pubgPrefix })}
              </span>
            )
          )}
        </div>
        {p.selecting && <input type="checkbox" className="map-check" checked={p.selected} readOnly tabIndex={-1} aria-hidden="true" />}
        {!trashed && (
          <div className="map-marks">
            {p.inQuick !== null && (
              <button
                type="button"
                tabIndex={-1}
                className={`mark-quick${p.inQuick ? ' on' : ''}`}
                title={p.inQuick ? t('quick.dotRemove') : t('quick.dotAdd')}
                aria-label={p.inQuick ? t('quick.dotRemove') : t('quick.dotAdd')}
                onClick={(e) => {
                  e.stopPropagation();
                  p.onQuick(m);
                }}
              >
                ⚡
              </button>
            )}
            <button
              type="button"
              tabIndex={-1}
              className={`mark-pin${m.favorite ? ' on' : ''}`}
              title={m.favorite ? t('library.card.unpin') : t('library.card.pin')}
              aria-label={m.favorite ? t('library.card.unpin') : t('library.card.pin')}
              onClick={(e) => {
                e.stopPropagation();
                p.onFavorite(m);
              }}
            >
              ★
            </button>
          </div>
        )}
        {m.gameMode && (
          <span className="map-chip">
            <CategoryIcon icon={p.category?.icon} size={12} />
            {m.gameMode}
          </span>
        )}
        {!p.titleBelow && titleEl}
      </div>
      <div className="map-body">
        {p.titleBelow && titleEl}
        {m.tags.length > 0 && (
          <div className="map-tags">
            {m.tags.slice(0, 3).map((tag) => (
              <button
                key={tag}
                type="button"
                tabIndex={-1}
                className="map-tag"
                title={t('library.card.filterTag', { tag })}
                onClick={(e) => {
                  e.stopPropagation();
                  p.onTag(tag);
                }}
              >
                #{tag}
              </button>
            ))}
          </div>
        )}
        <div className="map-meta">
          {m.creator ? (
            <span>
              by <b>{m.creator}</b>
            </span>
          ) : (
            <span className="dim">{t('library.card.noCreator')}</span>
          )}
          {m.variantLabel && !m.variantFix && <span className="chip">[{m.variantLabel}]</span>}
          {m.variantLabel && m.variantOutdated && (
            <span className="chip chip-warn" title={t('library.card.checkTitle')}>
              {t('library.card.check')}
            </span>
          )}
          {!m.variantLabel && m.variantSuggestion && <span className="chip">{t('library.card.variantQ')}</span>}
          {stacked ? (
            <span className="chip chip-stack" title={t('library.card.stackTitle')}>
              {t('library.card.stack', { count: p.stack.members.length })}
            </span>
          ) : (
            m.variantCount > 0 && <span className="chip">{t('library.card.variants', { count: m.variantCount })}</span>
          )}
          {m.version && <span className="dim">v{m.version}</span>}
        </div>
        {trashed && (
          <div className="map-trash">
            <span className="dim">{t('library.card.trashedSince', { date: trashedSince(m.trashedAt ?? '', p.lang) })}</span>
            <div className="map-trash-actions">
              <button
                type="button"
                tabIndex={-1}
                className="btn btn-small"
                onClick={(e) => {
                  e.stopPropagation();
                  p.onRestore(m);
                }}
              >
                {t('library.trash.restore')}
              </button>
              <button
                type="button"
                tabIndex={-1}
                className="btn btn-small btn-danger"
                onClick={(e) => {
                  e.stopPropagation();
                  p.onDelete(m);
                }}
              >
                {t('library.trash.deletePermanently')}
              </button>
            </div>
          </div>
        )}
      </div>
    </article>
  );
});

// The lower half of the fact sheet: the band of facts, the playlists, the
// family of variants and the tags, the error line, and the file details
// with the versions list.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category, LocalMap, Playlist } from '../api/commands';
import { openUrl } from '../api/shell';
import { CategoryIcon } from '../common/CategoryIcon';
import { ErrorNotice } from '../common/ErrorNotice';
import { formatDateTime, formatSize } from '../common/format';
import { sourceLabel, sourceLinkKind } from '../inbox/sourceLinks';
import { FileNameRows, FilenameHistory } from '../library/dialogs/FileNameRows';
import { variantDescription } from '../library/dialogs/variantText';
import { VersionList } from '../library/dialogs/VersionList';
import { errorText } from '../common/errorText';
import { familyOf, statusFact } from './sheetLogic';
import type { EditField, SheetMap } from './MapFactSheet';

// The in-game number row under the sheet's own keys.
const SHEET_NUMBER = { label: 'map.number', value: 'map.numberValue' } as const;

export interface SheetFactsProps {
  map: SheetMap;
  category: Category | null;
  playlists: Playlist[];
  allMaps: LocalMap[];
  versions: number;
  readOnly: boolean;
  detailsOpen: boolean;
  onDetails: (open: boolean) => void;
  error: string;
  /** The double-click handler that edits a field, none in read-only. */
  onEdit: (field: EditField) => (() => void) | undefined;
  onFill: () => void;
  onOpenMap?: (id: number) => void;
  onOpenPlaylist: (id: number) => void;
  onTag: (tag: string) => void;
  onChanged: () => void;
  onError: (text: string) => void;
}

export function SheetFacts(p: SheetFactsProps) {
  const { t, i18n } = useTranslation();
  const { map, category, readOnly } = p;
  const lang = i18n.language;
  const details = useRef<HTMLDetailsElement>(null);
  const link = sourceLinkKind(map.sourceUrl, t);
  const memberOf = p.playlists.filter((pl) => !pl.isFavorites && !pl.isQuick && pl.mapIds.includes(map.id));
  const family = p.onOpenMap ? familyOf(map, p.allMaps) : [];
  const rating = map.rating ?? 0;

  const showVersions = () => {
    p.onDetails(true);
    requestAnimationFrame(() => details.current?.scrollIntoView({ behavior: 'smooth', block: 'nearest' }));
  };

  return (
    <>
      <dl className="sheet-facts" aria-label={t('map.facts.label')}>
        <div onDoubleClick={p.onEdit('version')}>
          <dt>{t('map.facts.version')}</dt>
          <dd>
            {map.version ? `v${map.version}` : '—'}
            {p.versions > 1 && (
              <button type="button" className="btn-link" onClick={showVersions}>
                {t('map.facts.versions', { count: p.versions })}
              </button>
            )}
          </dd>
        </div>
        <div onDoubleClick={p.onEdit('category')}>
          <dt>{t('map.facts.category')}</dt>
          <dd>
            {category ? (
              <span className="sheet-chip" style={{ borderColor: category.color, color: category.color }}>
                <CategoryIcon icon={category.icon} size={14} />
                <span className="sheet-chip-name">{category.name}</span>
              </span>
            ) : (
              t('library.noCategory')
            )}
          </dd>
        </div>
        <div onDoubleClick={p.onEdit('rating')}>
          <dt>{t('map.facts.rating')}</dt>
          <dd>
            <span className="sheet-stars" role="img" aria-label={map.rating ? t('map.facts.ratingOf', { count: map.rating }) : t('menu.noRating')}>
              {[1, 2, 3, 4, 5].map((n) => (
                <span key={n} className={n <= rating ? 'star-on' : 'star-off'} aria-hidden="true">
                  ★
                </span>
              ))}
            </span>
          </dd>
        </div>
        <div>
          <dt>{t('map.facts.status')}</dt>
          <dd>{statusFact(t, map)}</dd>
        </div>
        <div onDoubleClick={p.onEdit('sourceUrl')}>
          <dt>{t('map.facts.source')}</dt>
          <dd>
            {link.kind === 'none' ? (
              sourceLabel(map, t)
            ) : (
              <button
                type="button"
                className="btn-link"
                title={link.button}
                onClick={() => void openUrl((map.sourceUrl ?? '').trim()).catch((e) => p.onError(errorText(e)))}
              >
                {sourceLabel(map, t)} ↗
              </button>
            )}
            {!readOnly && (
              <button type="button" className="btn-link" onClick={p.onFill}>
                {t('map.fill.button')} →
              </button>
            )}
          </dd>
        </div>
      </dl>

      <div className="sheet-band">
        {memberOf.length > 0 && (
          <div className="sheet-row" role="group" aria-label={t('map.facts.playlists')}>
            <span className="sheet-row-label">{t('map.facts.playlists')}</span>
            {memberOf.map((pl) => (
              <button
                key={pl.id}
                type="button"
                className="chip chip-button"
                aria-label={t('map.facts.openPlaylist', { name: pl.name })}
                title={t('map.facts.openPlaylist', { name: pl.name })}
                onClick={() => p.onOpenPlaylist(pl.id)}
              >
                {pl.name}
              </button>
            ))}
          </div>
        )}
        {family.length > 0 && (
          <div className="sheet-row" role="group" aria-label={t('map.family')}>
            <span className="sheet-row-label">{t('map.family')}</span>
            {family.map((m) => (
              <button
                key={m.id}
                type="button"
                className={`chip chip-button${m.id === map.id ? ' is-current' : ''}`}
                aria-pressed={m.id === map.id}
                onClick={() => m.id !== map.id && p.onOpenMap?.(m.id)}
              >
                <b>{m.variantLabel ?? t('map.original')}</b> <span className="dim">{statusFact(t, m)}</span>
              </button>
            ))}
          </div>
        )}
        {map.tags.length > 0 && (
          <div className="sheet-row" onDoubleClick={p.onEdit('tags')}>
            {map.tags.map((tag) => (
              <button
                key={tag}
                type="button"
                className="chip chip-button"
                aria-label={t('map.facts.filterTag', { tag })}
                title={t('map.facts.filterTag', { tag })}
                onClick={() => p.onTag(tag)}
              >
                #{tag}
              </button>
            ))}
          </div>
        )}
        {p.error && <ErrorNotice message={p.error} />}
      </div>

      <details ref={details} className="sheet-details" open={p.detailsOpen} onToggle={(e) => p.onDetails(e.currentTarget.open)}>
        <summary>{t('map.fileDetails')}</summary>
        {p.detailsOpen && (
          <>
            <FileNameRows map={map} proposal={map.proposedFilename} onApplied={p.onChanged} numberKeys={SHEET_NUMBER} />
            <FilenameHistory map={map} readOnly={readOnly} onRestored={p.onChanged} />
            {map.fileSize != null && (
              <div className="fact-row">
                <span className="fact-key">{t('map.size')}</span>
                <span className="fact-value">
                  {formatSize(map.fileSize, lang)} {t('map.bytes', { n: map.fileSize.toLocaleString(lang === 'en' ? 'en-GB' : 'de-DE') })}
                </span>
              </div>
            )}
            {map.fileHash && (
              <div className="fact-row">
                <span className="fact-key">{t('map.checksum')}</span>
                <span className="fact-value mono" title={map.fileHash}>
                  {map.fileHash.slice(0, 12)}…
                </span>
              </div>
            )}
            <div className="fact-row">
              <span className="fact-key">{t('map.added')}</span>
              <span className="fact-value">{formatDateTime(map.addedAt, lang)}</span>
            </div>
            {map.variantLabel && (
              <div className="fact-row">
                <span className="fact-key">{t('map.variant.variant')}</span>
                <span className="fact-value">{variantDescription(t, map, p.allMaps, lang)}</span>
              </div>
            )}
            {map.variantCount > 0 && (
              <div className="fact-row">
                <span className="fact-key">{t('library.more.variants')}</span>
                <span className="fact-value">{t('map.ownVariants', { count: map.variantCount })}</span>
              </div>
            )}
            <h4 className="history-head">{t('detail.versions')}</h4>
            <VersionList mapId={map.id} afterActivate={p.onChanged} readOnly={readOnly} />
          </>
        )}
      </details>
    </>
  );
}

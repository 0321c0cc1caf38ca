// What senders of received collections know about a map, one box per
// collection: the fields where they differ, to take over one by one or all
// at once, their note and their pictures. Asked for again when the shown
// record changes and after an adoption; an answer for another map is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { adoptSenderFields, senderInfos, type SenderField, type SenderInfo } from '../api/collectionCommands';
import { assetUrl } from '../api/invoke';
import { ErrorNotice } from '../common/ErrorNotice';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import './collections.css';
import './received.css';
import { entriesToShow } from './receivedLogic';

export interface SenderInfosPanelProps {
  mapId: number;
  /** The shown map record: a new one asks again. */
  refreshKey: unknown;
  /** The map changed by an adoption. */
  onChanged: () => void;
}

export function SenderInfosPanel({ mapId, refreshKey, onChanged }: SenderInfosPanelProps) {
  const [entries, setEntries] = useState<SenderInfo[]>([]);
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const [asks, setAsks] = useState(0);
  const current = useRef(mapId);
  current.current = mapId;

  useEffect(() => {
    let live = true;
    senderInfos(mapId).then(
      (list) => live && current.current === mapId && setEntries(entriesToShow(list)),
      () => live && current.current === mapId && setEntries([]),
    );
    return () => {
      live = false;
    };
  }, [mapId, refreshKey, asks]);

  const adopt = useCallback(
    (itemId: number, fields: SenderField[]) =>
      run(async () => {
        await adoptSenderFields(itemId, fields);
        setAsks((n) => n + 1);
        onChanged();
      }),
    [run, onChanged],
  );

  if (entries.length === 0) return error ? <ErrorNotice message={error} /> : null;
  return (
    <section className="sender-boxes">
      {entries.map((e) => (
        <SenderBox key={e.itemId} entry={e} busy={busy} onAdopt={(fields) => void adopt(e.itemId, fields)} />
      ))}
      {error && <ErrorNotice message={error} />}
    </section>
  );
}

function fieldValue(e: SenderInfo, f: SenderField): string {
  switch (f) {
    case 'tags':
      return e.tags.join(', ');
    case 'rating':
      return String(e.rating ?? 0);
    default:
      return e[f] ?? '';
  }
}

function SenderBox({ entry: e, busy, onAdopt }: { entry: SenderInfo; busy: boolean; onAdopt: (fields: SenderField[]) => void }) {
  const { t } = useTranslation();
  const sender = e.sender?.trim() ?? '';
  const head = sender ? t('collections.sender.from', { sender }) : t('collections.sender.fromNoSender');
  return (
    <article className="sender-box" aria-label={head}>
      <div className="sender-head">
        <strong>{head}</strong>
        <span className="dim">{t('collections.sender.inPlaylist', { name: e.playlists[0] ?? e.collectionTitle })}</span>
        {e.differs.length > 0 && (
          <button type="button" className="link-btn" disabled={busy} onClick={() => onAdopt(e.differs)}>
            {t('collections.sender.adoptAll')}
          </button>
        )}
      </div>
      {e.olderVersion != null && <p className="dim">{t('collections.sender.olderVersion', { version: e.olderVersion })}</p>}
      {e.differs.length > 0 && (
        <dl className="sender-rows">
          {e.differs.map((f) => {
            const label = t(`collections.sender.fields.${f}`);
            return (
              <div key={f} style={{ display: 'contents' }}>
                <dt>{label}</dt>
                <dd>{f === 'rating' ? <Stars n={e.rating ?? 0} label={t('detail.stars', { count: e.rating ?? 0 })} /> : fieldValue(e, f)}</dd>
                <dd>
                  <button
                    type="button"
                    className="btn btn-small"
                    disabled={busy}
                    aria-label={t('collections.sender.adoptField', { field: label })}
                    onClick={() => onAdopt([f])}
                  >
                    {t('collections.sender.adopt')}
                  </button>
                </dd>
              </div>
            );
          })}
        </dl>
      )}
      {e.notes != null && e.notes.trim() !== '' && (
        <div>
          <h4 className="dim">{sender ? t('collections.sender.notes', { sender }) : t('collections.sender.notesNoSender')}</h4>
          <p className="sender-note">{e.notes}</p>
        </div>
      )}
      {e.images.length > 0 && (
        <div className="sender-pics">
          {e.images.map((path, i) => (
            <figure key={path}>
              <img
                src={assetUrl(path)}
                alt={`${sender ? t('collections.sender.images', { sender }) : t('collections.sender.imagesNoSender')} ${i + 1}`}
              />
              {sender && <figcaption>{t('collections.sender.imageBadge', { sender })}</figcaption>}
            </figure>
          ))}
        </div>
      )}
    </article>
  );
}

function Stars({ n, label }: { n: number; label: string }) {
  return (
    <span className="sender-stars" role="img" aria-label={label}>
      {[1, 2, 3, 4, 5].map((i) => (
        <span key={i} className={i <= n ? 'on' : 'off'} aria-hidden="true">
          ★
        </span>
      ))}
    </span>
  );
}

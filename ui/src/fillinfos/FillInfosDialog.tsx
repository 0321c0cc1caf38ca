// The assistant that fills maps' source links and descriptions from their
// pages on the mod site, over every map that lacks them or for one map. Page
// values are shown as text only.
import { useTranslation } from 'react-i18next';
import { Modal } from '../common/Modal';
import { ErrorNotice } from '../common/ErrorNotice';
import { ProgressBar } from '../common/WorkProgress';
import { BrowserHelperDialog } from '../inbox/bookmarklet/BrowserHelperDialog';
import { FillMapCard } from './FillMapCard';
import { ReviewTable } from './ReviewTable';
import { mapPage, missingOf, titleOf } from './fillInfosLogic';
import { useFillInfos, type FillInfosOptions } from './useFillInfos';
import './fillInfos.css';

export type FillInfosDialogProps = FillInfosOptions;

export function FillInfosDialog(props: FillInfosDialogProps) {
  const { t } = useTranslation();
  const f = useFillInfos(props);
  const title = t('fillInfos.title');
  const shown = f.loaded && f.phase !== 'done' && f.map !== null;

  return (
    <Modal label={title} onClose={f.close} backdropCloses={false} className="fill-sheet">
      <div className="modal-header modal-header-row fill-header">
        <div className="fill-heading">
          <h2>
            {title}
            {shown && !f.single && (
              <span className="fill-progress">
                {' · '}
                {t('fillInfos.progress', { n: f.index + 1, total: f.queue.length })}
              </span>
            )}
          </h2>
          {shown && !f.single && (
            // One bar for the whole queue: a mark per map would be thousands at a large library.
            <ProgressBar
              label={title}
              progress={{ done: f.index, total: f.queue.length }}
              text={t('fillInfos.progress', { n: f.index + 1, total: f.queue.length })}
            />
          )}
        </div>
        {(shown || !f.loaded) && (
          <button type="button" className="btn btn-plain" disabled={f.busy} onClick={f.close}>
            {t('fillInfos.later')}
          </button>
        )}
      </div>

      {!f.loaded ? (
        <div className="modal-body fill-body">{f.error !== '' && <ErrorNotice message={f.error} />}</div>
      ) : shown && f.map ? (
        f.phase === 'review' && f.info ? (
          <Review f={f} />
        ) : (
          <MapStep f={f} />
        )
      ) : (
        <Final f={f} />
      )}
      {f.helperOpen && <BrowserHelperDialog onClose={() => f.setHelperOpen(false)} />}
    </Modal>
  );
}

type State = ReturnType<typeof useFillInfos>;

function MapStep({ f }: { f: State }) {
  const { t } = useTranslation();
  const map = f.map!;
  const page = mapPage(map, t);
  const lacksLink = missingOf(map).link;
  const waiting = f.phase === 'waiting';
  const category = f.categories.find((c) => c.name.trim().toLowerCase() === (map.gameMode ?? '').trim().toLowerCase());
  return (
    <>
      <div className="modal-body fill-body">
        <FillMapCard map={map} category={category ?? null} />
        <ol className="fill-steps">
          <li>{page?.known ? t('fillInfos.stepOpen') : t('fillInfos.stepSearch')}</li>
          <li>{t('fillInfos.stepBookmark')}</li>
          <li>{t('fillInfos.stepReview')}</li>
        </ol>
        <p className="fill-tip">{t('fillInfos.pasteTip')}</p>
        <p className="fill-tip">
          {t('fillInfos.noBookmark')}{' '}
          <button type="button" className="link-btn" onClick={() => f.setHelperOpen(true)}>
            {t('fillInfos.helper')}
          </button>
        </p>
        {waiting && (
          <p className="fill-waiting" role="status">
            <span className="fill-spinner" aria-hidden="true" />
            {t('fillInfos.waiting', { name: titleOf(map) })}
          </p>
        )}
        {f.hint !== '' && <p className="fill-hint">{f.hint}</p>}
        {f.error !== '' && <ErrorNotice message={f.error} />}
      </div>
      <div className="modal-footer fill-footer">
        <div className="fill-footer-left">
          {lacksLink && (
            <button type="button" className="btn" title={t('fillInfos.notThereTitle')} disabled={f.busy} onClick={() => void f.notThere()}>
              {t('fillInfos.notThere')}
            </button>
          )}
        </div>
        <div className="fill-footer-right">
          {!f.single && (
            <button type="button" className="btn" disabled={f.busy} onClick={f.skip}>
              {t('fillInfos.skip')}
            </button>
          )}
          <button type="button" className="btn btn-primary" disabled={f.busy} onClick={() => void f.openMapPage()}>
            {waiting ? t('fillInfos.searchAgain') : page?.known ? t('fillInfos.openPage') : t('fillInfos.search')}
          </button>
        </div>
      </div>
    </>
  );
}

function Review({ f }: { f: State }) {
  const { t } = useTranslation();
  const info = f.info!;
  const nothing = f.rows.length === 0 && !f.galleryRow;
  return (
    <>
      <div className="modal-body fill-body">
        <h3 className="fill-review-title">
          {t('fillInfos.reviewTitle')} · {titleOf(f.map!)}
        </h3>
        <p className="fill-from" title={info.url}>
          {t('fillInfos.fromPage', { title: info.title })}
        </p>
        {nothing ? (
          <p className="fill-nothing">{t('fillInfos.nothingNew')}</p>
        ) : (
          <ReviewTable
            rows={f.rows}
            ticked={f.ticked}
            onToggle={f.toggle}
            disabled={f.busy}
            gallery={f.galleryRow ? { on: f.galleryOn, pictures: f.pictures, images: info.images.length, onToggle: () => f.setGalleryOn(!f.galleryOn) } : null}
          />
        )}
        {f.hint !== '' && <p className="fill-hint">{f.hint}</p>}
        {f.error !== '' && <ErrorNotice message={f.error} />}
      </div>
      <div className="modal-footer fill-footer">
        <small className="fill-review-hint">{t('fillInfos.reviewHint')}</small>
        <div className="fill-footer-right">
          <button type="button" className="btn" disabled={f.busy} onClick={() => void f.wrongPage()}>
            {t('fillInfos.wrongPage')}
          </button>
          <button type="button" className="btn btn-primary" disabled={f.busy} onClick={() => void f.apply()}>
            {t('fillInfos.apply')}
          </button>
        </div>
      </div>
    </>
  );
}

function Final({ f }: { f: State }) {
  const { t } = useTranslation();
  return (
    <>
      <div className="modal-body fill-body fill-final">
        <div className="fill-check" aria-hidden="true">
          ✓
        </div>
        {f.startedEmpty ? (
          <h3>{t('fillInfos.allDone')}</h3>
        ) : (
          <>
            <h3>{t('fillInfos.done')}</h3>
            <p>{t('fillInfos.doneLead', { count: f.filled })}</p>
          </>
        )}
        {f.notFound.length > 0 && (
          <button type="button" className="btn" disabled={f.busy} onClick={() => void f.bringBack()}>
            {t('fillInfos.bringBack', { count: f.notFound.length })}
          </button>
        )}
        {f.hint !== '' && <p className="fill-hint">{f.hint}</p>}
        {f.error !== '' && <ErrorNotice message={f.error} />}
      </div>
      <div className="modal-footer fill-footer">
        <span />
        <button type="button" className="btn btn-primary" disabled={f.busy} onClick={f.close}>
          {t('fillInfos.close')}
        </button>
      </div>
    </>
  );
}

// "… is a version of …": pick the other map, see which one stays and what is
// lost, swap the roles if wanted, and merge. The undo lives in the library
// tab's note, since the dialog is gone after the merge.
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalMap } from '../../api/commands';
import { mergeAsVersion, previewVersionMerge, type MergePreview } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { errorText } from '../../common/errorText';
import { cardTitle } from '../tab/mapView';
import { MapPicker } from './MapPicker';
import { lostSentence, mergeCandidates, withLabel } from './mergeLogic';
import './dialogs.css';

export interface MergeNote {
  goneId: number;
  keep: string;
  gone: string;
}

export interface MergeDialogProps {
  map: LocalMap;
  maps: LocalMap[];
  onClose: () => void;
  onMerged: (note: MergeNote) => void;
}

export function MergeDialog({ map, maps, onClose, onMerged }: MergeDialogProps) {
  const { t } = useTranslation();
  const [picked, setPicked] = useState<number | null>(null);
  const [preview, setPreview] = useState<MergePreview | null>(null);
  const [swap, setSwap] = useState(false);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [error, setError] = useState('');
  const pickSeq = useRef(0);

  const candidates = useMemo(() => mergeCandidates(map, maps), [map, maps]);

  const pick = async (id: number) => {
    const seq = ++pickSeq.current;
    setPicked(id);
    setError('');
    setPreview(null);
    setSwap(false);
    try {
      const p = await previewVersionMerge(map.id, id);
      if (seq === pickSeq.current) setPreview(p);
    } catch (e) {
      if (seq === pickSeq.current) setError(errorText(e));
    }
  };

  const close = () => {
    if (!busyRef.current) onClose();
  };
  const roles = preview
    ? swap
      ? { keepId: preview.goneId, keep: withLabel(preview.goneName, preview.goneLabel), goneId: preview.keepId, gone: withLabel(preview.keepName, preview.keepLabel), lost: preview.lostSwapped }
      : { keepId: preview.keepId, keep: withLabel(preview.keepName, preview.keepLabel), goneId: preview.goneId, gone: withLabel(preview.goneName, preview.goneLabel), lost: preview.lost }
    : null;
  const keptMap = roles ? maps.find((m) => m.id === roles.keepId) : undefined;
  const keptInPubg = keptMap?.status === 'installed' && !keptMap.standby;

  const merge = async () => {
    if (!roles || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError('');
    try {
      await mergeAsVersion(roles.keepId, roles.goneId);
      busyRef.current = false;
      onMerged({ goneId: roles.goneId, keep: roles.keep, gone: roles.gone });
      return;
    } catch (e) {
      setError(errorText(e));
    }
    busyRef.current = false;
    setBusy(false);
  };

  return (
    <Modal label={t('link.title', { name: cardTitle(map) })} onClose={close} className="merge-sheet">
      <header className="sheet-head">
        <h2>{t('link.title', { name: cardTitle(map) })}</h2>
      </header>
      <div className="sheet-body">
        <MapPicker map={map} candidates={candidates} picked={picked} onPick={(id) => void pick(id)} />
        {roles && (
          <div className="merge-result">
            <p>{keptInPubg ? t('link.staysInPubg', { name: roles.keep }) : t('link.staysInLibrary', { name: roles.keep })}</p>
            <p>{t('link.goesToArchive', { name: roles.gone })}</p>
            <p className="dim">{t('link.hint', { keep: roles.keep })}</p>
            {roles.lost.length > 0 && <p className="warn-text">{lostSentence(t, roles.lost, roles.keep, roles.gone)}</p>}
            <button type="button" className="btn btn-small" disabled={busy} onClick={() => setSwap((s) => !s)}>
              {t('link.swap')}
            </button>
          </div>
        )}
        {error && <ErrorNotice message={error} />}
      </div>
      <footer className="sheet-foot">
        <button type="button" className="btn" disabled={busy} onClick={close}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-primary" disabled={!roles || busy} onClick={(e) => e.detail <= 1 && void merge()}>
          {t('link.merge')}
        </button>
      </footer>
    </Modal>
  );
}

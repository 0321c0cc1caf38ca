// "… is a variant of …": pick the original, say whether it is a fix and
// give the label; a fix of an installed original may archive the original,
// so that the game only shows the fix.
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { archiveMap, type LocalMap } from '../../api/commands';
import { setMapVariant } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { errorText } from '../../common/errorText';
import { cardTitle, collator } from '../tab/mapView';
import { NAME_MAX } from '../tab/dialogs';
import { MapPicker } from './MapPicker';
import './dialogs.css';

export interface VariantLinkDialogProps {
  map: LocalMap;
  maps: LocalMap[];
  onClose: () => void;
  onChanged: () => void;
}

export function VariantLinkDialog({ map, maps, onClose, onChanged }: VariantLinkDialogProps) {
  const { t } = useTranslation();
  const [of, setOf] = useState<number | null>(null);
  const [fix, setFix] = useState(false);
  const [label, setLabel] = useState('');
  const [archive, setArchive] = useState(true);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [error, setError] = useState('');

  const candidates = useMemo(
    () =>
      maps
        .filter((m) => m.id !== map.id && m.status !== 'trashed' && !(m.variantLabel ?? '').trim())
        .sort((a, b) => collator.compare(cardTitle(a), cardTitle(b))),
    [map.id, maps],
  );
  const original = candidates.find((m) => m.id === of) ?? null;
  const archiveApplies = fix && original?.status === 'installed';
  const ready = original !== null && label.trim() !== '';

  const close = () => {
    if (!busyRef.current) onClose();
  };
  const link = async () => {
    if (!ready || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError('');
    try {
      await setMapVariant(map.id, { label: label.trim(), fix, of: original.id });
    } catch (e) {
      setError(errorText(e));
      busyRef.current = false;
      setBusy(false);
      return;
    }
    if (archiveApplies && archive) {
      try {
        await archiveMap(original.id);
      } catch (e) {
        // The link stands; only the archiving is left.
        onChanged();
        setError(t('variants.savedNotArchived', { error: errorText(e) }));
        busyRef.current = false;
        setBusy(false);
        return;
      }
    }
    busyRef.current = false;
    onChanged();
    onClose();
  };

  const name = cardTitle(map);
  return (
    <Modal label={t('variants.linkTitle', { name })} onClose={close} className="merge-sheet">
      <header className="sheet-head">
        <h2>{t('variants.linkTitle', { name })}</h2>
      </header>
      <div className="sheet-body">
        <MapPicker map={map} candidates={candidates} picked={of} onPick={setOf} />
        <label className="settings-choice">
          <input
            type="checkbox"
            checked={fix}
            disabled={busy}
            onChange={(e) => {
              setFix(e.target.checked);
              if (e.target.checked && label.trim() === '') setLabel('Fix');
            }}
          />
          {t('variants.fixCheck')}
        </label>
        <label className="field">
          <span>{t('variants.label')}</span>
          <input maxLength={NAME_MAX} value={label} disabled={busy} placeholder={t('variants.labelPlaceholder')} onChange={(e) => setLabel(e.target.value)} />
        </label>
        {archiveApplies && (
          <label className="settings-choice">
            <input type="checkbox" checked={archive} disabled={busy} onChange={(e) => setArchive(e.target.checked)} />
            {t('variants.archiveOriginalLong')}
          </label>
        )}
        <p className="dim">
          {ready
            ? t(fix ? 'variants.resultFix' : 'variants.resultVariant', { name, label: label.trim(), original: cardTitle(original) })
            : t('variants.pickOriginal')}
        </p>
        {error && <ErrorNotice message={error} />}
      </div>
      <footer className="sheet-foot">
        <button type="button" className="btn" disabled={busy} onClick={close}>
          {t('common.cancel')}
        </button>
        <button type="button" className="btn btn-primary" disabled={!ready || busy} onClick={(e) => e.detail <= 1 && void link()}>
          {t('variants.link')}
        </button>
      </footer>
    </Modal>
  );
}

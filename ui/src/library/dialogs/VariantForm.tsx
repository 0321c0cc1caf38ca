// The edit dialog's variant form: the original (picked from the library, or
// none when it is not in the library), fix or own variant, the label and the
// file name it gives, and for a fix of an installed original whether to
// archive the original. Saving is the section's: it saves the dialog first.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category, LocalMap } from '../../api/commands';
import { assetUrl } from '../../api/invoke';
import { isWebAddress } from '../../common/picturePath';
import { NAME_MAX } from '../tab/dialogs';
import { cardTitle, collator } from '../tab/mapView';
import { MapPicker } from './MapPicker';
import { pickerName } from './mergeLogic';
import { fileNameAfter, withKind, type VariantFormValues } from './variantText';

/** A map's picture as a small tile: its title picture, else its category's placeholder. */
export function MapTile({ map, categories }: { map: LocalMap; categories: Category[] }) {
  const path = map.thumbnailPath;
  const key = (map.gameMode ?? '').trim().toLowerCase();
  const category = key === '' ? undefined : categories.find((c) => c.name.toLowerCase() === key);
  return (
    <span className="pick-pic">
      {path && !isWebAddress(path) ? (
        <img src={assetUrl(path)} alt="" />
      ) : (
        <span
          className="map-placeholder"
          data-key={category?.builtinKey ?? 'none'}
          style={category ? ({ '--card-accent': category.color } as React.CSSProperties) : undefined}
        />
      )}
    </span>
  );
}

export interface VariantFormProps {
  map: LocalMap;
  maps: LocalMap[];
  categories: Category[];
  initial: VariantFormValues;
  busy: boolean;
  onCancel: () => void;
  /** Save the link; `archive` names the installed original of a fix to archive afterwards. */
  onSave: (values: VariantFormValues, archive: LocalMap | null) => void;
}

export function VariantForm({ map, maps, categories, initial, busy, onCancel, onSave }: VariantFormProps) {
  const { t } = useTranslation();
  const [v, setV] = useState(initial);
  const [picking, setPicking] = useState(initial.of === null);
  const formRef = useRef<HTMLDivElement>(null);

  // The candidates: every other map that is no variant itself.
  const candidates = useMemo(
    () =>
      maps
        .filter((m) => m.id !== map.id && !(m.variantLabel ?? '').trim())
        .sort((a, b) => collator.compare(cardTitle(a), cardTitle(b))),
    [map.id, maps],
  );
  const original = v.of === null ? null : (candidates.find((m) => m.id === v.of) ?? null);
  const archiveApplies = v.fix && original?.status === 'installed';
  const ready = v.label.trim() !== '';

  // The button that opened the form is gone: the focus goes into the form
  // (the picker's search field takes it when the picker shows).
  const opened = useRef(picking);
  useEffect(() => {
    if (!opened.current) formRef.current?.querySelector<HTMLElement>('button, input')?.focus();
  }, []);

  const notInLibrary = (
    <button
      type="button"
      className="btn btn-small"
      disabled={busy}
      onClick={() => {
        setV({ ...v, of: null });
        setPicking(true);
      }}
    >
      {t('variants.notInLibrary')}
    </button>
  );

  return (
    <div className="variant-form" ref={formRef}>
      <div className="field">
        <span>{t('variants.original')}</span>
        {original && !picking ? (
          <div className="variant-original">
            <MapTile map={original} categories={categories} />
            <span className="pick-text">
              <span>{pickerName(original)}</span>
              <span className="dim">{[original.creator?.trim(), original.gameMode?.trim()].filter(Boolean).join(' · ')}</span>
            </span>
            <button type="button" className="btn btn-small" disabled={busy} onClick={() => setPicking(true)}>
              {t('variants.change')}
            </button>
            {notInLibrary}
          </div>
        ) : (
          <>
            {original === null && <p className="dim">{t('variants.nothingPicked')}</p>}
            <MapPicker
              map={map}
              candidates={candidates}
              picked={v.of}
              onPick={(id) => {
                setV({ ...v, of: id });
                setPicking(false);
              }}
            />
            {original !== null && <span className="chips">{notInLibrary}</span>}
          </>
        )}
      </div>
      <div className="field">
        <span>{t('variants.type')}</span>
        <span className="chips" role="group" aria-label={t('variants.type')}>
          <button type="button" className={`btn btn-small${v.fix ? ' is-on' : ''}`} aria-pressed={v.fix} title={t('variants.fixTitle')} disabled={busy} onClick={() => setV(withKind(v, true))}>
            {t('variants.kindFix')}
          </button>
          <button type="button" className={`btn btn-small${v.fix ? '' : ' is-on'}`} aria-pressed={!v.fix} title={t('variants.variantTitle')} disabled={busy} onClick={() => setV(withKind(v, false))}>
            {t('variants.kindVariant')}
          </button>
        </span>
      </div>
      <label className="field">
        <span>{t('variants.label')}</span>
        <input maxLength={NAME_MAX} value={v.label} disabled={busy} placeholder={t('variants.labelPlaceholder')} onChange={(e) => setV({ ...v, label: e.target.value })} />
      </label>
      <p className="dim">
        {t('variants.fileAfter')} <span className="mono">{fileNameAfter(t, v.label, (original ?? map).creator)}</span>
      </p>
      {archiveApplies && (
        <label className="settings-choice">
          <input type="checkbox" checked={v.archive} disabled={busy} onChange={(e) => setV({ ...v, archive: e.target.checked })} />
          {t('variants.archiveOriginal')}
        </label>
      )}
      <span className="chips">
        <button type="button" className="btn btn-small" disabled={busy} onClick={onCancel}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          className="btn btn-small btn-primary"
          disabled={busy || !ready}
          onClick={() => onSave({ ...v, label: v.label.trim() }, archiveApplies && v.archive ? original : null)}
        >
          {v.fix ? t('variants.saveFix') : t('variants.saveVariant')}
        </button>
      </span>
    </div>
  );
}

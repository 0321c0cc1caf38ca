// The edit dialog's variant block: what the map is (a variant, an original
// with variants, a suggested variant, or neither), the actions for it, and
// the form that links it. Every action first saves the dialog's form, then
// reports the change, which closes the dialog and reloads the library.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { archiveMap, type Category, type LocalMap } from '../../api/commands';
import { clearMapVariant, confirmVariantCurrent, dismissVariantHint, setMapVariant, type MapRecord, type VariantUpdate } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { errorText } from '../../common/errorText';
import { cardTitle } from '../tab/mapView';
import { withoutNumber } from './renameLogic';
import { useBusyAction } from './useBusyAction';
import { MapTile, VariantForm } from './VariantForm';
import { variantDescription, type VariantFormValues } from './variantText';

export interface VariantsSectionProps {
  map: MapRecord;
  maps: LocalMap[];
  categories: Category[];
  saveQuiet: () => Promise<void>;
  /** Done: the library reloads and the dialog closes. */
  onReported: () => void;
  /** Changed, with something left to say: the library reloads, the dialog stays. */
  onChanged: () => void;
}

export function VariantsSection({ map, maps, categories, saveQuiet, onReported, onChanged }: VariantsSectionProps) {
  const { t, i18n } = useTranslation();
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const [form, setForm] = useState<VariantFormValues | null>(null);
  const [alsoArchive, setAlsoArchive] = useState(true);

  const act = (action: () => Promise<unknown>) =>
    run(async () => {
      await saveQuiet();
      await action();
      onReported();
    });
  // The link, then the original archived when asked: a failed archiving
  // leaves the link standing and says so here.
  const link = (update: VariantUpdate, archive: LocalMap | null) =>
    run(async () => {
      await saveQuiet();
      await setMapVariant(map.id, update);
      if (archive) {
        try {
          await archiveMap(archive.id);
        } catch (e) {
          setForm(null);
          onChanged();
          throw new Error(t('variants.savedNotArchived', { error: errorText(e) }));
        }
      }
      onReported();
    });

  const label = (map.variantLabel ?? '').trim();
  const variants = maps.filter((m) => m.variantOf === map.id && (m.variantLabel ?? '').trim() !== '');
  const sugg = map.variantSuggestion;
  const suggOriginal = sugg?.of != null ? maps.find((m) => m.id === sugg.of) : undefined;
  const head = variants.length > 0 && label === '' ? t('variants.sectionMany') : t('variants.section');

  let body;
  if (form) {
    body = (
      <VariantForm
        map={map}
        maps={maps}
        categories={categories}
        initial={form}
        busy={busy}
        onCancel={() => setForm(null)}
        onSave={(v, archive) => void link({ label: v.label, fix: v.fix, of: v.of }, archive)}
      />
    );
  } else if (label !== '') {
    body = (
      <>
        <p>{variantDescription(t, map, maps, i18n.language)}</p>
        {map.variantOutdated && (
          <p className="warn-text">
            {map.variantFix ? t('variants.outdatedFix') : t('variants.outdatedVariant')}{' '}
            <button type="button" className="btn btn-small" disabled={busy} onClick={() => void act(() => confirmVariantCurrent(map.id))}>
              {t('variants.stillNeeded')}
            </button>{' '}
            {map.status === 'installed' && (
              <button type="button" className="btn btn-small" disabled={busy} onClick={() => void act(() => archiveMap(map.id))}>
                {t('variants.archiveVariant')}
              </button>
            )}
          </p>
        )}
        <span className="chips">
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => setForm({ of: map.variantOf, label, fix: map.variantFix, archive: false })}>
            {t('variants.edit')}
          </button>
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => void act(() => clearMapVariant(map.id))}>
            {t('variants.clear')}
          </button>
        </span>
      </>
    );
  } else if (variants.length > 0) {
    body = (
      <>
        <p>{t('variants.listHead')}</p>
        <ul className="history-list">
          {variants.map((v) => (
            <li key={v.id}>
              <span className={v.variantFix ? 'chip chip-warn' : 'chip'}>[{(v.variantLabel ?? '').trim()}]</span>
              <span className="mono">{withoutNumber(v.filename, v.pubgPrefix)}</span>
              {v.variantOutdated && <span className="warn-text">{t('variants.check')}</span>}
            </li>
          ))}
        </ul>
      </>
    );
  } else if (sugg) {
    const archiveApplies = sugg.fix && suggOriginal?.status === 'installed';
    body = suggOriginal ? (
      <>
        <div className="variant-original">
          <MapTile map={suggOriginal} categories={categories} />
          <span className="pick-text">
            <span>{sugg.fix ? t('variants.looksFix', { name: cardTitle(suggOriginal) }) : t('variants.looksVariant', { name: cardTitle(suggOriginal) })}</span>
            <span className="dim">{[suggOriginal.creator, suggOriginal.gameMode].filter(Boolean).join(' · ')}</span>
          </span>
        </div>
        {archiveApplies && (
          <label className="settings-choice">
            <input type="checkbox" checked={alsoArchive} disabled={busy} onChange={(e) => setAlsoArchive(e.target.checked)} />
            {t('variants.alsoArchive')}
          </label>
        )}
        <span className="chips">
          <button
            type="button"
            className="btn btn-small btn-primary"
            disabled={busy}
            onClick={() =>
              void link({ label: sugg.label, fix: sugg.fix, of: suggOriginal.id }, archiveApplies && alsoArchive ? suggOriginal : null)
            }
          >
            {sugg.fix ? t('variants.linkFix') : t('variants.linkVariant')}
          </button>
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => setForm({ of: suggOriginal.id, label: sugg.label, fix: sugg.fix, archive: true })}>
            {t('variants.adjust')}
          </button>
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => void act(() => dismissVariantHint(map.id))}>
            {t('variants.ownMap')}
          </button>
        </span>
      </>
    ) : (
      <>
        <p>{sugg.fix ? t('variants.looksFixNone') : t('variants.looksVariantNone')}</p>
        <span className="chips">
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => setForm({ of: null, label: sugg.label, fix: sugg.fix, archive: true })}>
            {t('variants.mark')}
          </button>
          <button type="button" className="btn btn-small" disabled={busy} onClick={() => void act(() => dismissVariantHint(map.id))}>
            {t('variants.ownMap')}
          </button>
        </span>
      </>
    );
  } else {
    body = (
      <>
        <p className="dim">{t('variants.intro')}</p>
        <button type="button" className="btn btn-small" disabled={busy} onClick={() => setForm({ of: null, label: '', fix: false, archive: true })}>
          {t('variants.markAs')}
        </button>
      </>
    );
  }

  return (
    <div className="variants-section">
      <h4 className="history-head">{head}</h4>
      {body}
      {error && <ErrorNotice message={error} />}
    </div>
  );
}

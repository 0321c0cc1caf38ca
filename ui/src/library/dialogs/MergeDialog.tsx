// "… is a version of …": pick the other map, see which one stays and what is
// lost, swap the roles if wanted, and merge. The undo lives in the library
// tab's note, since the dialog is gone after the merge.
import { useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalMap } from '../../api/commands';
import { mergeAsVersion, previewVersionMerge, type MergePreview } from '../../api/dialogCommands';
import { assetUrl } from '../../api/invoke';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { errorText } from '../tab/actions';
import { cardTitle } from '../tab/mapView';
import { lostSentence, matchesPickerSearch, mergeCandidates, pickerName, pickerSuggestions, withLabel } from './mergeLogic';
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
  const [search, setSearch] = useState('');
  const [filterOn, setFilterOn] = useState(Boolean(map.gameMode));
  const [picked, setPicked] = useState<number | null>(null);
  const [preview, setPreview] = useState<MergePreview | null>(null);
  const [swap, setSwap] = useState(false);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [error, setError] = useState('');
  const pickSeq = useRef(0);
  const listRef = useRef<HTMLUListElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);

  const category = (map.gameMode ?? '').trim();
  const all = useMemo(() => mergeCandidates(map, maps), [map, maps]);
  const sameCat = (m: LocalMap) => (m.gameMode ?? '').trim().toLowerCase() === category.toLowerCase();
  const matching = all.filter((m) => matchesPickerSearch(m, search));
  const inCat = filterOn ? matching.filter(sameCat) : matching;
  const elsewhere = filterOn && search.trim() !== '' ? matching.filter((m) => !sameCat(m)) : [];
  const suggested = search.trim() === '' ? pickerSuggestions(map, inCat) : [];
  const rest = inCat.filter((m) => !suggested.includes(m));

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

  const rowKeys = (e: KeyboardEvent<HTMLLIElement>, id: number) => {
    const rows = [...(listRef.current?.querySelectorAll<HTMLElement>('[data-pick]') ?? [])];
    const i = rows.indexOf(e.currentTarget);
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      rows[Math.min(i + 1, rows.length - 1)]?.focus();
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      if (i <= 0) searchRef.current?.focus();
      else rows[i - 1]?.focus();
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      void pick(id);
    }
  };
  const row = (m: LocalMap) => (
    <li
      key={m.id}
      data-pick
      tabIndex={0}
      role="option"
      aria-selected={picked === m.id}
      className={`pick-row${picked === m.id ? ' is-picked' : ''}`}
      onClick={() => void pick(m.id)}
      onKeyDown={(e) => rowKeys(e, m.id)}
    >
      <span className="pick-pic">{m.thumbnailPath && <img src={assetUrl(m.thumbnailPath)} alt="" />}</span>
      <span className="pick-text">
        <span>{pickerName(m)}</span>
        <span className="dim">{[m.creator?.trim(), m.gameMode?.trim()].filter(Boolean).join(' · ')}</span>
      </span>
    </li>
  );
  const nothing = suggested.length + rest.length + elsewhere.length === 0;

  return (
    <Modal label={t('link.title', { name: cardTitle(map) })} onClose={close} className="merge-sheet">
      <header className="sheet-head">
        <h2>{t('link.title', { name: cardTitle(map) })}</h2>
      </header>
      <div className="sheet-body">
        <label className="field">
          <span>{t('picker.search')}</span>
          <input
            ref={searchRef}
            autoFocus
            value={search}
            placeholder={t('picker.placeholder')}
            onChange={(e) => setSearch(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'ArrowDown') {
                e.preventDefault();
                listRef.current?.querySelector<HTMLElement>('[data-pick]')?.focus();
              }
            }}
          />
        </label>
        {filterOn && (
          <button type="button" className="chip filter-chip-btn" onClick={() => setFilterOn(false)}>
            {t('picker.onlyCategory', { category })} ×
          </button>
        )}
        <ul className="pick-list" ref={listRef} role="listbox" aria-label={t('picker.list')}>
          {suggested.length > 0 && <li className="pick-head">{t('picker.suggestions')}</li>}
          {suggested.map(row)}
          {suggested.length > 0 && rest.length > 0 && (
            <li className="pick-head">
              {filterOn ? t('picker.moreCategory', { category, count: rest.length }) : t('picker.moreMaps', { count: rest.length })}
            </li>
          )}
          {rest.map(row)}
          {elsewhere.length > 0 && <li className="pick-head">{t('picker.otherCategories', { count: elsewhere.length })}</li>}
          {elsewhere.map(row)}
          {nothing && <li className="dim">{t('picker.none')}</li>}
        </ul>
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

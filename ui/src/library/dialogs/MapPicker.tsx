// The map picker of the link dialogs: a search field over the candidates,
// the category filter, up to three suggestions, keys to move and pick.
import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalMap } from '../../api/commands';
import { assetUrl } from '../../api/invoke';
import { matchesPickerSearch, pickerName, pickerSuggestions } from './mergeLogic';

export interface MapPickerProps {
  /** The map the dialog is for: its category filters, its name scores the suggestions. */
  map: LocalMap;
  candidates: LocalMap[];
  picked: number | null;
  onPick: (id: number) => void;
}

export function MapPicker({ map, candidates, picked, onPick }: MapPickerProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const [filterOn, setFilterOn] = useState(Boolean(map.gameMode));
  const listRef = useRef<HTMLUListElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);

  const category = (map.gameMode ?? '').trim();
  const sameCat = (m: LocalMap) => (m.gameMode ?? '').trim().toLowerCase() === category.toLowerCase();
  const matching = candidates.filter((m) => matchesPickerSearch(m, search));
  const inCat = filterOn ? matching.filter(sameCat) : matching;
  const elsewhere = filterOn && search.trim() !== '' ? matching.filter((m) => !sameCat(m)) : [];
  const suggested = search.trim() === '' ? pickerSuggestions(map, inCat) : [];
  const rest = inCat.filter((m) => !suggested.includes(m));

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
      onPick(id);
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
      onClick={() => onPick(m.id)}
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
    <>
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
    </>
  );
}

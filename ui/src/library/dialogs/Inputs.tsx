// The map dialogs' shared inputs: the tag input (also the inbox file
// dialog's), the creator input with "Did you mean", the star row and the
// category select.
import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category } from '../../api/commands';
import { AUTO_CHOICE as AUTO, NONE_CHOICE as NONE } from './choices';
import { addTag, cleanTag, didYouMean, matchSuggestions, splitTagText, type Suggestion } from './inputLogic';
import './dialogs.css';

interface SuggestionBox {
  list: Suggestion[];
  highlight: number;
  setHighlight: (n: number) => void;
  pick: (s: Suggestion) => void;
  prefix?: string;
}

function SuggestionRows({ list, highlight, setHighlight, pick, prefix = '' }: SuggestionBox) {
  const { t } = useTranslation();
  return (
    <ul className="suggest-list" role="listbox">
      {list.map((s, i) => (
        <li
          key={s.value}
          role="option"
          aria-selected={i === highlight}
          className={i === highlight ? 'is-active' : undefined}
          onMouseEnter={() => setHighlight(i)}
          onMouseDown={(e) => {
            e.preventDefault();
            pick(s);
          }}
        >
          <span>
            {prefix}
            {s.value}
          </span>
          <span className="dim">{t('tagInput.maps', { count: s.count })}</span>
        </li>
      ))}
    </ul>
  );
}

/** Arrow keys over a suggestion list, wrapping; -1 is "nothing highlighted". */
function moveHighlight(current: number, length: number, down: boolean): number {
  if (length === 0) return -1;
  if (current < 0) return down ? 0 : length - 1;
  return (current + (down ? 1 : length - 1)) % length;
}

export interface TagInputProps {
  tags: string[];
  onChange: (tags: string[]) => void;
  suggestions: Suggestion[];
  disabled?: boolean;
  /** Shown while no tag is set; the map dialogs' own when left out. */
  placeholder?: string;
}

export function TagInput({ tags, onChange, suggestions, disabled, placeholder }: TagInputProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const [focused, setFocused] = useState(false);
  const [open, setOpen] = useState(true);
  const [highlight, setHighlight] = useState(-1);
  const list = focused && open ? matchSuggestions(suggestions, text, tags) : [];

  const commit = (value: string) => {
    onChange(addTag(tags, value));
    setText('');
    setHighlight(-1);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    const chosen = highlight >= 0 ? list[highlight]?.value : undefined;
    if (e.key === 'Enter' || e.key === ',') {
      e.preventDefault();
      commit(chosen ?? text);
    } else if (e.key === 'Tab' && (chosen !== undefined || cleanTag(text) !== '')) {
      e.preventDefault();
      commit(chosen ?? text);
    } else if (e.key === 'Backspace' && text === '' && tags.length > 0) {
      onChange(tags.slice(0, -1));
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      setOpen(true);
      setHighlight((h) => moveHighlight(h, list.length, e.key === 'ArrowDown'));
    } else if (e.key === 'Escape' && list.length > 0) {
      // Closes the list only, not the dialog.
      e.preventDefault();
      e.nativeEvent.stopImmediatePropagation();
      setOpen(false);
    }
  };
  return (
    <div className="tag-input">
      <div className="tag-box">
        {tags.length > 0 && (
          <ul className="tag-pills" aria-label={t('tagInput.set')}>
            {tags.map((tag) => (
              <li key={tag} className="tag-pill">
                #{tag}
                <button
                  type="button"
                  aria-label={t('tagInput.remove', { tag })}
                  disabled={disabled}
                  onClick={() => onChange(tags.filter((x) => x !== tag))}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        )}
        <input
          aria-label={t('detail.tags')}
          value={text}
          disabled={disabled}
          placeholder={tags.length === 0 ? (placeholder ?? t('tagInput.placeholder')) : undefined}
          onFocus={() => setFocused(true)}
          onBlur={() => {
            setFocused(false);
            if (cleanTag(text) !== '') commit(text);
          }}
          onChange={(e) => {
            const split = splitTagText(tags, e.target.value);
            if (split.tags !== tags) onChange(split.tags);
            setText(split.rest);
            setOpen(true);
            setHighlight(-1);
          }}
          onKeyDown={onKey}
        />
      </div>
      {list.length > 0 && <SuggestionRows list={list} highlight={highlight} setHighlight={setHighlight} pick={(s) => commit(s.value)} prefix="#" />}
      {focused && <p className="dim field-hint">{t('tagInput.hint')}</p>}
    </div>
  );
}

export interface CreatorInputProps {
  value: string;
  onChange: (v: string) => void;
  creators: Suggestion[];
  disabled?: boolean;
}

export function CreatorInput({ value, onChange, creators, disabled }: CreatorInputProps) {
  const { t } = useTranslation();
  const [focused, setFocused] = useState(false);
  const [open, setOpen] = useState(true);
  const [highlight, setHighlight] = useState(-1);
  const list = focused && open && value.trim() !== '' ? matchSuggestions(creators, value) : [];
  const guess = list.length === 0 ? didYouMean(value, creators) : null;
  const take = (v: string) => {
    onChange(v);
    setOpen(false);
    setHighlight(-1);
  };
  return (
    <div className="creator-input">
      <input
        id="edit-creator"
        value={value}
        disabled={disabled}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        onChange={(e) => {
          onChange(e.target.value);
          setOpen(true);
          setHighlight(-1);
        }}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            e.preventDefault();
            setOpen(true);
            setHighlight((h) => moveHighlight(h, list.length, e.key === 'ArrowDown'));
          } else if (e.key === 'Enter' && highlight >= 0 && list[highlight]) {
            e.preventDefault();
            take(list[highlight].value);
          } else if (e.key === 'Escape' && list.length > 0) {
            e.preventDefault();
            e.nativeEvent.stopImmediatePropagation();
            setOpen(false);
          }
        }}
      />
      {list.length > 0 && <SuggestionRows list={list} highlight={highlight} setHighlight={setHighlight} pick={(s) => take(s.value)} />}
      {guess && (
        <p className="did-you-mean">
          {t('detail.didYouMean')}{' '}
          <button type="button" className="btn-plain" disabled={disabled} onClick={() => take(guess.value)}>
            {t('detail.didYouMeanValue', { value: guess.value })}
          </button>
          ? <span className="dim">{t('detail.didYouMeanCount', { count: guess.count })}</span>
        </p>
      )}
    </div>
  );
}

export function StarRow({ value, onChange, disabled }: { value: number; onChange: (v: number) => void; disabled?: boolean }) {
  const { t } = useTranslation();
  return (
    <span className="star-row">
      {[1, 2, 3, 4, 5].map((n) => (
        <button
          key={n}
          type="button"
          className={n <= value ? 'star is-on' : 'star'}
          aria-label={t('detail.stars', { count: n })}
          aria-pressed={n <= value}
          disabled={disabled}
          onClick={() => onChange(n === value ? 0 : n)}
        >
          ★
        </button>
      ))}
    </span>
  );
}


export function CategorySelect({
  value,
  onChange,
  categories,
  detected,
  disabled,
}: {
  value: string;
  onChange: (v: string) => void;
  categories: Category[];
  detected: string | null;
  disabled?: boolean;
}) {
  const { t } = useTranslation();
  const known = value === AUTO || value === NONE || categories.some((c) => c.name === value);
  return (
    <select id="edit-category" value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
      <option value={AUTO}>{detected ? t('detail.categoryAuto', { name: detected }) : t('detail.categoryAutoNone')}</option>
      {categories.map((c) => (
        <option key={c.id} value={c.name}>
          {c.name}
        </option>
      ))}
      {!known && <option value={value}>{value}</option>}
      <option value={NONE}>{t('detail.categoryNone')}</option>
    </select>
  );
}

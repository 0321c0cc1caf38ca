// Tags as chips with one text field: Enter, comma or Tab turns the typed text
// into a tag, Backspace in the empty field removes the last one; a leading
// "#" is dropped. Equal tags ignoring case are kept once.
import { useId, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

export interface TagInputProps {
  tags: string[];
  onChange: (tags: string[]) => void;
  label: string;
  placeholder?: string;
  suggestions?: string[];
}

export function addTag(tags: string[], text: string): string[] {
  const tag = text.trim().replace(/^#+/, '').trim();
  if (tag === '' || tags.some((t) => t.toLowerCase() === tag.toLowerCase())) return tags;
  return [...tags, tag];
}

export function TagInput({ tags, onChange, label, placeholder, suggestions = [] }: TagInputProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const listId = useId();
  const commit = () => {
    onChange(addTag(tags, text));
    setText('');
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' || e.key === ',' || (e.key === 'Tab' && text.trim() !== '')) {
      e.preventDefault();
      commit();
    } else if (e.key === 'Backspace' && text === '' && tags.length > 0) {
      onChange(tags.slice(0, -1));
    }
  };
  return (
    <div className="tag-input">
      <div className="tag-input-box">
        {tags.map((tag) => (
          <span key={tag} className="tag-chip">
            {tag}
            <button type="button" className="tag-chip-remove" aria-label={`${tag} ✕`} onClick={() => onChange(tags.filter((x) => x !== tag))}>
              ✕
            </button>
          </span>
        ))}
        <input
          aria-label={label}
          value={text}
          placeholder={tags.length === 0 ? placeholder : undefined}
          list={suggestions.length > 0 ? listId : undefined}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKey}
          onBlur={() => text.trim() !== '' && commit()}
        />
      </div>
      {suggestions.length > 0 && (
        <datalist id={listId}>
          {suggestions.map((s) => (
            <option key={s} value={s} />
          ))}
        </datalist>
      )}
      <small className="tag-input-hint">{t('tagInput.hint')}</small>
    </div>
  );
}

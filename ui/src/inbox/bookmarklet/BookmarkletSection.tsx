// One offered bookmark: its name, what it does, and its code to copy. The
// code is built for the interface's current language at every render.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { PRIVATE_BUILD } from '../../shell/buildValues';
import { buildBookmarklet, type BookmarkletKind } from './build';

export interface BookmarkletSectionProps {
  kind: BookmarkletKind;
  name: string;
  hint: string;
  privateBuild?: boolean;
  onNotice: (text: string) => void;
}

export function BookmarkletSection({ kind, name, hint, privateBuild = PRIVATE_BUILD, onNotice }: BookmarkletSectionProps) {
  const { t, i18n } = useTranslation();
  const field = useRef<HTMLTextAreaElement>(null);
  const code = buildBookmarklet({ gallery: privateBuild, language: i18n.language, kind });
  const id = `bookmarklet-${kind}`;

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(code);
      onNotice(t('browserHelper.copied'));
    } catch {
      field.current?.focus();
      field.current?.select();
      onNotice(t('browserHelper.copyFailed'));
    }
  };

  return (
    <section className="bookmarklet-section">
      <h3>{name}</h3>
      <p className="bookmarklet-hint">{hint}</p>
      <label htmlFor={id} className="bookmarklet-label">
        {t('browserHelper.codeLabel', { name })}
      </label>
      <textarea
        id={id}
        ref={field}
        className="bookmarklet-code"
        rows={3}
        readOnly
        value={code}
        onFocus={(e) => e.currentTarget.select()}
      />
      <button type="button" className="btn" onClick={() => void copy()}>
        {t('browserHelper.copy')}
      </button>
    </section>
  );
}

// The sort button of a sidebar section: "by name" or "custom order".
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ContextMenu } from './ContextMenu';

export interface SortMenuButtonProps {
  label: string;
  /** The menu's title; the label when not given. */
  title?: string;
  sort: 'custom' | 'name';
  onSort: (s: 'custom' | 'name') => void;
}

export function SortMenuButton({ label, title, sort, onSort }: SortMenuButtonProps) {
  const { t } = useTranslation();
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  return (
    <>
      <button
        type="button"
        className="icon-btn icon-small"
        aria-label={label}
        title={label}
        onClick={(e) => {
          const r = e.currentTarget.getBoundingClientRect();
          setAt({ x: r.left, y: r.bottom });
        }}
      >
        ⇅
      </button>
      {at && (
        <ContextMenu
          x={at.x}
          y={at.y}
          title={title ?? label}
          onClose={() => setAt(null)}
          entries={[
            { kind: 'item', label: t('library.sidebar.sortByName'), checked: sort === 'name', onSelect: () => onSort('name') },
            { kind: 'item', label: t('library.sidebar.sortCustom'), checked: sort === 'custom', onSelect: () => onSort('custom') },
          ]}
        />
      )}
    </>
  );
}

// A context menu at the pointer: a title, entries with hints and ticks,
// separators and submenus that open beside their entry.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

export type MenuEntry =
  | {
      kind: 'item';
      label: string;
      onSelect: () => void;
      hint?: string;
      disabled?: boolean;
      danger?: boolean;
      checked?: boolean;
      title?: string;
    }
  | { kind: 'sep' }
  | { kind: 'sub'; label: string; entries: MenuEntry[]; disabled?: boolean };

export interface ContextMenuProps {
  x: number;
  y: number;
  title: string;
  entries: MenuEntry[];
  onClose: () => void;
}

function MenuList({ entries, onClose, label }: { entries: MenuEntry[]; onClose: () => void; label: string }) {
  const [openSub, setOpenSub] = useState<number | null>(null);
  return (
    <ul className="ctx-list" role="menu" aria-label={label}>
      {entries.map((e, i) => {
        if (e.kind === 'sep') return <li key={i} className="ctx-sep" role="separator" />;
        if (e.kind === 'sub') {
          return (
            <li key={i} className="ctx-sub" onMouseEnter={() => setOpenSub(i)} onMouseLeave={() => setOpenSub(null)}>
              <button
                type="button"
                role="menuitem"
                aria-haspopup="menu"
                aria-expanded={openSub === i}
                disabled={e.disabled}
                // Opens, never toggles: the pointer's hover has opened it just before the click.
                onClick={() => setOpenSub(i)}
              >
                <span className="ctx-tick" aria-hidden="true" />
                <span className="ctx-label">{e.label}</span>
                <span className="ctx-hint">▸</span>
              </button>
              {openSub === i && !e.disabled && (
                <div className="ctx-flyout">
                  <MenuList entries={e.entries} onClose={onClose} label={e.label} />
                </div>
              )}
            </li>
          );
        }
        return (
          <li key={i}>
            <button
              type="button"
              role={e.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
              aria-checked={e.checked}
              className={e.danger ? 'ctx-danger' : undefined}
              disabled={e.disabled}
              title={e.title}
              onClick={() => {
                onClose();
                e.onSelect();
              }}
            >
              <span className="ctx-tick" aria-hidden="true">
                {e.checked ? '✓' : ''}
              </span>
              <span className="ctx-label">{e.label}</span>
              {e.hint && <span className="ctx-hint">{e.hint}</span>}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export function ContextMenu({ x, y, title, entries, onClose }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ left: x, top: y });
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    setPos({
      left: Math.max(4, Math.min(x, window.innerWidth - r.width - 4)),
      top: Math.max(4, Math.min(y, window.innerHeight - r.height - 4)),
    });
  }, [x, y]);

  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) closeRef.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        closeRef.current();
      }
    };
    document.addEventListener('mousedown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, []);

  return (
    <div ref={ref} className="ctx-menu" data-menu-open="true" style={pos}>
      <div className="ctx-title">{title}</div>
      <MenuList entries={entries} onClose={onClose} label={title} />
    </div>
  );
}

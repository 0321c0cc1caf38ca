// A context menu at the pointer: a title, entries with hints and ticks,
// separators and submenus that open beside their entry, on the side where
// they fit. By keyboard: the focus stays where the menu was opened until
// ArrowDown (or ArrowUp) enters it; the arrow keys move within a list,
// ArrowRight opens a submenu and ArrowLeft leaves it; Escape and Tab close
// the menu and the focus goes back to where it was.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';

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

const EDGE = 4;

/** Where a box of `size` goes so that it stays on screen: at `at` when it fits, else shifted back by the overflow. */
export function fitInto(at: number, size: number, room: number): number {
  return Math.max(EDGE, Math.min(at, room - size - EDGE));
}

/** Whether a submenu beside its entry (which ends at `entryRight`) fits on the right; else it opens to the left. */
export function flyoutFitsRight(entryRight: number, width: number, room: number): boolean {
  return entryRight + width <= room - EDGE;
}

const itemsOf = (list: Element | null) =>
  list ? [...list.querySelectorAll<HTMLButtonElement>(':scope > li > button:not(:disabled)')] : [];

function Flyout({ entries, label, onClose, focusFirst, onLeave }: { entries: MenuEntry[]; label: string; onClose: () => void; focusFirst: boolean; onLeave: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: boolean; shift: number } | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    const entry = el?.parentElement;
    if (!el || !entry) return;
    const r = el.getBoundingClientRect();
    const e = entry.getBoundingClientRect();
    const shift = Math.min(0, window.innerHeight - EDGE - (e.top + r.height));
    setPlace({ left: !flyoutFitsRight(e.right, r.width, window.innerWidth), shift });
  }, []);
  useEffect(() => {
    if (focusFirst && place) itemsOf(ref.current?.firstElementChild ?? null)[0]?.focus();
  }, [focusFirst, place]);
  return (
    <div
      ref={ref}
      className={`ctx-flyout${place?.left ? ' to-left' : ''}`}
      style={{ marginTop: place?.shift ?? 0, visibility: place ? undefined : 'hidden' }}
    >
      <MenuList entries={entries} onClose={onClose} label={label} onLeave={onLeave} />
    </div>
  );
}

function MenuList({ entries, onClose, label, onLeave }: { entries: MenuEntry[]; onClose: () => void; label: string; onLeave?: () => void }) {
  const [openSub, setOpenSub] = useState<{ index: number; byKey: boolean } | null>(null);
  const listRef = useRef<HTMLUListElement>(null);

  const onKeyDown = (e: ReactKeyboardEvent<HTMLUListElement>) => {
    const items = itemsOf(listRef.current);
    const at = items.indexOf(e.target as HTMLButtonElement);
    if (at < 0) return;
    const go = (i: number) => {
      e.preventDefault();
      e.stopPropagation();
      items[(i + items.length) % items.length]?.focus();
    };
    if (e.key === 'ArrowDown') go(at + 1);
    else if (e.key === 'ArrowUp') go(at - 1);
    else if (e.key === 'Home') go(0);
    else if (e.key === 'End') go(items.length - 1);
    else if (e.key === 'ArrowLeft' && onLeave) {
      e.preventDefault();
      e.stopPropagation();
      onLeave();
    } else if (e.key === 'ArrowRight') {
      const li = items[at].parentElement;
      const index = li ? [...listRef.current!.children].indexOf(li) : -1;
      if (entries[index]?.kind === 'sub') {
        e.preventDefault();
        e.stopPropagation();
        setOpenSub({ index, byKey: true });
      }
    }
  };

  return (
    <ul ref={listRef} className="ctx-list" role="menu" aria-label={label} onKeyDown={onKeyDown}>
      {entries.map((e, i) => {
        if (e.kind === 'sep') return <li key={i} className="ctx-sep" role="separator" />;
        if (e.kind === 'sub') {
          const open = openSub?.index === i;
          return (
            <li key={i} className="ctx-sub" onMouseEnter={() => setOpenSub({ index: i, byKey: false })} onMouseLeave={() => setOpenSub(null)}>
              <button
                type="button"
                role="menuitem"
                aria-haspopup="menu"
                aria-expanded={open}
                disabled={e.disabled}
                // Opens, never toggles: the pointer's hover has opened it just before the click.
                onClick={(ev) => setOpenSub({ index: i, byKey: ev.detail === 0 })}
              >
                <span className="ctx-tick" aria-hidden="true" />
                <span className="ctx-label">{e.label}</span>
                <span className="ctx-hint">▸</span>
              </button>
              {open && !e.disabled && (
                <Flyout
                  entries={e.entries}
                  label={e.label}
                  onClose={onClose}
                  focusFirst={openSub.byKey}
                  onLeave={() => {
                    setOpenSub(null);
                    itemsOf(listRef.current).find((b) => b.parentElement === listRef.current?.children[i])?.focus();
                  }}
                />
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
  // Where the focus was when the menu opened (a card, a button): it goes back there.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  // An entry's action may open a dialog, which notes where the focus is as it opens: the opener, not the entry.
  const closeFromEntry = () => {
    if (opener?.isConnected) opener.focus({ preventScroll: true });
    onClose();
  };

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    setPos({ left: fitInto(x, r.width, window.innerWidth), top: fitInto(y, r.height, window.innerHeight) });
  }, [x, y]);

  useEffect(() => {
    const inside = () => !!ref.current && ref.current.contains(document.activeElement);
    const onDown = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) closeRef.current();
    };
    const onKey = (e: KeyboardEvent) => {
      // Tab leaves a menu as it leaves any popup: closed, the focus back where it was.
      if (e.key === 'Escape' || e.key === 'Tab') {
        e.preventDefault();
        e.stopPropagation();
        closeRef.current();
        return;
      }
      if (inside() || !e.key.startsWith('Arrow')) return;
      // From the opener the arrows belong to the menu: Down and Up enter it.
      e.preventDefault();
      e.stopPropagation();
      const items = itemsOf(ref.current?.querySelector('.ctx-list') ?? null);
      if (e.key === 'ArrowDown') items[0]?.focus();
      else if (e.key === 'ArrowUp') items[items.length - 1]?.focus();
    };
    document.addEventListener('mousedown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
      const lost = document.activeElement === null || document.activeElement === document.body || inside();
      if (opener?.isConnected && lost) opener.focus({ preventScroll: true });
    };
  }, [opener]);

  return (
    <div ref={ref} className="ctx-menu" data-menu-open="true" style={pos}>
      <div className="ctx-title">{title}</div>
      <MenuList entries={entries} onClose={closeFromEntry} label={title} />
    </div>
  );
}

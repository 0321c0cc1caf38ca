// The categories manager: rename, keywords, colour and icon, order by drag
// or Alt+arrows, delete, create and bring back the built-in ones. Every
// change goes to the core at once; the rows keep only the text being typed.
import { useCallback, useEffect, useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { getPubgSelection, listCategories, reorderCategories, type Category, type LocalMap } from '../../api/commands';
import { createCategory, deleteCategory, restoreDefaultCategories, setCategoryStyle, updateCategory } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import { errorText } from '../../common/errorText';
import {
  CATEGORY_COLORS,
  keywordConflicts,
  keywordsFromText,
  keywordsText,
  mapCounts,
  moveByKey,
  moveTo,
  rowChanged,
} from './categoriesLogic';
import { CATEGORY_ICONS, CategoryIcon } from '../../common/CategoryIcon';
import { useRowDrag } from '../../common/useRowDrag';
import { useBusyAction } from './useBusyAction';
import './dialogs.css';

export interface CategoriesManagerProps {
  maps?: LocalMap[];
  onClose: () => void;
  onChanged: () => void;
}

type Picker = 'none' | 'colors' | 'icons';
interface RowEdit {
  name: string;
  keywords: string;
  picker: Picker;
  /** The stored values the fields were taken from; new stored values reset them. */
  from: string;
}
const stamp = (c: Category) => `${c.name}\u0000${c.keywords.join('|')}`;

export function CategoriesManager({ maps = [], onClose, onChanged }: CategoriesManagerProps) {
  const { t } = useTranslation();
  const [cats, setCats] = useState<Category[]>([]);
  const [edits, setEdits] = useState<Record<number, RowEdit>>({});
  const [error, setError] = useState('');
  const { busy, busyRef, run: runBusy } = useBusyAction(setError);
  const [notice, setNotice] = useState('');
  const [newName, setNewName] = useState('');
  const [newKeywords, setNewKeywords] = useState('');
  const [armed, setArmed] = useState<number | null>(null);
  const [confirm, setConfirm] = useState<Category | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const listRef = useRef<HTMLUListElement>(null);
  const counts = mapCounts(maps);

  const readSelection = useCallback(async () => {
    try {
      const s = await getPubgSelection();
      setSelection(s.kind === 'categories' ? s.names.map((n) => n.trim().toLowerCase()) : []);
    } catch {
      setSelection([]);
    }
  }, []);
  const load = useCallback(async () => {
    const list = await listCategories();
    setCats(list);
    setEdits((old) => {
      const next: Record<number, RowEdit> = {};
      for (const c of list) {
        const o = old[c.id];
        next[c.id] =
          o && o.from === stamp(c) ? o : { name: c.name, keywords: keywordsText(c.keywords), picker: o?.picker ?? 'none', from: stamp(c) };
      }
      return next;
    });
  }, []);
  useEffect(() => {
    load().catch((e) => setError(errorText(e)));
    void readSelection();
  }, [load, readSelection]);

  // After every action, success or not: disarm, close the confirmation, read the game selection again.
  const run = (action: () => Promise<unknown>) =>
    runBusy(
      async () => {
        setNotice('');
        await action();
        onChanged();
        await load();
      },
      () => {
        setArmed(null);
        setConfirm(null);
        void readSelection();
      },
    );

  const edit = (id: number, patch: Partial<RowEdit>) => setEdits((e) => ({ ...e, [id]: { ...e[id], ...patch } }));
  const ids = cats.map((c) => c.id);
  const reorder = (next: number[] | null) => {
    if (next) void run(() => reorderCategories(next));
  };
  const onDelete = (e: MouseEvent, c: Category) => {
    if (e.detail > 1 || busyRef.current) return;
    if (selection.includes(c.name.trim().toLowerCase())) setConfirm(c);
    else if (armed !== c.id) setArmed(c.id);
    else void run(() => deleteCategory(c.id));
  };

  // Dragging by the grip: the drop sends the new order; the lifted row follows the pointer.
  const { drag, press, line } = useRowDrag(listRef, (id, at) => reorder(moveTo(ids, id, at)));
  const lineAt = line(ids);

  const close = () => {
    if (!busyRef.current && !confirm) onClose();
  };

  const row = (c: Category) => {
    const e = edits[c.id];
    if (!e) return null;
    const changed = rowChanged(c, e.name, e.keywords);
    const conflicts = keywordConflicts(c.id, e.keywords, cats);
    return (
      <li
        key={c.id}
        data-drag-id={c.id}
        className={`cat-row${drag?.id === c.id ? ' is-lifted' : ''}`}
        style={drag?.id === c.id ? { transform: `translateY(${drag.y - drag.startY}px)` } : undefined}
      >
        {lineAt === c.id && <span className="drop-line" aria-hidden="true" />}
        <div className="cat-line">
          <button
            type="button"
            className="cat-grip"
            aria-label={t('categories.move', { name: c.name })}
            title={t('categories.moveTitle')}
            disabled={busy}
            onPointerDown={(ev: PointerEvent) => {
              if (ev.button !== 0 || busyRef.current) return;
              ev.preventDefault();
              press(c.id, ev);
            }}
            onKeyDown={(ev) => {
              if (!ev.altKey || (ev.key !== 'ArrowUp' && ev.key !== 'ArrowDown')) return;
              ev.preventDefault();
              reorder(moveByKey(ids, c.id, ev.key === 'ArrowUp'));
            }}
          >
            ⠿
          </button>
          <button
            type="button"
            className="cat-swatch"
            style={{ background: c.color }}
            aria-label={t('categories.colorOf', { name: c.name })}
            title={t('categories.chooseColor')}
            disabled={busy}
            onClick={() => edit(c.id, { picker: e.picker === 'colors' ? 'none' : 'colors' })}
          />
          <button
            type="button"
            className="cat-icon"
            style={{ color: c.color }}
            aria-label={t('categories.iconOf', { name: c.name })}
            title={t('categories.chooseIcon')}
            disabled={busy}
            onClick={() => edit(c.id, { picker: e.picker === 'icons' ? 'none' : 'icons' })}
          >
            <CategoryIcon icon={c.icon} size={18} />
          </button>
          <input
            className="cat-name"
            aria-label={t('categories.nameOf', { name: c.name })}
            value={e.name}
            disabled={busy}
            onChange={(ev) => edit(c.id, { name: ev.target.value })}
          />
          <input
            className="cat-keywords"
            aria-label={t('categories.keywordsOf', { name: c.name })}
            value={e.keywords}
            disabled={busy}
            onChange={(ev) => edit(c.id, { keywords: ev.target.value })}
          />
          <span className="dim cat-count">{t('categories.maps', { count: counts.get(c.name.toLowerCase()) ?? 0 })}</span>
          {c.builtin && <span className="chip">{t('categories.default')}</span>}
          <button
            type="button"
            className={`btn btn-small${changed ? ' btn-primary' : ''}`}
            aria-label={t('common.save')}
            title={t('common.save')}
            disabled={!changed || e.name.trim() === '' || busy}
            onClick={() => void run(() => updateCategory(c.id, e.name.trim(), keywordsFromText(e.keywords)))}
          >
            ✓
          </button>
          <button
            type="button"
            className={`btn btn-small${armed === c.id ? ' btn-danger' : ''}`}
            aria-label={armed === c.id ? t('common.reallyDelete') : t('common.delete')}
            title={t('common.delete')}
            disabled={busy}
            onClick={(ev) => onDelete(ev, c)}
          >
            <BinIcon />
            {armed === c.id && ` ${t('common.reallyDelete')}`}
          </button>
        </div>
        {e.picker === 'colors' && (
          <div className="cat-picker" role="group" aria-label={t('categories.colors')}>
            {CATEGORY_COLORS.map((color) => (
              <button
                key={color}
                type="button"
                className={`cat-swatch${color === c.color ? ' is-current' : ''}`}
                style={{ background: color }}
                aria-label={t('categories.color', { color })}
                disabled={busy}
                onClick={() => {
                  edit(c.id, { picker: 'none' });
                  void run(() => setCategoryStyle(c.id, color, c.icon));
                }}
              />
            ))}
          </div>
        )}
        {e.picker === 'icons' && (
          <div className="cat-picker" role="group" aria-label={t('categories.icons')}>
            {CATEGORY_ICONS.map((key) => (
              <button
                key={key}
                type="button"
                className={`cat-icon${key === c.icon ? ' is-current' : ''}`}
                aria-label={t('categories.icon', { icon: key })}
                title={key}
                disabled={busy}
                onClick={() => {
                  edit(c.id, { picker: 'none' });
                  void run(() => setCategoryStyle(c.id, c.color, key));
                }}
              >
                <CategoryIcon icon={key} size={20} />
              </button>
            ))}
          </div>
        )}
        {conflicts.length > 0 && (
          <p className="warn-text cat-conflict">
            {t('categories.conflict', {
              list: conflicts.map((x) => t('categories.alsoBelongs', { word: x.word, name: x.name })).join(' · '),
            })}
          </p>
        )}
      </li>
    );
  };

  return (
    <Modal label={t('categories.title')} onClose={close} className="cats-sheet">
      <header className="sheet-head">
        <h2>{t('categories.title')}</h2>
        <button type="button" className="btn btn-small" disabled={busy} onClick={close}>
          {t('common.close')}
        </button>
      </header>
      <div className="sheet-body">
        <p className="dim">{t('categories.intro')}</p>
        {error && <ErrorNotice message={error} />}
        {notice && (
          <p className="settings-notice" role="status">
            {notice}
          </p>
        )}
        <ul className="cat-list" ref={listRef}>
          {cats.map((c) => row(c))}
          {lineAt === 'end' && <li className="drop-line" aria-hidden="true" />}
        </ul>
        <form
          className="cat-new"
          onSubmit={(e) => {
            e.preventDefault();
            if (newName.trim() === '') return;
            void run(async () => {
              await createCategory(newName.trim(), keywordsFromText(newKeywords));
              setNewName('');
              setNewKeywords('');
            });
          }}
        >
          <label className="field">
            <span>{t('categories.newName')}</span>
            <input value={newName} disabled={busy} onChange={(e) => setNewName(e.target.value)} />
          </label>
          <label className="field">
            <span>{t('categories.newKeywords')}</span>
            <input value={newKeywords} disabled={busy} placeholder={t('categories.newKeywordsPlaceholder')} onChange={(e) => setNewKeywords(e.target.value)} />
          </label>
          <button type="submit" className="btn" disabled={busy || newName.trim() === ''}>
            {t('common.create')}
          </button>
        </form>
      </div>
      <footer className="sheet-foot">
        <button
          type="button"
          className="btn"
          disabled={busy}
          onClick={() =>
            void run(async () => {
              const n = await restoreDefaultCategories();
              setNotice(n === 0 ? t('categories.allDefaults') : t('categories.restored', { count: n }));
            })
          }
        >
          {t('categories.restoreDefaults')}
        </button>
      </footer>
      {confirm && (
        <Modal label={t('categories.deleteTitle', { name: confirm.name })} onClose={() => !busyRef.current && setConfirm(null)} className="lib-dialog">
          <h2>{t('categories.deleteTitle', { name: confirm.name })}</h2>
          <p>{selection.length > 1 ? t('categories.deleteInPubgOthers') : t('categories.deleteInPubgAll')}</p>
          <div className="dialog-actions">
            <button type="button" className="btn" disabled={busy} onClick={() => setConfirm(null)}>
              {t('common.cancel')}
            </button>
            <button
              type="button"
              className="btn btn-danger"
              disabled={busy}
              onClick={(e) => e.detail <= 1 && void run(() => deleteCategory(confirm.id))}
            >
              {t('common.delete')}
            </button>
          </div>
        </Modal>
      )}
    </Modal>
  );
}

function BinIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M4 7h16M10 11v6M14 11v6M5 7l1 12a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2l1-12M9 7V4a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v3" />
    </svg>
  );
}

// The categories of the sidebar: counts over status and search, a click
// for only this one, the box to add; their order by the grip or by Alt+arrow
// keys; the category menu that puts categories into the game.
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { reorderCategories, type Category, type LocalMap } from '../../api/commands';
import { categoryMenu, isLiveCategory, liveMarkTitle, type Ask, type LiveState } from '../ingame/selectionLogic';
import { LiveMark } from '../ingame/SelectionNotices';
import { moveInOrder, moveItem } from '../playlists/playlistLogic';
import { useRowDrag } from '../../common/useRowDrag';
import { errorText } from '../../common/errorText';
import { ContextMenu, type MenuEntry } from './ContextMenu';
import { categoryList, clickCategory, type CategoryEntry } from './mapView';
import { SortMenuButton } from './SortMenuButton';

export interface CategorySectionProps {
  base: LocalMap[];
  categories: Category[];
  selected: string[];
  sort: 'custom' | 'name';
  live: LiveState;
  busy: boolean;
  collapsed: boolean;
  onToggle: () => void;
  onSort: (s: 'custom' | 'name') => void;
  onSelect: (names: string[]) => void;
  onAsk: (ask: Ask) => void;
  onManage: () => void;
  onReordered: () => void;
  onError: (text: string) => void;
}

export function CategorySection(p: CategorySectionProps) {
  const { t } = useTranslation();
  const [menu, setMenu] = useState<{ x: number; y: number; entry: CategoryEntry } | null>(null);
  const list = useMemo(() => categoryList(p.base, p.categories, p.selected, p.sort), [p.base, p.categories, p.selected, p.sort]);
  const isSel = (name: string) => p.selected.some((s) => s.trim().toLowerCase() === name.trim().toLowerCase());
  const label = (name: string) => (name === '' ? t('library.noCategory') : name);

  const stored = [...p.categories].sort((a, b) => a.sortOrder - b.sortOrder);
  const send = async (ids: number[]) => {
    try {
      await reorderCategories(ids);
    } catch (e) {
      p.onError(errorText(e));
    }
    p.onReordered();
  };
  const moveBy = async (c: Category, delta: number) => {
    const from = stored.findIndex((x) => x.id === c.id);
    const to = from + delta;
    if (from < 0 || to < 0 || to >= stored.length) return;
    await send(moveItem(stored, from, to).map((x) => x.id));
  };

  // Dragging a defined category by its grip: among the listed ones in the
  // stored order; a drop in name order lands after the category before it
  // there and switches the list to the custom order.
  const listRef = useRef<HTMLUListElement>(null);
  const dragIds = list.flatMap((e) => (e.category ? [e.category.id] : []));
  const rowDrag = useRowDrag(listRef, (id, place) => {
    const next = moveInOrder(stored.map((c) => c.id), dragIds, id, place);
    if (!next) return;
    if (p.sort === 'name') p.onSort('custom');
    void send(next);
  });
  const lineAt = rowDrag.line(dragIds);

  const menuEntries = (e: CategoryEntry): { head: string; entries: MenuEntry[] } => {
    const m = categoryMenu(t, { name: e.name, count: e.count, ticked: p.selected, live: p.live, busy: p.busy });
    const entries: MenuEntry[] = m.entries.map((x) => ({
      kind: 'item',
      label: `▶ ${x.label}`,
      disabled: x.disabled,
      onSelect: () => p.onAsk({ kind: 'categories', names: x.names }),
    }));
    if (e.category) entries.push({ kind: 'sep' }, { kind: 'item', label: `⚙ ${t('categorySwitch.manage')}`, onSelect: p.onManage });
    return { head: m.head, entries };
  };

  return (
    <section className="side-section" aria-label={t('library.sidebar.categories')}>
      <div className="side-head">
        <button type="button" className="side-head-toggle" aria-expanded={!p.collapsed} onClick={p.onToggle}>
          {t('library.sidebar.categories')}
        </button>
        <div className="side-head-tools">
          <SortMenuButton label={t('library.sidebar.sortCategories')} sort={p.sort} onSort={p.onSort} />
          <button type="button" className="icon-btn icon-small" aria-label={t('categorySwitch.manage')} title={t('categorySwitch.manage')} onClick={p.onManage}>
            ⚙
          </button>
        </div>
      </div>
      {!p.collapsed && (
        <>
          <ul className="side-list" ref={listRef}>
            {list.map((e) => {
              const on = isSel(e.name);
              const liveHere = p.live.liveCategories.length > 0 && isLiveCategory(p.live, e.name);
              const c = e.category;
              const lifted = c != null && rowDrag.drag?.id === c.id;
              return (
                <li
                  key={`${c?.id ?? 'x'}:${e.name}`}
                  data-drag-id={c?.id}
                  className={`side-cat${lifted ? ' is-lifted' : ''}`}
                  style={{
                    ...(c?.color ? { '--cat-color': c.color } : {}),
                    ...(lifted && rowDrag.drag ? { transform: `translateY(${rowDrag.drag.y - rowDrag.drag.startY}px)` } : {}),
                  } as React.CSSProperties}
                >
                  {c && lineAt === c.id && <span className="side-drop-line" aria-hidden="true" />}
                  {c ? (
                    <span
                      className="side-grip"
                      title={t('categories.moveTitle')}
                      aria-hidden="true"
                      onPointerDown={(ev) => {
                        if (ev.button !== 0) return;
                        ev.preventDefault();
                        rowDrag.press(c.id, ev);
                      }}
                    >
                      ⠿
                    </span>
                  ) : (
                    <span className="side-grip is-none" aria-hidden="true" />
                  )}
                  <input
                    type="checkbox"
                    checked={on}
                    aria-label={label(e.name)}
                    onChange={() => p.onSelect(clickCategory(p.selected, e.name, true))}
                  />
                  <button
                    type="button"
                    className="side-entry"
                    aria-current={on ? 'true' : undefined}
                    title={liveHere ? liveMarkTitle(t, p.live.emptyActive) : undefined}
                    onClick={(ev) => p.onSelect(clickCategory(p.selected, e.name, ev.shiftKey || ev.ctrlKey || ev.metaKey))}
                    onContextMenu={(ev) => {
                      ev.preventDefault();
                      setMenu({ x: ev.clientX, y: ev.clientY, entry: e });
                    }}
                    onKeyDown={(ev) => {
                      if (!ev.altKey || p.sort !== 'custom' || !e.category) return;
                      if (ev.key !== 'ArrowUp' && ev.key !== 'ArrowDown') return;
                      ev.preventDefault();
                      void moveBy(e.category, ev.key === 'ArrowUp' ? -1 : 1);
                    }}
                  >
                    <span className="side-name">{label(e.name)}</span>
                    {liveHere && <LiveMark emptyActive={p.live.emptyActive} />}
                    <span className="side-count">{e.count}</span>
                  </button>
                </li>
              );
            })}
            {lineAt === 'end' && <li className="side-drop-line" aria-hidden="true" />}
          </ul>
          <p className="side-hint">{t('library.sidebar.categoryHint')}</p>
        </>
      )}
      {menu && (() => {
        const m = menuEntries(menu.entry);
        return <ContextMenu x={menu.x} y={menu.y} title={m.head} entries={m.entries} onClose={() => setMenu(null)} />;
      })()}
    </section>
  );
}

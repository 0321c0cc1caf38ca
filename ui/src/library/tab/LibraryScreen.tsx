// The library tab: sidebar of views, playlists and categories; banner,
// toolbar and status line; the windowed grid of cards; the map menu and the
// tab's dialogs. This file lays them out and holds what they share: the
// loaded lists, the view, the selection, the open menu and the one open
// dialog. The hooks beside it do the work.
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { MissingItem } from '../../api/collectionCommands';
import type { LocalMap } from '../../api/commands';
import { MissingCard } from '../../collections/MissingCard';
import { visibleMissing } from '../../collections/receivedLogic';
import { useMissingItems } from '../../collections/useMissingItems';
import { ErrorNotice } from '../../common/ErrorNotice';
import { useLatestHandlers } from '../../common/useLatestHandlers';
import type { LibraryScreenProps } from '../../shell/slots';
import { SelectionDialog } from '../ingame/SelectionDialog';
import { toolbarButton } from '../ingame/selectionLogic';
import type { MergeNote } from '../dialogs/MergeDialog';
import { MergeUndoNote } from '../dialogs/MergeUndoNote';
import { Banner } from './Banner';
import { EmptyState, emptyState } from './EmptyState';
import './library.css';
import { MapCard } from './MapCard';
import { bodyHeight, MapGrid, type GridLayout } from './MapGrid';
import { MapMenu, type MenuAt } from './MapMenu';
import { ContextMenu } from './ContextMenu';
import { categoryKey, viewFilters, type Stack } from './mapView';
import { HiddenSidebarTools } from './SideViews';
import type { MapDialogMode } from './stands';
import { StatusLine } from './StatusLine';
import { MAP_DIALOGS, TabDialogs, type TabDialog } from './TabDialogs';
import { TabSidebar } from './TabSidebar';
import { wrapTabToFirst } from './tabWrap';
import { Toolbar } from './Toolbar';
import { useCardEvents } from './useCardEvents';
import { useTabData } from './useLibraryData';
import { useMapActions } from './useMapActions';
import { orderHint, placeOf, useOrderOverride, usePlaylistOrder } from './usePlaylistOrder';
import { useSelection, useSelectionFollows } from './useSelection';
import { useShownMaps } from './useShownMaps';
import { useTabKeys } from './useTabKeys';
import { useTabView } from './useTabView';

export function LibraryScreen({ onCountChange, onUgcChanged, active, onCleanup, onFillInfos, showRequest }: LibraryScreenProps) {
  const { t, i18n } = useTranslation();
  // The scroller as a ref for those who read it on demand, and as state for
  // the grid, whose listeners must follow the element once it exists.
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollerEl, setScrollerEl] = useState<HTMLDivElement | null>(null);
  const attachScroller = useCallback((el: HTMLDivElement | null) => {
    scroller.current = el;
    setScrollerEl(el);
  }, []);
  const gridRef = useRef<HTMLDivElement>(null);
  const stickyRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const [dialog, setDialog] = useState<TabDialog | null>(null);
  const closeDialog = useCallback(() => setDialog(null), []);
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [mergeNote, setMergeNote] = useState<MergeNote | null>(null);
  const [layout, setLayout] = useState<GridLayout | null>(null);

  const tab = useTabData(active, onCountChange, onUgcChanged);
  const { data, ingame, reload, maps, categories, playlists, quick, inQuick } = tab;
  const selection = useSelection();
  const { sel, selecting } = selection;
  const viewHooks = useMemo(
    () => ({ onShowRequest: () => setDialog((d) => (d && MAP_DIALOGS.has(d.kind) ? null : d)), onTrashChosen: selection.clear }),
    [selection.clear],
  );
  const tabView = useTabView(playlists, showRequest, scroller, viewHooks);
  const { view, patch, search, shown, kind, chooseView, titleBelow } = tabView;
  const [orderOverride, setOrderOverride] = useOrderOverride(playlists);
  const { counts, base, ordered, stacks, shownIds, byId, catByKey } = useShownMaps({ maps, byId: tab.byId, categories, view, search, shown, selecting, orderOverride });
  useSelectionFollows(selection, shownIds);
  const actions = useMapActions(reload, quick, inQuick);
  const missing = useMissingItems({ shown, maps, playlists, reload, onError: actions.setError });
  const [missingMenu, setMissingMenu] = useState<{ item: MissingItem; x: number; y: number } | null>(null);
  const shownMissing = useMemo(
    () => visibleMissing(missing.items, viewFilters(view, search, shown)),
    [missing.items, search, view.categories, view.tags, view.unnamedOnly, view.variants, view.placement, shown],
  );
  // The missing cards follow the map cards, so a long followed playlist scrolls as any other view.
  const gridItems = useMemo<(Stack | MissingItem)[]>(() => (shownMissing.length > 0 ? [...stacks, ...shownMissing] : stacks), [stacks, shownMissing]);

  const openMap = (m: LocalMap, mode: MapDialogMode) => {
    if (mode === 'edit' && m.status === 'trashed') return;
    setDialog({ kind: 'map', map: m, mode });
  };
  const canDrag = !!shown && shown.collectionId == null && !selecting;
  const order = usePlaylistOrder({
    shown,
    ordered,
    byId,
    canDrag,
    columns: Math.max(1, layout?.columns ?? 1),
    gridRef,
    setOrderOverride,
    save: (id, ids) => void actions.reorder(id, ids),
  });
  const { drag } = order;
  const cards = useCardEvents({
    selection,
    shownIds,
    byId,
    dragJustEnded: order.dragJustEnded,
    canDrag,
    moveByKey: order.moveByKey,
    onOpen: (m) => openMap(m, 'view'),
    onMenu: (x, y, targets) => setMenu({ x, y, targets }),
  });
  useTabKeys({
    active,
    searchRef,
    selection,
    shownIds,
    byId,
    hoverId: cards.hoverId,
    actions,
    onEdit: (m) => openMap(m, 'edit'),
    onTrash: (targets) => setDialog({ kind: 'trash', targets }),
  });

  // The cards' handlers keep their identity, so a scroll step draws only the cards that come into view.
  const cardHandlers = useLatestHandlers({
    onClick: cards.onCardClick,
    onMenu: cards.onCardMenu,
    onKey: cards.onCardKey,
    onPointerDown: order.onPointerDown,
    onFavorite: (m: LocalMap) => void actions.flipFavorite(m),
    onQuick: (m: LocalMap) => void actions.quick([m], true),
    onTag: (tag: string) => patch({ tags: [tag] }),
    onRestore: (m: LocalMap) => void actions.restore([m]),
    onDelete: (m: LocalMap) => setDialog({ kind: 'deleteOne', map: m }),
  });

  const activateButton = (() => {
    if (kind !== 'all' && kind !== 'playlist') return null;
    const b = toolbarButton(t, ingame.live, shown, ingame.busy);
    if (!b) return null;
    return (
      <button
        type="button"
        className="btn btn-activate"
        disabled={b.disabled}
        title={b.title}
        onClick={() => ingame.open({ kind: 'playlist', playlist: shown, mode: 'activate' })}
      >
        ▶ {b.label}
      </button>
    );
  })();
  const empty = gridItems.length > 0 || data.maps === null ? null : emptyState(t, { kind, shown, view, search, total: maps.length });
  const error = actions.error || data.error;

  return (
    <section className="screen screen-library" hidden={!active} aria-hidden={!active}>
      <div className={`lib-layout${view.sidebarOpen ? ' with-sidebar' : ''}`}>
        {view.sidebarOpen && (
          <TabSidebar
            tabView={tabView}
            maps={maps}
            base={base}
            categories={categories}
            playlists={playlists}
            counts={counts}
            ingame={ingame}
            reload={reload}
            onManageCategories={() => setDialog({ kind: 'categories' })}
            onCategoriesReordered={() => void data.load()}
            onError={actions.setError}
            onShare={(initial) => setDialog({ kind: 'share', initial })}
          />
        )}
        <div className="lib-main" ref={attachScroller}>
          <Banner
            kind={kind}
            shown={shown}
            maps={maps}
            categories={categories}
            selectedCategories={view.categories}
            counts={counts}
            shownCount={stacks.length}
            viewTotal={kind === 'trash' ? counts.trashed : kind === 'archive' ? counts.archived : counts.installed}
            loading={data.loading}
            onRefresh={() => void data.rescan().then(() => ingame.reload())}
            onEmptyTrash={() => setDialog({ kind: 'emptyTrash' })}
            onOpenFolder={actions.openFolder}
            onCleanup={onCleanup}
            onFillInfos={onFillInfos}
            onShare={() => setDialog({ kind: 'share', initial: shown ? { kind: 'playlists', ids: [shown.id] } : { kind: 'library' } })}
          />
          <div className="lib-sticky" ref={stickyRef}>
            <Toolbar
              searchRef={searchRef}
              search={search}
              onSearch={tabView.setSearch}
              base={base}
              variants={view.variants}
              placement={view.placement}
              onVariants={(v) => patch({ variants: v })}
              onPlacement={(v) => patch({ placement: v })}
              onAddTag={(tag) => !view.tags.some((x) => x.toLowerCase() === tag.toLowerCase()) && patch({ tags: [...view.tags, tag] })}
              sort={view.sort}
              onSort={(s) => patch({ sort: s })}
              playlistOrder={orderHint(t, shown, drag, byId)}
              tileSize={view.tileSize}
              onTileSize={(n) => patch({ tileSize: n })}
              sidebarOpen={view.sidebarOpen}
              onSidebar={() => patch({ sidebarOpen: !view.sidebarOpen })}
              hiddenSidebarTools={
                <HiddenSidebarTools
                  kind={kind}
                  shown={shown}
                  own={tab.groups}
                  selected={view.categories}
                  categories={categories}
                  base={base}
                  onChoose={chooseView}
                  onCategories={(names) => patch({ categories: names })}
                />
              }
              activate={activateButton}
            />
            <StatusLine
              view={view}
              patch={patch}
              catByKey={catByKey}
              selection={selection}
              shownIds={shownIds}
              quickNote={actions.quickNote}
              onUndoQuick={(n) => void actions.undoQuick(n)}
            />
          </div>
          {mergeNote && <MergeUndoNote note={mergeNote} onHide={() => setMergeNote(null)} onError={actions.setError} onReload={reload} />}
          {kind === 'trash' && <p className="lib-trash-bar">{t('library.trash.bar')}</p>}
          {error && <ErrorNotice message={error} className="lib-error" />}
          {empty ? (
            <EmptyState empty={empty} onShowAll={() => chooseView('all')} />
          ) : (
            <MapGrid
              items={gridItems}
              tile={view.tileSize}
              body={bodyHeight(titleBelow, kind === 'trash')}
              scroller={scrollerEl}
              gridRef={gridRef}
              stickyRef={stickyRef}
              className={titleBelow ? 'title-below' : 'title-overlay'}
              keyOf={(s) => ('rep' in s ? s.rep.id : -s.itemId)}
              onLayout={setLayout}
              render={(s, i) => {
                const wrapTab = i === gridItems.length - 1 && stacks.length > 0;
                if (!('rep' in s)) {
                  const own = s.suggestedMapId != null ? (byId.get(s.suggestedMapId) ?? null) : null;
                  return (
                    <div onKeyDown={wrapTab ? (e) => wrapTabToFirst(e, stacks[0].rep.id, gridRef, scroller) : undefined}>
                      <MissingCard
                        item={s}
                        category={catByKey.get((s.category ?? '').trim().toLowerCase()) ?? null}
                        suggestedCategory={own ? (catByKey.get(categoryKey(own)) ?? null) : null}
                        suggested={own}
                        titleBelow={titleBelow}
                        answering={missing.answering.has(s.itemId)}
                        onAnswer={missing.answer}
                        onMenu={(item, x, y) => setMissingMenu({ item, x, y })}
                        onError={actions.setError}
                        t={t}
                      />
                    </div>
                  );
                }
                const place = placeOf(t, shown, s.rep, i);
                return (
                  <div
                    className={drag?.started && drag.place === i && drag.id !== s.rep.id ? 'drop-target' : undefined}
                    onKeyDown={wrapTab ? (e) => wrapTabToFirst(e, stacks[0].rep.id, gridRef, scroller) : undefined}
                    onMouseEnter={() => (cards.hoverId.current = s.rep.id)}
                    onMouseLeave={() => (cards.hoverId.current = null)}
                  >
                    <MapCard
                      stack={s}
                      category={catByKey.get(categoryKey(s.rep)) ?? null}
                      selected={sel.ids.includes(s.rep.id)}
                      selecting={selecting}
                      inQuick={quick ? inQuick.has(s.rep.id) : null}
                      place={place?.text ?? null}
                      placeTitle={place?.title ?? null}
                      dragOffset={drag?.started === true && drag.id === s.rep.id ? { x: drag.dx, y: drag.dy } : null}
                      {...cardHandlers}
                      t={t}
                      lang={i18n.language}
                      titleBelow={titleBelow}
                    />
                  </div>
                );
              }}
            />
          )}
        </div>
      </div>

      {missingMenu && (
        <ContextMenu
          x={missingMenu.x}
          y={missingMenu.y}
          title={missingMenu.item.name}
          entries={[{ kind: 'item', label: `? ${t('library.missing.askAgain')}`, onSelect: () => void missing.askAgain(missingMenu.item) }]}
          onClose={() => setMissingMenu(null)}
        />
      )}
      {menu && (
        <MapMenu
          menu={menu}
          playlists={playlists}
          categories={categories}
          shown={shown}
          hasQuick={!!quick}
          inQuick={inQuick}
          actions={actions}
          onOpenMap={openMap}
          onDialog={setDialog}
          onClose={() => setMenu(null)}
        />
      )}
      <TabDialogs
        dialog={dialog}
        onOpen={setDialog}
        onClose={closeDialog}
        maps={maps}
        byId={byId}
        categories={categories}
        playlists={playlists}
        actions={actions}
        reload={reload}
        onTrashed={selection.clear}
        onMerged={setMergeNote}
        onShowPlaylist={(id) => chooseView({ playlist: id })}
        onShowTag={(tag) => patch({ tags: [tag] })}
      />
      {ingame.asked && (
        <SelectionDialog asked={ingame.asked} busy={ingame.busy} error={ingame.error} onCancel={ingame.close} onConfirm={() => void ingame.confirm()} />
      )}
    </section>
  );
}

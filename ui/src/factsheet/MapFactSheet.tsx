// The fact sheet of one map: its pictures large with the strip to switch,
// sort and fit them; name, creator, summary and description; the facts,
// playlists, family and tags; the file details. It is where pasted images
// and the browser helper's info arrive. A trashed map's sheet only reads.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import { SenderInfosPanel } from '../collections/SenderInfosPanel';
import {
  addScreenshotBytes,
  addToPlaylist,
  deleteMapForGood,
  pugcInfoFromText,
  removeFromPlaylist,
  reorderScreenshots,
  restoreMap,
  revealMapFile,
  setFavorite,
  setQuickCollection,
  setScreenshotFit,
  type Category,
  type LocalMap,
  type Playlist,
  type InfoFileEntry,
} from '../api/commands';
import type { MapRecord } from '../api/dialogCommands';
import { assetUrl } from '../api/invoke';
import { CategoryIcon } from '../common/CategoryIcon';
import { displayTitle } from '../common/displayTitle';
import { formatTimestamp } from '../common/format';
import { Modal } from '../common/Modal';
import { RichText } from '../common/RichText';
import { isTypingTarget } from '../library/tab/keys';
import { errorText } from '../common/errorText';
import { ContextMenu, type MenuEntry } from '../library/tab/ContextMenu';
import { DeleteMapConfirm } from '../library/tab/dialogs';
import { groupPlaylists } from '../library/playlists/playlistLogic';
import { FillInfosDialog } from '../shell/slots';
import { FitImage } from './FitImage';
import { PictureStrip } from './PictureStrip';
import { SheetFacts } from './SheetFacts';
import { categoryOf, escapeStep, fillNotice, frontOrder, isReadOnly, reordered, sheetKey, topMargin, type FitMode } from './sheetLogic';
import { useSheetPictures } from './useSheetPictures';
import './factsheet.css';

/** The record as the library lists it, with the fields the sheet reads beside the card's. */
export type SheetMap = MapRecord & { downloadHost: string | null };

/** A field of the edit dialog that a double click on the sheet focuses. */
export type EditField =
  | 'displayName'
  | 'creator'
  | 'summary'
  | 'description'
  | 'notes'
  | 'version'
  | 'category'
  | 'rating'
  | 'sourceUrl'
  | 'tags';

export interface MapFactSheetProps {
  map: LocalMap;
  categories: Category[];
  playlists: Playlist[];
  allMaps: LocalMap[];
  onOpenMap?: (id: number) => void;
  onClose: () => void;
  onEdit: (field?: EditField) => void;
  onChanged: () => void;
  onOpenPlaylist: (id: number) => void;
  onTag: (tag: string) => void;
}

type FillState = null | { pasted?: InfoFileEntry };

export function MapFactSheet(props: MapFactSheetProps) {
  const { map: listed, categories, playlists, onClose, onEdit, onChanged } = props;
  const { t, i18n } = useTranslation();
  const map = listed as SheetMap;
  const readOnly = isReadOnly(map);
  const { shots, setShots, index, setIndex, versions, reload } = useSheetPictures(map.id);
  const [stageMode, setStageMode] = useState<FitMode>('fill');
  const [picMenu, setPicMenu] = useState<{ index: number; x: number; y: number } | null>(null);
  const [listsMenu, setListsMenu] = useState<{ x: number; y: number } | null>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [error, setError] = useState('');
  const [fill, setFill] = useState<FillState>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  // A press on the playlists button closes an open menu before its click, which then must not reopen it.
  const listsOpenAtPress = useRef(false);

  const groups = groupPlaylists(playlists);
  const quick = groups.quick;
  const inQuick = !!quick?.mapIds.includes(map.id);
  const category = categoryOf(categories, map.gameMode);
  const current = shots[index] ?? null;
  const paused = fill !== null || confirmDelete;

  useEffect(() => {
    setPicMenu(null);
    setListsMenu(null);
    setFullscreen(false);
    setError('');
    setFill(null);
  }, [map.id]);

  /** Runs a command, then tells the host; a failure shows its text. */
  const act = async (fn: () => Promise<unknown>) => {
    setError('');
    try {
      await fn();
      onChanged();
    } catch (e) {
      setError(errorText(e));
    }
  };
  const toggleFavorite = () => act(() => setFavorite(map.id, !map.favorite));
  const toggleQuick = () => act(() => setQuickCollection([map.id], !inQuick));

  const setFit = (i: number, fit: FitMode) => {
    const shot = shots[i];
    if (!shot || readOnly) return;
    setShots((list) => list.map((s) => (s.id === shot.id ? { ...s, fit } : s)));
    void act(() => setScreenshotFit(shot.id, fit));
  };

  const reorder = (ids: number[]) => {
    if (readOnly) return;
    const next = reordered(shots, ids, index);
    setShots(next.shots);
    setIndex(next.index);
    setError('');
    reorderScreenshots(map.id, ids).then(onChanged, (e) => {
      setError(errorText(e));
      const currentId = next.shots[next.index]?.id;
      void reload((list) => list.findIndex((s) => s.id === currentId));
    });
  };

  const addPasted = async (files: File[]) => {
    let last: number | null = null;
    for (const f of files) {
      try {
        last = await addScreenshotBytes(map.id, new Uint8Array(await f.arrayBuffer()), 'external');
      } catch (e) {
        setError(errorText(e));
        break;
      }
    }
    await reload((list) => {
      const at = last === null ? -1 : list.findIndex((s) => s.id === last);
      return at >= 0 ? at : list.length - 1;
    });
    onChanged();
  };

  // The dialog comes over the sheet: a menu or the full-screen view left open
  // would lie above it or take its Escape.
  const openFill = (pasted?: InfoFileEntry) => {
    setPicMenu(null);
    setListsMenu(null);
    setFullscreen(false);
    setFill(pasted ? { pasted } : {});
  };

  const pasteInfo = async (text: string) => {
    try {
      const info = await pugcInfoFromText(text);
      if (info) openFill(info);
      else setError(t('fillInfos.pasteNoInfo'));
    } catch (e) {
      setError(errorText(e));
    }
  };

  // The window's listeners live with the sheet; they read the current state through a ref.
  const live = useRef({ readOnly, paused, shots, map, quick, addPasted, pasteInfo, toggleFavorite, toggleQuick, onEdit });
  live.current = { readOnly, paused, shots, map, quick, addPasted, pasteInfo, toggleFavorite, toggleQuick, onEdit };
  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      const s = live.current;
      if (s.readOnly || s.paused || !e.clipboardData) return;
      const files = [...e.clipboardData.items]
        .filter((it) => it.kind === 'file' && it.type.startsWith('image/'))
        .map((it) => it.getAsFile())
        .filter((f): f is File => f !== null);
      if (files.length === 0) {
        const text = e.clipboardData.getData('text/plain');
        if (!text.includes('pugcInfo')) return;
        e.preventDefault();
        setError('');
        void s.pasteInfo(text);
        return;
      }
      e.preventDefault();
      setError('');
      void s.addPasted(files);
    };
    const onKey = (e: KeyboardEvent) => {
      const s = live.current;
      if (s.paused) return;
      const action = sheetKey(e, {
        readOnly: s.readOnly,
        typing: isTypingTarget(document.activeElement),
        pictures: s.shots.length,
        hasQuick: !!s.quick,
      });
      if (!action) return;
      e.preventDefault();
      if (action === 'next') setIndex((i) => (i + 1) % s.shots.length);
      else if (action === 'prev') setIndex((i) => (i - 1 + s.shots.length) % s.shots.length);
      else if (action === 'edit') s.onEdit();
      else if (action === 'favorite') void s.toggleFavorite();
      else void s.toggleQuick();
    };
    window.addEventListener('paste', onPaste);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('paste', onPaste);
      window.removeEventListener('keydown', onKey);
    };
  }, [setIndex]);

  // Escape (through the sheet's close) and a click on the backdrop: the menus first, then full screen.
  const closeStep = () => {
    if (paused) return;
    const step = escapeStep({ menuOpen: picMenu !== null || listsMenu !== null, fullscreen });
    if (step === 'menus') {
      setPicMenu(null);
      setListsMenu(null);
    } else if (step === 'fullscreen') setFullscreen(false);
    else onClose();
  };

  // Placement: a third of the way down the free space, growing downwards.
  const firstHeight = useRef<number | null>(null);
  useLayoutEffect(() => {
    const sheet = root.current?.parentElement;
    const box = sheet?.parentElement;
    if (!sheet || !box) return;
    const place = () => {
      const style = getComputedStyle(box);
      const inner = box.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
      const h = sheet.offsetHeight;
      if (firstHeight.current === null) firstHeight.current = h;
      sheet.style.marginTop = `${topMargin(inner, firstHeight.current, h)}px`;
    };
    place();
    const ro = new ResizeObserver(place);
    ro.observe(sheet);
    window.addEventListener('resize', place);
    return () => {
      ro.disconnect();
      window.removeEventListener('resize', place);
    };
  }, []);

  const title = displayTitle(map.displayName, map.filename);
  const fullName = (map.displayName && map.displayName.trim() !== '' ? map.displayName : map.filename).trim();
  const dbl = (field: EditField) => (readOnly ? undefined : () => onEdit(field));
  const notice = readOnly ? null : fillNotice(map);
  const description = (map.description ?? '').trim();
  const notes = (map.notes ?? '').trim();

  const picMenuEntries = (i: number): MenuEntry[] => {
    const shot = shots[i];
    const ticked = shot?.fit ?? (i === index ? stageMode : null);
    const entries: MenuEntry[] = [
      {
        kind: 'item',
        label: `★ ${t('map.toFront')}`,
        disabled: readOnly || i === 0,
        onSelect: () => {
          const ids = frontOrder(shots.map((s) => s.id), i);
          if (ids) reorder(ids);
        },
      },
      {
        kind: 'item',
        label: `⛶ ${t('map.fullscreenImage')}`,
        onSelect: () => {
          setIndex(i);
          setFullscreen(true);
        },
      },
    ];
    if (!readOnly) {
      entries.push(
        { kind: 'sep' },
        { kind: 'item', label: t('map.fit.fill'), title: t('map.fit.fillTitle'), checked: ticked === 'fill', onSelect: () => setFit(i, 'fill') },
        { kind: 'item', label: t('map.fit.whole'), title: t('map.fit.wholeTitle'), checked: ticked === 'whole', onSelect: () => setFit(i, 'whole') },
      );
    }
    return entries;
  };

  const listEntries: MenuEntry[] = groups.own.length
    ? groups.own.map((p) => {
        const has = p.mapIds.includes(map.id);
        return {
          kind: 'item',
          label: p.name,
          checked: has,
          disabled: p.collectionId != null,
          title: p.collectionId != null ? t('menu.followsCollection') : undefined,
          onSelect: () => void act(() => (has ? removeFromPlaylist(p.id, [map.id]) : addToPlaylist(p.id, [map.id]))),
        };
      })
    : [{ kind: 'item', label: t('map.noPlaylists'), disabled: true, onSelect: () => undefined }];

  const runDelete = async () => {
    setDeleteBusy(true);
    setError('');
    try {
      const out = await deleteMapForGood(map.id);
      onChanged();
      const problems = out?.problems ?? [];
      setConfirmDelete(false);
      // Files that stayed behind are said here rather than lost with the sheet.
      if (problems.length > 0) setError(t('library.trash.notDeleted', { list: problems.join(' · ') }));
      else onClose();
    } catch (e) {
      setConfirmDelete(false);
      setError(errorText(e));
    } finally {
      setDeleteBusy(false);
    }
  };

  const headButtons = (
    <div className="sheet-head">
      {!readOnly && (
        <>
          <button
            type="button"
            className={`btn btn-small pin${map.favorite ? ' is-on' : ''}`}
            aria-pressed={map.favorite}
            aria-label={map.favorite ? t('map.favoriteRemove') : t('map.favoriteAdd')}
            title={t('map.withKey', { label: map.favorite ? t('map.favoriteRemove') : t('map.favoriteAdd'), key: 'F' })}
            onClick={() => void toggleFavorite()}
          >
            ★
          </button>
          {quick && (
            <button
              type="button"
              className={`btn btn-small quick${inQuick ? ' is-on' : ''}`}
              aria-pressed={inQuick}
              aria-label={inQuick ? t('quick.remove') : t('quick.add')}
              title={inQuick ? t('quick.dotRemove') : t('quick.dotAdd')}
              onClick={() => void toggleQuick()}
            >
              ⚡
            </button>
          )}
          <button
            type="button"
            className="btn btn-small"
            aria-haspopup="menu"
            aria-expanded={listsMenu !== null}
            title={t('map.playlistsTitle')}
            onPointerDown={() => (listsOpenAtPress.current = listsMenu !== null)}
            onClick={(e) => {
              const r = e.currentTarget.getBoundingClientRect();
              const closedByPress = listsOpenAtPress.current;
              listsOpenAtPress.current = false;
              if (closedByPress) return;
              setListsMenu({ x: r.left, y: r.bottom + 4 });
            }}
          >
            {t('map.playlists')} ▾
          </button>
        </>
      )}
      <button type="button" className="btn btn-small" onClick={() => void revealMapFile(map.id).catch((e) => setError(errorText(e)))}>
        {t('map.showInFolder')}
      </button>
      {!readOnly && (
        <button type="button" className="btn btn-small btn-primary" title={t('map.withKey', { label: t('map.edit'), key: 'E' })} onClick={() => onEdit()}>
          {t('map.edit')}
        </button>
      )}
      <button type="button" className="btn btn-small sheet-close" aria-label={t('common.close')} title={t('common.closeEsc')} onClick={onClose}>
        ✕
      </button>
    </div>
  );

  return (
    <Modal label={`${t('map.facts.label')}: ${title}`} onClose={closeStep} className="fact-sheet">
      <div
        ref={root}
        className={`sheet-body${readOnly ? ' is-read-only' : ''}`}
        style={category ? ({ '--cat-color': category.color } as React.CSSProperties) : undefined}
      >
        {readOnly && (
          <div className="sheet-trash-band" role="status">
            <span>{map.trashedAt ? t('library.trash.since', { date: formatTimestamp(map.trashedAt, i18n.language) }) : t('map.place.trashed')}</span>
            <button type="button" className="btn btn-small" onClick={() => void act(() => restoreMap(map.id))}>
              {t('library.trash.restore')}
            </button>
            <button type="button" className="btn btn-small btn-danger" onClick={() => setConfirmDelete(true)}>
              {t('library.trash.delete')}
            </button>
          </div>
        )}
        <div className="sheet-top">
          <div className="sheet-media">
            <div className="sheet-stage">
              {current ? (
                <button type="button" className="stage-button" aria-label={t('map.fullscreenImage')} onClick={() => setFullscreen(true)}>
                  <FitImage key={current.id} src={assetUrl(current.path)} alt={title} fit={current.fit} onMode={setStageMode} />
                </button>
              ) : (
                <div className="fit-image">
                  <div className="map-placeholder" data-key={category?.builtinKey ?? 'none'} />
                </div>
              )}
              <span className="sheet-cat-chip">
                {category && <CategoryIcon icon={category.icon} size={14} />}
                {category ? category.name : t('library.noCategory')}
              </span>
              {current && !readOnly && (
                <div className="fit-switch" role="group" aria-label={t('map.fit.label')}>
                  {(['fill', 'whole'] as const).map((f) => (
                    <button
                      key={f}
                      type="button"
                      aria-pressed={stageMode === f}
                      title={t(f === 'fill' ? 'map.fit.fillTitle' : 'map.fit.wholeTitle')}
                      onClick={() => setFit(index, f)}
                    >
                      {t(f === 'fill' ? 'map.fit.fill' : 'map.fit.whole')}
                    </button>
                  ))}
                </div>
              )}
            </div>
            {shots.length === 0 && !readOnly && <p className="sheet-paste-hint dim">{t('map.pasteHint')}</p>}
            {shots.length >= 2 && (
              <PictureStrip
                shots={shots}
                index={index}
                sortable={!readOnly}
                onSelect={setIndex}
                onReorder={reorder}
                onMenu={(i, x, y) => setPicMenu({ index: i, x, y })}
              />
            )}
          </div>
          <div className="sheet-text">
            {headButtons}
            <h2 className="sheet-title" title={fullName} onDoubleClick={dbl('displayName')}>
              {title}
            </h2>
            <p className="sheet-creator" onDoubleClick={dbl('creator')}>
              {map.creator ? (
                <>
                  by <b>{map.creator}</b>
                </>
              ) : (
                <i className="dim">{t('map.noCreator')}</i>
              )}
            </p>
            <div className="sheet-scroll">
              {notice && (
                <div className="sheet-fill-notice">
                  <strong>{t(`map.fill.${notice}`)}</strong>
                  <button type="button" className="btn btn-small" onClick={() => openFill()}>
                    {t('map.fill.button')}
                  </button>
                  <p className="dim">
                    <Trans i18nKey="map.fill.tip" components={{ kbd: <kbd /> }} />
                  </p>
                </div>
              )}
              {map.summary && (
                <p className="sheet-summary" onDoubleClick={dbl('summary')}>
                  {map.summary}
                </p>
              )}
              {map.status !== 'trashed' && <SenderInfosPanel mapId={map.id} refreshKey={listed} onChanged={onChanged} />}
              {description !== '' && (
                <div onDoubleClick={dbl('description')}>
                  <RichText text={map.description ?? ''} className="map-view-description" />
                </div>
              )}
              {notes !== '' && (
                <div className="sheet-notes" onDoubleClick={dbl('notes')}>
                  <h4>{t('map.notes')}</h4>
                  <p>{map.notes}</p>
                </div>
              )}
              {description === '' && notes === '' && !notice && (
                <p className="dim">{readOnly ? t('map.noDescriptionReadOnly') : t('map.noDescription')}</p>
              )}
            </div>
          </div>
        </div>
        <SheetFacts
          map={map}
          category={category}
          playlists={playlists}
          allMaps={props.allMaps}
          versions={versions}
          readOnly={readOnly}
          detailsOpen={detailsOpen}
          onDetails={setDetailsOpen}
          error={error}
          onEdit={dbl}
          onFill={() => openFill()}
          onOpenMap={props.onOpenMap}
          onOpenPlaylist={props.onOpenPlaylist}
          onTag={props.onTag}
          onChanged={onChanged}
          onError={setError}
        />
      </div>
      {fullscreen && current && (
        <div className="sheet-fullscreen" role="dialog" aria-label={t('map.fullscreen')} onClick={() => setFullscreen(false)}>
          <img src={assetUrl(current.path)} alt={title} draggable={false} />
        </div>
      )}
      {picMenu && (
        <ContextMenu
          x={picMenu.x}
          y={picMenu.y}
          title={t('map.image', { number: picMenu.index + 1 })}
          entries={picMenuEntries(picMenu.index)}
          onClose={() => setPicMenu(null)}
        />
      )}
      {listsMenu && (
        <ContextMenu
          x={listsMenu.x}
          y={listsMenu.y}
          title={t('map.playlists')}
          entries={listEntries}
          onClose={() => setListsMenu(null)}
        />
      )}
      {fill && <FillInfosDialog only={map.id} pasted={fill.pasted} onClose={() => setFill(null)} onChanged={onChanged} />}
      {confirmDelete && (
        <DeleteMapConfirm map={map} busy={deleteBusy} onCancel={() => setConfirmDelete(false)} onConfirm={() => void runDelete()} />
      )}
    </Modal>
  );
}

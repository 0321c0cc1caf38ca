// The strip of a map's pictures in its edit dialog: adding by the file
// dialog, by dropping files on the window and by pasting a copied image;
// choosing the title picture, switching the origin, removing with a second
// click, and the Steam picker. Every change is one action at a time, after
// which the list is loaded again and the host learns the title picture.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import {
  addScreenshotBytes,
  addScreenshotFile,
  deleteScreenshot,
  listScreenshots,
  setPrimaryScreenshot,
  setScreenshotOrigin,
  type Screenshot,
} from '../api/commands';
import { assetUrl } from '../api/invoke';
import { openDialog, readClipboardImage } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { useWindowDrops } from '../inbox/useWindowDrops';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import { errorText } from '../common/errorText';
import { addInTurn, byId, fileNameOf, IMAGE_EXTENSIONS, imagePaths, pastedImages, primaryPath, removeStep } from './imagesLogic';
import { SteamPicker } from './SteamPicker';
import { useStripEdges } from './useStripEdges';
import './pictures.css';

export interface ImagesManagerProps {
  mapId: number;
  /** After every action: the title picture's path, or null when the map has none. */
  onTitleChanged: (path: string | null) => void;
  /** While false, dropped files are ignored (default true). */
  active?: boolean;
  /** Where the two add buttons go instead of the strip's own row. */
  buttonsTarget?: HTMLElement | null;
}

/** The first click of a (double) click; a double click's later clicks are ignored. */
const firstClick = (e: MouseEvent) => e.detail <= 1;

export function ImagesManager({ mapId, onTitleChanged, active = true, buttonsTarget }: ImagesManagerProps) {
  const { t } = useTranslation();
  const [list, setList] = useState<Screenshot[]>([]);
  const [error, setError] = useState('');
  const { busy, run } = useBusyAction(setError);
  const [marked, setMarked] = useState<number | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  // The strip scrolls sideways in a narrow column: its edges say how many pictures lie out of view.
  const [listEl, setListEl] = useState<HTMLUListElement | null>(null);
  const edges = useStripEdges(listEl, list.length);
  const mapRef = useRef(mapId);
  mapRef.current = mapId;
  const listRef = useRef(list);
  listRef.current = list;
  const titleRef = useRef(onTitleChanged);
  titleRef.current = onTitleChanged;

  useEffect(() => {
    let current = true;
    listScreenshots(mapId).then(
      (fresh) => current && setList(fresh ?? []),
      (e) => current && setError(errorText(e)),
    );
    return () => {
      current = false;
    };
  }, [mapId]);

  /** One action at a time: its failure shows; the list is loaded again in every case. */
  const act = useCallback(
    (action: () => Promise<unknown>) =>
      run(
        async () => {
          try {
            await action();
          } catch (e) {
            setError(errorText(e));
          }
          let shown = listRef.current;
          try {
            shown = (await listScreenshots(mapRef.current)) ?? [];
            setList(shown);
          } catch (e) {
            setError(errorText(e));
          }
          titleRef.current(primaryPath(shown));
        },
        () => setMarked(null),
      ),
    [run],
  );

  const addFiles = useCallback(
    (paths: string[]) =>
      act(() => addInTurn(paths, (p) => addScreenshotFile(mapRef.current, p, 'external'), fileNameOf, t)),
    [act, t],
  );

  const choose = async () => {
    let picked: string | string[] | null;
    try {
      picked = await openDialog({
        multiple: true,
        directory: false,
        filters: [{ name: t('map.images'), extensions: [...IMAGE_EXTENSIONS] }],
      });
    } catch (e) {
      setError(errorText(e));
      return;
    }
    const paths = picked === null ? [] : Array.isArray(picked) ? picked : [picked];
    if (paths.length > 0) await addFiles(paths);
  };

  const dragged = useWindowDrops(active && !pickerOpen, (paths) => {
    const images = imagePaths(paths);
    if (images.length === 0) setError(t('images.onlyImages'));
    else void addFiles(images);
  });

  useEffect(() => {
    if (pickerOpen) return;
    const addPasted = (files: Blob[]) =>
      act(() =>
        addInTurn(
          files,
          async (f) => addScreenshotBytes(mapRef.current, await f.arrayBuffer(), 'external'),
          (f) => (f instanceof File && f.name) || t('images.image'),
          t,
        ),
      );
    const onPaste = (e: ClipboardEvent) => {
      const files = pastedImages(e.target, e.clipboardData);
      if (files === null) return;
      if (files.length > 0) {
        e.preventDefault();
        void addPasted(files);
        return;
      }
      // The window's web view offers a pasted image as no file: the window reads it.
      readClipboardImage().then(
        (png) => png && png.byteLength > 0 && void addPasted([new Blob([png], { type: 'image/png' })]),
        (err) => setError(errorText(err)),
      );
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, [pickerOpen, act, t]);

  const onRemove = (e: MouseEvent, id: number) => {
    const step = removeStep(e.detail, marked, id);
    if (step === 'mark') setMarked(id);
    else if (step === 'remove') void act(() => deleteScreenshot(id));
  };

  const buttons = (
    <div className="screenshot-add-buttons">
      <button type="button" className="btn btn-small" disabled={busy} onClick={() => void choose()}>
        {t('images.choose')}
      </button>
      <button
        type="button"
        className="btn btn-small"
        disabled={busy}
        title={t('images.steamTitle')}
        onClick={() => setPickerOpen(true)}
      >
        {t('images.fromSteam')}
      </button>
    </div>
  );

  return (
    <section className={`screenshot-strip${dragged ? ' is-drop-target' : ''}`} aria-label={t('map.images')}>
      {dragged && <p className="screenshot-drop-hint">{t('images.dropHint')}</p>}
      {error && <ErrorNotice message={error} />}
      {list.length > 0 && (
        <div className="screenshot-scroller">
          <ul className="screenshot-list" ref={setListEl}>
            {byId(list).map((s) => {
              const own = s.origin === 'own';
              const isMarked = marked === s.id;
              return (
                <li key={s.id} className={`screenshot${s.isPrimary ? ' is-primary' : ''}`}>
                  <img src={assetUrl(s.path)} alt="" loading="lazy" />
                  <div className="screenshot-buttons">
                    <button
                      type="button"
                      className="screenshot-button"
                      aria-label={t('images.title')}
                      title={s.isPrimary ? t('images.title') : t('images.useAsTitle')}
                      disabled={busy || s.isPrimary}
                      onClick={(e) => firstClick(e) && void act(() => setPrimaryScreenshot(s.id))}
                    >
                      {s.isPrimary ? '★' : '☆'}
                    </button>
                    <button
                      type="button"
                      className={`screenshot-button screenshot-origin${own ? ' is-own' : ''}`}
                      title={t('images.originTitle')}
                      disabled={busy}
                      onClick={(e) =>
                        firstClick(e) && void act(() => setScreenshotOrigin(s.id, own ? 'external' : 'own'))
                      }
                    >
                      {own ? t('images.own') : t('images.external')}
                    </button>
                    <button
                      type="button"
                      className={`screenshot-button screenshot-remove${isMarked ? ' is-marked' : ''}`}
                      aria-label={isMarked ? t('images.removeAsk') : t('images.remove')}
                      disabled={busy}
                      onClick={(e) => onRemove(e, s.id)}
                    >
                      {isMarked ? t('images.removeShort') : '✕'}
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
          <StripEdge side="before" count={edges.before} list={listEl} label={t('images.earlier', { count: edges.before })} />
          <StripEdge side="after" count={edges.after} list={listEl} label={t('images.more', { count: edges.after })} />
        </div>
      )}
      <div className="screenshot-add">
        {buttonsTarget ? createPortal(buttons, buttonsTarget) : buttons}
        <p className="dim screenshot-hint">{t('images.addHint')}</p>
      </div>
      {pickerOpen && (
        <SteamPicker mapId={mapId} onClose={() => setPickerOpen(false)} onAdded={() => void act(async () => undefined)} />
      )}
    </section>
  );
}

/** Beside the strip's edge while pictures lie beyond it: how many, and a way to them (the keyboard's focus scrolls by itself). */
function StripEdge({ side, count, list, label }: { side: 'before' | 'after'; count: number; list: HTMLElement | null; label: string }) {
  if (count === 0) return null;
  return (
    <button
      type="button"
      tabIndex={-1}
      className={`screenshot-more is-${side}`}
      title={label}
      aria-label={label}
      onClick={() => list?.scrollBy({ left: side === 'after' ? list.clientWidth : -list.clientWidth, behavior: 'smooth' })}
    >
      {side === 'after' ? `+${count} ›` : `‹ ${count}`}
    </button>
  );
}

// The fill-infos dialog's state and its talks with the core: the load, the
// page opened and the waiting for a new info file, a pasted info, and the
// take-over. Every change of map or phase moves a step counter on; an answer
// that was asked for at an earlier step (a slow poll, a paste that arrives
// after "Skip") is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteInboxInfo,
  downloadGallery,
  galleryAvailable,
  getFillInfosNotFound,
  listCategories,
  listInboxInfos,
  listScreenshots,
  pugcInfoFromText,
  setFillInfosNotFound,
  type Category,
  type InfoFileEntry,
} from '../api/commands';
import { applyRenameMap, previewRenameMap, updateMapMetadata } from '../api/dialogCommands';
import { openUrl } from '../api/shell';
import { errorText } from '../common/errorText';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import type { LibraryStore } from '../library/store/libraryStore';
import { useLibraryStore } from '../library/store/useLibrary';
import {
  buildQueue,
  firstUnseen,
  lacksSomething,
  mapPage,
  metadataUpdate,
  missingOf,
  reviewRows,
  type FillMap,
  type Phase,
  type ReviewRow,
  type RowKey,
} from './fillInfosLogic';

export const DEFAULT_POLL_MS = 1_500;

export interface FillInfosOptions {
  onClose: () => void;
  onChanged: () => void;
  pollMs?: number;
  only?: number;
  /** An info as `pugc_info_from_text` answers it, with the path of an equal info file when there is one. */
  pasted?: InfoFileEntry;
}

interface Loaded {
  queue: FillMap[];
  categories: Category[];
  gallery: boolean;
  /** The queue was empty when it was loaded: every map has its infos. */
  startedEmpty: boolean;
}

export function useFillInfos({ onClose, onChanged, pollMs = DEFAULT_POLL_MS, only, pasted }: FillInfosOptions) {
  const { t, i18n } = useTranslation();
  const library = useLibraryStore();
  const [data, setData] = useState<Loaded | null>(null);
  const [notFound, setNotFound] = useState<number[]>([]);
  const [index, setIndex] = useState(0);
  const [phase, setPhase] = useState<Phase>('map');
  const [info, setInfo] = useState<InfoFileEntry | null>(null);
  const [rows, setRows] = useState<ReviewRow[]>([]);
  const [ticked, setTicked] = useState<ReadonlySet<RowKey>>(new Set());
  const [galleryOn, setGalleryOn] = useState(false);
  const [pictures, setPictures] = useState(0);
  const [filled, setFilled] = useState(0);
  const [error, setError] = useState('');
  const { busy, busyRef, run } = useBusyAction(setError);
  const [hint, setHint] = useState('');
  const [helperOpen, setHelperOpen] = useState(false);

  const alive = useRef(true);
  const step = useRef(0);
  // The info files that lay in the inbox before a page was opened, and those
  // used or turned down since: none of them is taken for a map again.
  const seen = useRef(new Set<string>());
  // Whether the inbox was listed into `seen` since the current map was shown.
  const listedForMap = useRef(false);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const map = data?.queue[index] ?? null;
  const single = only !== undefined;

  const moveTo = (next: Phase, nextIndex?: number) => {
    step.current++;
    if (next === 'map') listedForMap.current = false;
    setPhase(next);
    if (nextIndex !== undefined) setIndex(nextIndex);
  };
  const current = (mine: number) => alive.current && step.current === mine;

  const beginReview = (m: FillMap, entry: InfoFileEntry, categories: Category[], gallery: boolean) => {
    const built = reviewRows(m, entry, categories);
    const withGallery = gallery && entry.images.length > 0;
    setInfo(entry);
    setRows(built);
    setTicked(new Set(built.filter((r) => r.on).map((r) => r.key)));
    setGalleryOn(withGallery);
    setPictures(0);
    setError('');
    moveTo('review');
    if (withGallery) {
      const mine = step.current;
      listScreenshots(m.id).then(
        (list) => current(mine) && setPictures(list.length),
        () => undefined,
      );
    }
  };

  /** The opening's load starts from the pasted info; a reload after bringing maps back does not. */
  const load = useCallback(async (withPasted: boolean) => {
    const [maps, categories, marked, gallery] = await Promise.all([
      libraryMaps(library),
      listCategories(),
      getFillInfosNotFound(),
      galleryAvailable().catch(() => false),
    ]);
    if (!alive.current) return;
    const queue = buildQueue(maps, marked, i18n.language, only);
    setData({ queue, categories, gallery, startedEmpty: queue.length === 0 });
    setNotFound(marked);
    setInfo(null);
    setRows([]);
    moveTo('map', 0);
    if (withPasted && pasted && queue.length > 0) beginReview(queue[0], pasted, categories, gallery);
    // Loaded once per opening and again after bringing maps back; the props are the opening's.
  }, []);

  useEffect(() => {
    load(true).catch((e) => alive.current && setError(errorText(e)));
  }, [load]);

  const rememberListed = async () => {
    try {
      for (const i of await listInboxInfos()) seen.current.add(i.path);
    } catch {
      // A failed listing counts as an empty one.
    }
    listedForMap.current = true;
  };

  // Waiting: the first info file not seen before becomes the map's info.
  useEffect(() => {
    if (phase !== 'waiting' || !map || !data) return;
    const mine = step.current;
    const timer = window.setInterval(() => {
      // The phase may have moved on before React ran this effect's clean-up.
      if (!current(mine)) return;
      listInboxInfos().then(
        (list) => {
          if (!current(mine)) return;
          const next = firstUnseen(list, seen.current);
          if (next) beginReview(map, next, data.categories, data.gallery);
        },
        () => undefined,
      );
    }, pollMs);
    return () => window.clearInterval(timer);
    // beginReview and current read only refs and the values named here.
  }, [phase, map, data, pollMs]);

  // A paste of bookmarklet text while a map is shown starts its review.
  useEffect(() => {
    if (!map || !data || busy || (phase !== 'map' && phase !== 'waiting')) return;
    const onPaste = (e: ClipboardEvent) => {
      const text = e.clipboardData?.getData('text/plain') ?? '';
      if (!text.includes('pugcInfo')) return;
      e.preventDefault();
      const mine = step.current;
      pugcInfoFromText(text).then(
        (r) => {
          if (!current(mine)) return;
          if (r === null) setError(t('fillInfos.pasteNoInfo'));
          else beginReview(map, r, data.categories, data.gallery);
        },
        (err) => current(mine) && setError(errorText(err)),
      );
    };
    document.addEventListener('paste', onPaste);
    return () => document.removeEventListener('paste', onPaste);
  }, [map, data, busy, phase, t]);

  /** Search or open: note the info files already there, open the page, wait. */
  const openMapPage = async () => {
    if (!map || busyRef.current) return;
    const mine = step.current;
    setError('');
    if (phase !== 'waiting') await rememberListed();
    if (!current(mine)) return;
    const page = mapPage(map, t);
    if (page) {
      try {
        await openUrl(page.url);
      } catch (e) {
        if (current(mine)) setError(errorText(e));
        return;
      }
    }
    if (current(mine) && phase !== 'waiting') moveTo('waiting');
  };

  const goOn = () => {
    setInfo(null);
    setRows([]);
    setTicked(new Set());
    setError('');
    if (single) {
      onClose();
      return;
    }
    const total = data?.queue.length ?? 0;
    if (index + 1 < total) moveTo('map', index + 1);
    else moveTo('done');
  };

  const markNotFound = async (id: number) => {
    await setFillInfosNotFound(id, true);
    setNotFound((ids) => (ids.includes(id) ? ids : [...ids, id]));
  };

  const apply = () =>
    run(async () => {
      if (!map || !info) return;
      const anyRow = ticked.size > 0;
      const update = metadataUpdate(map, rows, ticked);
      let wrote = false;
      try {
        if (anyRow) {
          // The map edit's own rules decide the file name: rename only when
          // the update changed the proposal and nothing stands in the way.
          const installed = map.status === 'installed';
          const before = installed ? (await previewRenameMap(map.id)).proposedFilename : null;
          await updateMapMetadata(map.id, update);
          wrote = true;
          if (installed) {
            const after = await previewRenameMap(map.id);
            if (after.changes && !after.conflict && after.proposedFilename !== before) await applyRenameMap(map.id);
          }
        }
        setHint('');
        if (galleryOn) {
          const got = await downloadGallery(map.id, info.images);
          if (got.failed > 0) setHint(t('fillInfos.galleryFailed', { count: got.failed }));
        }
      } catch (e) {
        if (wrote) onChanged();
        throw e;
      }
      if (info.path !== '') {
        await deleteInboxInfo(info.path).catch(() => undefined);
        seen.current.add(info.path);
      }
      if (lacksSomething(missingOf(update))) await markNotFound(map.id);
      if (anyRow || galleryOn) setFilled((n) => n + 1);
      onChanged();
      if (alive.current) goOn();
    });

  /** "Not this map": the info is turned down and the dialog waits for another. */
  const wrongPage = async () => {
    if (!info || busyRef.current) return;
    if (info.path !== '') seen.current.add(info.path);
    // Coming from a paste, the inbox was never listed for this map: without
    // that, any old info file lying there would be taken next.
    if (!listedForMap.current) await rememberListed();
    if (!alive.current) return;
    setInfo(null);
    setRows([]);
    setTicked(new Set());
    setError('');
    moveTo('waiting');
  };

  const notThere = () =>
    run(async () => {
      if (!map) return;
      await markNotFound(map.id);
      goOn();
    });

  const skip = () => {
    if (!busyRef.current) goOn();
  };

  const bringBack = () =>
    run(async () => {
      for (const id of notFound) await setFillInfosNotFound(id, false);
      await load(false);
    });

  const toggle = (key: RowKey) =>
    setTicked((s) => {
      const next = new Set(s);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const close = () => {
    if (!busyRef.current) onClose();
  };

  return {
    loaded: data !== null,
    queue: data?.queue ?? [],
    startedEmpty: data?.startedEmpty ?? false,
    categories: data?.categories ?? [],
    single,
    index,
    phase: data !== null && data.queue.length === 0 ? ('done' as Phase) : phase,
    map,
    notFound,
    info,
    rows,
    ticked,
    galleryRow: data?.gallery === true && (info?.images.length ?? 0) > 0,
    galleryOn,
    pictures,
    filled,
    busy,
    error,
    hint,
    helperOpen,
    setHelperOpen,
    setGalleryOn,
    toggle,
    openMapPage,
    apply,
    wrongPage,
    notThere,
    skip,
    bringBack,
    close,
  };
}

/** The library as the store holds it after the loads asked for so far; its failure when it has none. */
async function libraryMaps(library: LibraryStore) {
  await library.ensureLoaded();
  await library.settled();
  const { maps, error } = library.getSnapshot();
  if (!maps) throw new Error(error);
  return maps;
}

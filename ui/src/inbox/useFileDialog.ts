// The inbox file dialog's state and its talks with the core: the first parse,
// the lists it offers, infos applied and pasted, the proposal refreshed after
// a pause in typing, and the one confirmation. Answers that belong to an
// older change of the fields, or that arrive after closing, are dropped.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import {
  downloadGallery,
  galleryAvailable,
  listCategories,
  listPlaylists,
  parseInboxFilename,
  processInboxFile,
  pugcInfoFromText,
  type Category,
  type InboxFile,
  type InboxNameProposal,
  type InfoFileEntry,
  type Playlist,
  type PugcInfo,
} from '../api/commands';
import {
  CLIPBOARD_PATH,
  OLD_VERSION_KEY,
  defaultPlaylist,
  proposalFields,
  takeOverRequest,
  versionStart,
  withCollection,
  withInfo,
  withoutInfo,
  parsedFields,
  type Assignment,
  type MapFields,
  type OldVersionAction,
} from './fileDialogLogic';
import { errorText } from '../common/errorText';
import { displayName } from '../library/playlists/playlistLogic';

export const PROPOSAL_PAUSE_MS = 200;

/** An info the dialog can choose: a listed info file or a pasted one. */
export type DialogInfo = PugcInfo & { path: string; filename: string | null; pasted: boolean };

const readStored = () => {
  try {
    return window.localStorage.getItem(OLD_VERSION_KEY);
  } catch {
    return null;
  }
};

const emptyFields: MapFields = {
  name: '', creator: '', version: '', category: '__auto__', sourceUrl: '', summary: '', description: '',
  tags: [], targetName: '', targetEdited: false, prefill: null,
};

/** A playlist the take-over was to add the map to and that is gone since: the map is in, the playlist step was passed over. */
async function playlistGoneNote(t: TFunction, sent: Playlist | null, file: InboxFile): Promise<string | undefined> {
  if (!sent) return undefined;
  const lists = await listPlaylists().catch(() => null);
  if (!Array.isArray(lists) || lists.some((p) => p.id === sent.id)) return undefined;
  return t('inbox.playlistGone', { file: file.filename, playlist: displayName(t, sent) });
}

/** `onDone` gets a note for the tab when the take-over could not do all it was asked. */
export function useFileDialog(file: InboxFile, listed: InfoFileEntry[], onDone: (note?: string) => void) {
  const { t } = useTranslation();
  const start = useMemo(() => versionStart(file, readStored()), [file]);
  const [parse, setParse] = useState<InboxNameProposal | null>(null);
  const [fields, setFields] = useState<MapFields>(emptyFields);
  const [categories, setCategories] = useState<Category[]>([]);
  const [catsLoaded, setCatsLoaded] = useState(false);
  const [playlist, setPlaylist] = useState<Playlist | null>(null);
  const [addToPlaylist, setAddToPlaylist] = useState(true);
  const [proposal, setProposal] = useState<string | null>(null);
  const [processing, setProcessing] = useState(false);
  const [error, setError] = useState('');
  const [selected, setSelected] = useState<string>(file.collection ? '' : (file.info?.path ?? ''));
  const [pasted, setPasted] = useState<{ info: DialogInfo; text: string } | null>(null);
  const [gallery, setGallery] = useState(false);
  const [galleryOn, setGalleryOn] = useState(true);
  const [assignment, setAssignment] = useState<Assignment>(start.assignment);
  const [mapId, setMapId] = useState<number | null>(start.mapId);
  const [versionLabel, setVersionLabel] = useState(start.label);
  const [oldVersion, setOldVersion] = useState<OldVersionAction>(start.oldVersion);
  const [rememberOn, setRememberOn] = useState(false);
  const [choicesShown, setChoicesShown] = useState(start.remembered === null);

  const alive = useRef(true);
  const busy = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Opening: the lists, the first parse, whether the gallery can be offered.
  useEffect(() => {
    const keep = <T,>(apply: (v: T) => void) => (v: T) => alive.current && apply(v);
    listCategories().then(
      keep((v) => {
        setCategories(Array.isArray(v) ? v : []);
        setCatsLoaded(true);
      }),
      keep(() => setCatsLoaded(true)),
    );
    listPlaylists().then(keep((v) => setPlaylist(defaultPlaylist(Array.isArray(v) ? v : []))), () => {});
    galleryAvailable().then(keep((v) => setGallery(v === true)), () => {});
    parseInboxFilename(file.filename).then(
      keep((p: InboxNameProposal) => {
        setParse(p);
        setFields(parsedFields(p));
        setProposal(p.proposedFilename);
      }),
      keep((e) => setError(errorText(e))),
    );
  }, [file.filename]);

  const infos: DialogInfo[] = useMemo(() => {
    const list: DialogInfo[] = listed.map((i) => ({ ...i, pasted: false }));
    if (pasted && !list.some((i) => i.path === pasted.info.path)) list.unshift(pasted.info);
    return list;
  }, [listed, pasted]);
  const selectedInfo = infos.find((i) => i.path === selected) ?? null;

  // The collection item fills the fields once.
  const collectionDone = useRef(false);
  useEffect(() => {
    if (collectionDone.current || !parse || !catsLoaded || !file.collection) return;
    collectionDone.current = true;
    setFields((f) => withCollection(f, file.collection!, categories));
  }, [parse, catsLoaded, categories, file.collection]);

  // An info is applied when its selection changed since it was last applied.
  const applied = useRef('');
  useEffect(() => {
    if (!parse || !catsLoaded || selected === applied.current) return;
    if (selected === '') {
      applied.current = '';
      setFields((f) => withoutInfo(f, parse));
      return;
    }
    if (!selectedInfo) return;
    applied.current = selected;
    const version = file.info && file.info.path === selected ? file.info.version : undefined;
    setFields((f) => withInfo(f, parse, selectedInfo, categories, version));
  }, [parse, catsLoaded, categories, selected, selectedInfo, file.info]);

  // The proposal follows name, creator, category and version after a pause.
  const change = useRef(0);
  const { name, creator, category, version } = fields;
  useEffect(() => {
    if (!parse) return;
    const mine = ++change.current;
    const timer = window.setTimeout(() => {
      parseInboxFilename(file.filename, proposalFields({ ...emptyFields, name, creator, category, version })).then(
        (p) => {
          if (!alive.current || mine !== change.current) return;
          setProposal(p.proposedFilename);
          setFields((f) => (f.targetEdited ? f : { ...f, targetName: p.proposedFilename }));
        },
        (e) => alive.current && mine === change.current && setError(errorText(e)),
      );
    }, PROPOSAL_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [parse, file.filename, name, creator, category, version]);

  // A paste of bookmarklet text anywhere in the open dialog; other pastes stay with the field.
  useEffect(() => {
    if (processing) return;
    const onPaste = (e: ClipboardEvent) => {
      const text = e.clipboardData?.getData('text/plain') ?? '';
      if (!text.includes('pugcInfo')) return;
      e.preventDefault();
      pugcInfoFromText(text).then(
        (r) => {
          if (!alive.current) return;
          if (!r) {
            setError(t('fillInfos.pasteNoInfo'));
            return;
          }
          const path = r.path || CLIPBOARD_PATH;
          const filename = r.path ? (listed.find((i) => i.path === r.path)?.filename ?? null) : null;
          setError('');
          setPasted({ info: { ...r, path, filename, pasted: true }, text });
          setSelected(path);
        },
        (err) => alive.current && setError(errorText(err)),
      );
    };
    document.addEventListener('paste', onPaste);
    return () => document.removeEventListener('paste', onPaste);
  }, [processing, listed, t]);

  const galleryOffered = gallery && assignment === 'own' && (selectedInfo?.images.length ?? 0) > 0;

  const confirm = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setProcessing(true);
    setError('');
    try {
      let infoPath: string | null = selected === '' || selected === CLIPBOARD_PATH ? null : selected;
      const sentPlaylist = playlist && addToPlaylist ? playlist : null;
      if (pasted && selected === pasted.info.path) infoPath = (await pugcInfoFromText(pasted.text))?.path || null;
      const id = await processInboxFile(
        takeOverRequest({
          file, assignment, fields, mapId, versionLabel, initialLabel: start.label, oldVersion,
          playlistId: sentPlaylist?.id ?? null, infoPath,
        }),
      );
      if (galleryOn && galleryOffered && selectedInfo) {
        downloadGallery(id, selectedInfo.images).catch((e) => console.warn('Galerie-Bilder nicht geladen:', e));
      }
      if (assignment === 'version') {
        try {
          if (rememberOn) window.localStorage.setItem(OLD_VERSION_KEY, oldVersion);
          else if (start.remembered !== null) window.localStorage.removeItem(OLD_VERSION_KEY);
        } catch {
          // storage refused: nothing remembered
        }
      }
      const note = await playlistGoneNote(t, sentPlaylist, file);
      busy.current = false;
      onDone(note);
    } catch (e) {
      busy.current = false;
      if (!alive.current) return;
      setError(errorText(e));
      setProcessing(false);
    }
  }, [selected, pasted, file, assignment, fields, mapId, versionLabel, start, oldVersion, playlist, addToPlaylist, galleryOn, galleryOffered, selectedInfo, rememberOn, onDone, t]);

  const update = useCallback((patch: Partial<MapFields>) => setFields((f) => ({ ...f, ...patch })), []);

  return {
    parse, fields, update, categories, playlist, addToPlaylist, setAddToPlaylist, proposal, processing, error,
    infos, selected, setSelected, selectedInfo, galleryOffered, galleryOn, setGalleryOn, assignment, setAssignment,
    mapId, setMapId, versionLabel, setVersionLabel, oldVersion, setOldVersion, rememberOn, setRememberOn,
    remembered: start.remembered, choicesShown,
    showChoices: () => {
      setChoicesShown(true);
      setRememberOn(true);
    },
    confirm,
  };
}

// Rules of the in-game selection ("In PUBG"), kept apart from the components
// so that the library sidebar, the toolbar and the header share them.
import type { TFunction } from 'i18next';
import type { Playlist, PlacementPreview, PubgSelection, SkippedMap } from '../../api/commands';
import { displayName } from '../playlists/playlistLogic';

/** The fixed text of the live mark; it is not translated. */
export const LIVE_MARK = 'IN PUBG';
/** Names of `numbered` shown in the confirmation before the rest is only counted. */
export const ORDER_SHOWN = 12;

export type AskMode = 'activate' | 'align';
/** What the confirmation dialog asks about: a playlist (null: all maps) or categories. */
export type Ask =
  | { kind: 'playlist'; playlist: Playlist | null; mode: AskMode }
  | { kind: 'categories'; names: string[] };

export interface LiveState {
  active: Playlist | null;
  liveCategories: string[];
  allLive: boolean;
  emptyActive: boolean;
}

export function activePlaylist(list: Playlist[] | null | undefined): Playlist | null {
  return (Array.isArray(list) ? list.find((p) => p.active) : undefined) ?? null;
}

export function selectedCategories(sel: PubgSelection | null | undefined): string[] {
  return sel && sel.kind === 'categories' && Array.isArray(sel.names) ? sel.names : [];
}

/** What lies in the game, by name: the live playlist, else the live categories, else all maps. */
export function inPubgName(t: TFunction, playlist: Playlist | null, categories: string[]): string {
  if (playlist) return displayName(t, playlist);
  const names = categories.map((c) => (c === '' ? t('library.noCategory') : c));
  if (names.length === 1) return t('categorySwitch.label', { name: names[0] });
  if (names.length > 1) return t('categorySwitch.labelMany', { names: names.join(' + ') });
  return t('library.sidebar.allMaps');
}

export function liveState(
  playlists: Playlist[] | null | undefined,
  selection: PubgSelection | null | undefined,
  preview: PlacementPreview | null | undefined,
): LiveState {
  const active = activePlaylist(playlists);
  const liveCategories = active ? [] : selectedCategories(selection);
  return {
    active,
    liveCategories,
    allLive: !active && liveCategories.length === 0,
    emptyActive: preview?.emptyPubg === true,
  };
}

/** A playlist as the user sees it: the favourites and the quick collection by their texts. */
export function playlistName(t: TFunction, p: Playlist): string {
  return inPubgName(t, p, []);
}

export function categoryName(t: TFunction, name: string): string {
  return name === '' ? t('library.noCategory') : name;
}

/** "Category A" or "Categories A + B". */
export function categoryLabel(t: TFunction, names: string[]): string {
  return inPubgName(t, null, names);
}

export function liveName(t: TFunction, live: LiveState): string {
  return inPubgName(t, live.active, live.liveCategories);
}

function selectionKey(names: string[]): Set<string> {
  return new Set(names.map((n) => n.trim().toLowerCase()));
}

/** Two lists of category names are the same selection when their trimmed, lower-cased sets are equal. */
export function sameSelection(a: string[], b: string[]): boolean {
  const x = selectionKey(a);
  const y = selectionKey(b);
  if (x.size !== y.size) return false;
  for (const n of x) if (!y.has(n)) return false;
  return true;
}

/** Whether a playlist (null: all maps) is the live selection. */
export function isLive(live: LiveState, target: Playlist | null): boolean {
  return target === null ? live.allLive : live.active?.id === target.id;
}

/** Whether a category's sidebar entry carries the live mark. */
export function isLiveCategory(live: LiveState, name: string): boolean {
  return selectionKey(live.liveCategories).has(name.trim().toLowerCase());
}

export function liveMarkTitle(t: TFunction, emptyActive: boolean): string {
  return t(emptyActive ? 'switch.liveEmptyTitle' : 'switch.liveTitle');
}

export interface Entry {
  label: string;
  disabled: boolean;
}

/** The activate entry at the top of a playlist's (or the all-maps entry's) context menu. */
export function activateEntry(t: TFunction, live: LiveState, target: Playlist | null, busy: boolean): Entry {
  let reason: string | null = null;
  if (isLive(live, target)) reason = t('switch.alreadyActive');
  else if (target && target.mapIds.length === 0) reason = t('switch.playlistEmpty');
  return reason
    ? { label: t('menu.activateBlocked', { reason }), disabled: true }
    : { label: t('menu.activate'), disabled: busy };
}

export interface ToolbarButton extends Entry {
  title?: string;
}

/** The library toolbar's activate button; none while the shown list is the live one. */
export function toolbarButton(t: TFunction, live: LiveState, target: Playlist | null, busy: boolean): ToolbarButton | null {
  if (isLive(live, target)) return null;
  const label = target ? t('switch.activate', { name: playlistName(t, target) }) : t('switch.activateAll');
  if (target && target.mapIds.length === 0) return { label, disabled: true, title: t('switch.playlistEmpty') };
  return { label, disabled: busy };
}

/** The activate text of the category menu for a list of names. */
export function categoryActivateText(t: TFunction, names: string[]): string {
  return names.length === 1
    ? t('categorySwitch.activate', { name: categoryName(t, names[0]) })
    : t('categorySwitch.activateMany', { names: categoryLabel(t, names) });
}

export interface CategoryEntry extends Entry {
  names: string[];
}

export interface CategoryMenu {
  head: string;
  entries: CategoryEntry[];
}

/**
 * The selection part of a category's context menu: its title, and the entries
 * for the ticked categories and for this one alone.
 */
export function categoryMenu(
  t: TFunction,
  opts: { name: string; count: number; ticked: string[]; live: LiveState; busy: boolean },
): CategoryMenu {
  const { name, count, ticked, live, busy } = opts;
  const entry = (names: string[], label: string): CategoryEntry => {
    if (live.liveCategories.length > 0 && sameSelection(names, live.liveCategories)) {
      const shown = names.length === 1 ? categoryName(t, names[0]) : categoryLabel(t, names);
      return {
        names,
        label: t('categorySwitch.activateBlocked', { name: shown, reason: t('switch.alreadyActive') }),
        disabled: true,
      };
    }
    return { names, label, disabled: busy };
  };
  const head = t('categorySwitch.head', { name: categoryName(t, name), count });
  const isTicked = ticked.some((n) => n.trim().toLowerCase() === name.trim().toLowerCase());
  if (isTicked && ticked.length > 1) {
    return {
      head,
      entries: [
        entry(ticked, categoryActivateText(t, ticked)),
        entry([name], t('categorySwitch.activateOnly', { name: categoryName(t, name) })),
      ],
    };
  }
  return { head, entries: [entry([name], categoryActivateText(t, [name]))] };
}

export type Notice =
  | { kind: 'empty'; text: string; button: string; ask: Ask }
  | { kind: 'pending'; text: string; button: string; ask: Ask };

/** The notice above the sidebar lists, from the preview of the live selection. */
export function notice(t: TFunction, live: LiveState, preview: PlacementPreview | null): Notice | null {
  if (!preview) return null;
  const name = liveName(t, live);
  if (preview.emptyPubg) {
    return {
      kind: 'empty',
      text: t('switch.emptyActive', { name }),
      button: t('switch.activateAllDots'),
      ask: { kind: 'playlist', playlist: null, mode: 'activate' },
    };
  }
  if (preview.changes > 0) {
    const ask: Ask =
      live.liveCategories.length > 0
        ? { kind: 'categories', names: live.liveCategories }
        : { kind: 'playlist', playlist: live.active, mode: 'align' };
    return { kind: 'pending', text: t('switch.pending', { name, count: preview.changes }), button: t('switch.alignDots'), ask };
  }
  return null;
}

/** Whether two asks name the same selection (a late preview for another one is dropped). */
export function sameAsk(a: Ask | null, b: Ask | null): boolean {
  if (!a || !b || a.kind !== b.kind) return false;
  if (a.kind === 'categories' && b.kind === 'categories') return sameSelection(a.names, b.names);
  if (a.kind === 'playlist' && b.kind === 'playlist') return (a.playlist?.id ?? null) === (b.playlist?.id ?? null);
  return false;
}

export function askName(t: TFunction, ask: Ask): string {
  if (ask.kind === 'categories') return categoryLabel(t, ask.names);
  return ask.playlist ? playlistName(t, ask.playlist) : t('library.sidebar.allMaps');
}

export function dialogTitle(t: TFunction, ask: Ask): string {
  if (ask.kind === 'categories') {
    return ask.names.length === 1
      ? t('categorySwitch.title', { name: categoryName(t, ask.names[0]) })
      : t('categorySwitch.titleMany', { names: categoryLabel(t, ask.names) });
  }
  const name = ask.playlist ? playlistName(t, ask.playlist) : null;
  if (ask.mode === 'align') return name ? t('switch.alignTitle', { name }) : t('switch.alignAllTitle');
  return name ? t('switch.activateTitle', { name }) : t('switch.activateAllTitle');
}

export type Block = { kind: 'text'; text: string } | { kind: 'order'; label: string; names: string[]; more: string | null };

/** The body of the confirmation dialog, in reading order; `missingItems` counts a followed collection's absent items. */
export function dialogBody(t: TFunction, ask: Ask, preview: PlacementPreview, missingItems = 0): Block[] {
  if (preview.emptyPubg) return [{ kind: 'text', text: t('switch.confirmEmpty', { name: askName(t, ask) }) }];
  const all = ask.kind === 'playlist' && ask.playlist === null;
  const cats = ask.kind === 'categories';
  const out: Block[] = [];
  const text = (s: string) => out.push({ kind: 'text', text: s });
  if (all) {
    text(
      t('switch.confirmAll', { count: preview.inPubg }) +
        (preview.toPubg > 0 ? t('switch.confirmBack', { count: preview.toPubg }) : ''),
    );
  } else if (cats) {
    const many = ask.names.length > 1;
    text(
      t(many ? 'categorySwitch.confirmMany' : 'categorySwitch.confirm', { count: preview.inPubg }) +
        ' ' +
        t(many ? 'categorySwitch.liveMany' : 'categorySwitch.live'),
    );
  } else {
    text(t('switch.confirmOnly', { count: preview.inPubg }));
  }
  if ((all || cats) && preview.numbered.length > 0) text(t('switch.favoritesNumbered'));
  if (preview.numbered.length > 0) {
    const rest = preview.numbered.length - ORDER_SHOWN;
    out.push({
      kind: 'order',
      label: t('switch.orderInPubg'),
      names: preview.numbered.slice(0, ORDER_SHOWN),
      more: rest > 0 ? t('switch.more', { count: rest }) : null,
    });
  }
  if (all && preview.ahead > 0) text(t('switch.ahead', { count: preview.ahead }));
  if (!all && preview.parked > 0) text(t('switch.parkOthers', { count: preview.parked }));
  text(t('switch.nothingDeleted'));
  if (preview.archivedMembers.length > 0) text(t('switch.archivedStay', { list: preview.archivedMembers.join(', ') }));
  if (missingItems > 0) text(t('switch.collectionNotYet', { count: missingItems }));
  if (preview.missing.length > 0) text(t('switch.fileMissing', { list: preview.missing.join(', ') }));
  return out;
}

/** The confirm button's text, or null when the selection would leave the game empty. */
export function confirmLabel(t: TFunction, ask: Ask, preview: PlacementPreview | null): string | null {
  if (!preview || preview.emptyPubg) return null;
  if (ask.kind === 'categories') return categoryActivateText(t, ask.names);
  if (ask.mode === 'align') return t('switch.align');
  return ask.playlist ? t('switch.activate', { name: playlistName(t, ask.playlist) }) : t('switch.activateAll');
}

export function skippedLines(skipped: SkippedMap[]): string[] {
  return skipped.map((s) => `${s.filename}: ${s.reason}`);
}

/** The lists a header chooser offers: all maps first, then every playlist that can be activated. */
export function chooserTargets(playlists: Playlist[]): (Playlist | null)[] {
  return [null, ...playlists.filter((p) => !p.archived)];
}

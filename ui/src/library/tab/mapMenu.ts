// The entries of a card's context menu, by what the targets are.
import type { TFunction } from 'i18next';
import type { Category, LocalMap, Playlist } from '../../api/commands';
import { groupPlaylists, allIn, displayName } from '../playlists/playlistLogic';
import type { MenuEntry } from './ContextMenu';
import { collator } from './mapView';

export interface MenuActions {
  view: (m: LocalMap) => void;
  edit: (m: LocalMap) => void;
  restore: (maps: LocalMap[]) => void;
  deleteForGood: (m: LocalMap) => void;
  togglePlaylist: (p: Playlist, on: boolean) => void;
  newPlaylist: () => void;
  removeFrom: (p: Playlist) => void;
  favorite: () => void;
  quick: () => void;
  setCategory: (choice: { mode: 'set'; name: string } | { mode: 'none' } | { mode: 'auto' }) => void;
  addTag: () => void;
  removeTag: (tag: string) => void;
  rate: (rating: number | null) => void;
  archive: (maps: LocalMap[]) => void;
  unarchive: (maps: LocalMap[]) => void;
  trash: (maps: LocalMap[]) => void;
  openSource: (url: string) => void;
  reveal: (m: LocalMap) => void;
  versionLink: (m: LocalMap) => void;
  variantLink: (m: LocalMap) => void;
  bulkRename: (maps: LocalMap[]) => void;
}

export interface MenuContext {
  targets: LocalMap[];
  playlists: Playlist[];
  categories: Category[];
  shownPlaylist: Playlist | null;
  hasQuick: boolean;
  inQuick: Set<number>;
}

/** A recognised source link: CurseForge by its host, any other http(s) link as a plain source. */
export function sourceKind(url: string | null): 'curseforge' | 'other' | null {
  if (!url) return null;
  try {
    const u = new URL(url);
    if (u.protocol !== 'https:' && u.protocol !== 'http:') return null;
    return /(^|\.)curseforge\.com$/i.test(u.hostname) ? 'curseforge' : 'other';
  } catch {
    return null;
  }
}

function playlistEntries(t: TFunction, c: MenuContext, a: MenuActions): MenuEntry[] {
  const { own } = groupPlaylists(c.playlists);
  const sub: MenuEntry[] = own.map((p) => {
    const checked = allIn(p, c.targets);
    const received = p.collectionId != null;
    return {
      kind: 'item',
      label: p.name,
      checked,
      disabled: received,
      title: received ? t('menu.followsCollection') : undefined,
      onSelect: () => a.togglePlaylist(p, !checked),
    };
  });
  const out: MenuEntry[] = [
    { kind: 'sub', label: t('menu.addToPlaylist'), entries: [...sub, ...(sub.length ? [{ kind: 'sep' } as MenuEntry] : []), { kind: 'item', label: t('menu.newPlaylist'), onSelect: a.newPlaylist }] },
  ];
  const shown = c.shownPlaylist;
  if (shown && !shown.isFavorites && c.targets.some((m) => shown.mapIds.includes(m.id))) {
    const received = shown.collectionId != null;
    out.push({
      kind: 'item',
      label: t('menu.removeFrom', { name: displayName(t, shown) }),
      disabled: received,
      title: received ? t('menu.followsCollection') : undefined,
      onSelect: () => a.removeFrom(shown),
    });
  }
  return out;
}

function markEntries(t: TFunction, c: MenuContext, a: MenuActions): MenuEntry[] {
  const allFav = c.targets.every((m) => m.favorite);
  const out: MenuEntry[] = [
    { kind: 'item', label: allFav ? t('menu.fromFavorites') : t('menu.toFavorites'), hint: 'F', onSelect: a.favorite },
  ];
  if (c.hasQuick) {
    const allQuick = c.targets.every((m) => c.inQuick.has(m.id));
    out.push({ kind: 'item', label: allQuick ? t('quick.remove') : t('quick.add'), hint: t('quick.key'), onSelect: a.quick });
  }
  return out;
}

function statusEntries(t: TFunction, c: MenuContext, a: MenuActions): MenuEntry[] {
  const installed = c.targets.filter((m) => m.status === 'installed');
  const archived = c.targets.filter((m) => m.status === 'archived');
  const out: MenuEntry[] = [{ kind: 'sep' }];
  if (installed.length) out.push({ kind: 'item', label: t('menu.archive'), onSelect: () => a.archive(installed) });
  if (archived.length) out.push({ kind: 'item', label: t('menu.restorePlaylist'), onSelect: () => a.unarchive(archived) });
  out.push({
    kind: 'item',
    label: t('library.menu.toTrash'),
    hint: t('library.menu.delKey'),
    danger: true,
    onSelect: () => a.trash(c.targets.filter((m) => m.status !== 'trashed')),
  });
  return out;
}

export function mapMenuEntries(t: TFunction, c: MenuContext, a: MenuActions): MenuEntry[] {
  const { targets } = c;
  if (targets.every((m) => m.status === 'trashed')) {
    const out: MenuEntry[] = [{ kind: 'item', label: t('library.trash.restore'), onSelect: () => a.restore(targets) }];
    if (targets.length === 1) {
      out.push({ kind: 'item', label: t('library.menu.deleteForGood'), danger: true, onSelect: () => a.deleteForGood(targets[0]) });
    }
    return out;
  }
  if (targets.length === 1) {
    const m = targets[0];
    const src = sourceKind(m.sourceUrl);
    const out: MenuEntry[] = [
      { kind: 'item', label: t('library.menu.view'), hint: 'Enter', onSelect: () => a.view(m) },
      { kind: 'item', label: t('library.menu.edit'), hint: 'E', onSelect: () => a.edit(m) },
      { kind: 'sep' },
      ...playlistEntries(t, c, a),
      ...markEntries(t, c, a),
      { kind: 'sep' },
      ...(m.status === 'installed'
        ? [{ kind: 'item', label: t('library.menu.versionOf'), onSelect: () => a.versionLink(m) } as MenuEntry]
        : []),
      { kind: 'item', label: t('library.menu.variantOf'), onSelect: () => a.variantLink(m) },
      { kind: 'sep' },
    ];
    if (src) {
      out.push({
        kind: 'item',
        label: src === 'curseforge' ? t('map.openCurseForgeShort') : t('library.menu.openSource'),
        onSelect: () => a.openSource(m.sourceUrl!),
      });
    }
    out.push({ kind: 'item', label: t('library.menu.reveal'), onSelect: () => a.reveal(m) });
    return [...out, ...statusEntries(t, c, a)];
  }
  const cats = [...c.categories].sort((x, y) => x.sortOrder - y.sortOrder);
  const catKey = (s: string | null) => (s ?? '').trim().toLowerCase();
  const tags = new Map<string, string>();
  for (const m of targets) for (const tag of m.tags) if (!tags.has(tag.toLowerCase())) tags.set(tag.toLowerCase(), tag);
  const tagList = [...tags.values()].sort(collator.compare);
  const ratingEntries: MenuEntry[] = [5, 4, 3, 2, 1].map((r) => ({
    kind: 'item',
    label: `${'★'.repeat(r)} ${t('library.menu.stars', { count: r })}`,
    hint: String(r),
    checked: targets.every((m) => m.rating === r),
    onSelect: () => a.rate(r),
  }));
  return [
    {
      kind: 'sub',
      label: t('library.menu.setCategory'),
      entries: [
        ...cats.map(
          (k): MenuEntry => ({
            kind: 'item',
            label: k.name,
            checked: targets.every((m) => catKey(m.gameMode) === catKey(k.name)),
            onSelect: () => a.setCategory({ mode: 'set', name: k.name }),
          }),
        ),
        { kind: 'sep' },
        { kind: 'item', label: t('library.noCategoryChoice'), onSelect: () => a.setCategory({ mode: 'none' }) },
        { kind: 'item', label: t('library.menu.automatic'), onSelect: () => a.setCategory({ mode: 'auto' }) },
      ],
    },
    ...playlistEntries(t, c, a),
    { kind: 'item', label: t('library.menu.addTag'), onSelect: a.addTag },
    {
      kind: 'sub',
      label: t('library.menu.removeTag'),
      disabled: tagList.length === 0,
      entries: tagList.map((tag): MenuEntry => ({ kind: 'item', label: `#${tag}`, onSelect: () => a.removeTag(tag) })),
    },
    {
      kind: 'sub',
      label: t('library.menu.rating'),
      entries: [...ratingEntries, { kind: 'sep' }, { kind: 'item', label: t('library.menu.noRating'), hint: '0', onSelect: () => a.rate(null) }],
    },
    ...markEntries(t, c, a),
    { kind: 'item', label: t('library.menu.matchNames'), onSelect: () => a.bulkRename(targets) },
    ...statusEntries(t, c, a),
  ];
}

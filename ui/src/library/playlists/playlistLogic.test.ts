import { describe, expect, it } from 'vitest';
import type { Playlist } from '../../api/commands';
import { findPlaylists, groupPlaylists, movePlaylist, reorderMembers, sortedOwn } from './playlistLogic';

const pl = (id: number, name: string, p: Partial<Playlist> = {}): Playlist => ({
  id, name, position: id, active: false, isFavorites: false, isQuick: false, mapIds: [], themeCategoryId: null,
  collectionId: null, archived: false, ...p,
});

describe('member order of a shown playlist', () => {
  it('puts the new shown order into the slots of the shown maps; hidden members keep theirs', () => {
    // 2 and 4 are hidden by a search; the user moved 5 to the front of 1, 3, 5.
    expect(reorderMembers([1, 2, 3, 4, 5], [5, 1, 3], new Set())).toEqual([5, 2, 1, 4, 3]);
  });
  it('sends no member in the trash, since the core refuses them', () => {
    expect(reorderMembers([1, 9, 2, 3], [3, 1, 2], new Set([9]))).toEqual([3, 1, 2]);
  });
});

describe('playlist order of the sidebar', () => {
  const list = [pl(10, 'Fav', { isFavorites: true }), pl(1, 'Charlie'), pl(2, 'alpha'), pl(3, 'Bravo'), pl(4, 'Old', { archived: true }), pl(11, 'Q', { isQuick: true })];
  const groups = groupPlaylists(list);

  it('groups favourites, quick collection, own and archived', () => {
    expect([groups.favorites?.id, groups.quick?.id, groups.own.map((p) => p.id), groups.archived.map((p) => p.id)]).toEqual([10, 11, [1, 2, 3], [4]]);
  });

  it('moves in custom order and sends the archived ones last, never the special two', () => {
    expect(movePlaylist(groups, groups.own, 3, 0)).toEqual([3, 1, 2, 4]);
    expect(movePlaylist(groups, groups.own, 1, 0)).toBeNull();
    expect(movePlaylist(groups, groups.own, 1, -1)).toBeNull();
  });

  it('in name order, a moved entry goes after the one before it on screen', () => {
    const byName = sortedOwn(groups.own, 'name');
    expect(byName.map((p) => p.name)).toEqual(['alpha', 'Bravo', 'Charlie']);
    // Bravo dragged to the top: first in the custom order.
    expect(movePlaylist(groups, byName, 3, 0)).toEqual([3, 1, 2, 4]);
    // Charlie to the top is the custom order already: nothing to send.
    expect(movePlaylist(groups, byName, 1, 0)).toBeNull();
    // alpha moved down one place: after Bravo.
    expect(movePlaylist(groups, byName, 2, 1)).toEqual([1, 3, 2, 4]);
  });

  it('a query keeps the active playlist; hidden entries keep their places', () => {
    const own = [pl(1, 'Abend'), pl(2, 'Mittag', { active: true }), pl(3, 'Abendrot')];
    expect(findPlaylists(own, 'abend').map((p) => p.id)).toEqual([1, 2, 3]);
    expect(findPlaylists(own, 'xyz').map((p) => p.id)).toEqual([2]);
    const g = groupPlaylists([pl(1, 'A1'), pl(2, 'B'), pl(3, 'A2'), pl(4, 'A3')]);
    const visible = findPlaylists(g.own, 'a');
    expect(movePlaylist(g, visible, 4, 0)).toEqual([4, 2, 1, 3]);
  });
});

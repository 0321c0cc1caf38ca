import { describe, expect, it } from 'vitest';
import type { MissingItem, SenderInfo } from '../api/collectionCommands';
import { detachedName, entriesToShow, isCurseForgeLink, visibleMissing, type MissingFilters } from './receivedLogic';

const item = (itemId: number, name: string, creator: string | null, category: string | null): MissingItem => ({
  itemId, name, creator, version: null, category, sourceUrl: null, image: null, suggestedMapId: null, suggestedName: null,
  suggestedImage: null, declined: false,
});
const ITEMS = [item(1, 'Zombie Run', 'Kestrel', ' Zombie '), item(2, 'Sky Race', null, 'Race'), item(3, 'Dusk', 'Run Crew', null)];
const none: MissingFilters = { search: '', categories: [], tags: [], unnamedOnly: false, variants: 'all', placement: 'all' };

describe('the missing cards the filters leave', () => {
  it.each<[string, Partial<MissingFilters>, number[]]>([
    ['no filter', {}, [1, 2, 3]],
    ['a blank search', { search: '   ' }, [1, 2, 3]],
    ['a tag search', { search: '#zombie' }, []],
    ['a lone "#"', { search: '#' }, []],
    ['a tag filter', { tags: ['x'] }, []],
    ['unnamed only', { unnamedOnly: true }, []],
    ['variants only', { variants: 'only' }, []],
    ['variants hidden', { variants: 'hide' }, [1, 2, 3]],
    ['in PUBG only', { placement: 'pubg' }, []],
    ['a search over name and creator', { search: ' RUN' }, [1, 3]],
    ['a search that spans name and creator', { search: 'runkes' }, []],
    ['a category, trimmed and lower-cased', { categories: ['zombie '] }, [1]],
    ['the empty category', { categories: ['', 'RACE'] }, [2, 3]],
  ])('%s', (_, f, ids) => {
    expect(visibleMissing(ITEMS, { ...none, ...f }).map((i) => i.itemId)).toEqual(ids);
  });
});

describe('a missing card’s link', () => {
  it.each([
    ['https://www.curseforge.com/pubg/maps/x', true],
    ['https://curseforge.com/x', true],
    ['https://Legacy.CurseForge.COM/x', true],
    ['https://evilcurseforge.com/x', false],
    ['https://curseforge.com.evil.net/x', false],
    ['curseforge.com/x', false],
    ['not a link', false],
  ])('%s leads to CurseForge: %s', (url, yes) => expect(isCurseForgeLink(url)).toBe(yes));
});

describe('the name a detached playlist is offered', () => {
  it.each([
    ['Zombies · from Mara', 'Zombies'],
    ['A · B · from Mara', 'A · B'],
    ['Plain', 'Plain'],
    ['Tight·dot', 'Tight·dot'],
    ['  Spaced  · collection', 'Spaced'],
  ])('%j → %j', (name, offered) => expect(detachedName(name)).toBe(offered));
});

describe('the sender entries with something to show', () => {
  const entry = (over: Partial<SenderInfo>): SenderInfo => ({
    itemId: 1, collectionId: 1, collectionTitle: 'T', sender: null, playlists: [], name: 'A', creator: null, version: null,
    category: null, tags: [], rating: null, sourceUrl: null, notes: null, images: [], differs: [], olderVersion: null, ...over,
  });
  it.each<[string, Partial<SenderInfo>, boolean]>([
    ['nothing', {}, false],
    ['a blank note', { notes: '  ' }, false],
    ['a differing field', { differs: ['rating'] }, true],
    ['a note', { notes: 'Go left.' }, true],
    ['a picture', { images: ['/c/1.png'] }, true],
    ['only an older version', { olderVersion: 'v1' }, true],
  ])('%s: a box %s', (_, over, shown) => expect(entriesToShow([entry(over)])).toHaveLength(shown ? 1 : 0));
});

// A received collection in the library tab: the entries of a followed
// playlist in the sidebar, and the missing cards after the map cards.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { MissingItem, ReceivedCollection } from '../api/collectionCommands';
import type { Playlist } from '../api/commands';
import { InGameContext, useInGameSource } from '../library/ingame/inGameState';
import { LibraryStore } from '../library/store/libraryStore';
import { LibraryContext } from '../library/store/useLibrary';
import { LibraryScreen } from '../library/tab/LibraryScreen';
import { Failure, fakeCore } from '../test/fakeCore';
import { mapRecord } from '../test/mapRecord';

const arena = mapRecord({ id: 1, displayName: 'Arena', filename: 'Arena.pugc' });
const bridge = mapRecord({ id: 2, displayName: 'Bridge', filename: 'Bridge.pugc' });
const followed: Playlist = {
  id: 8, name: 'Zombies · from Mara', position: 1, active: false, isFavorites: false, isQuick: false, mapIds: [1],
  themeCategoryId: null, collectionId: 4, archived: false,
};
const received: ReceivedCollection = {
  id: 4, uuid: 'u', title: 'Night <b>Runs</b>', sender: ' Mara ', importedAt: '2026-01-01 10:00:00', maps: 4, have: 1, missing: 3,
};
const missing = (itemId: number, name: string, over: Partial<MissingItem> = {}): MissingItem => ({
  itemId, name, creator: null, version: null, category: null, sourceUrl: null, image: null, suggestedMapId: null,
  suggestedName: null, suggestedImage: null, declined: false, ...over,
});
const inLine = {
  inPubg: 2, toPubg: 0, toStandby: 0, renumbered: 0, changes: 0, missing: [], archivedMembers: [],
  emptyPubg: false, parked: 0, numbered: [], ahead: 0,
};

function core(over: Record<string, unknown> = {}) {
  return fakeCore({
    list_local_maps: [arena, bridge],
    list_categories: [],
    rescan_library: null,
    list_playlists: [followed],
    list_collections: [received],
    get_pubg_selection: { kind: 'all' },
    preview_placement: inLine,
    collection_missing: [],
    ...over,
  });
}

function InFrame({ children }: { children: ReactNode }) {
  const [library] = useState(() => new LibraryStore());
  return (
    <LibraryContext.Provider value={library}>
      <InGameContext.Provider value={useInGameSource(0, true)}>{children}</InGameContext.Provider>
    </LibraryContext.Provider>
  );
}
const tab = () => (
  <InFrame>
    <LibraryScreen onCountChange={vi.fn()} onUgcChanged={vi.fn()} active onCleanup={vi.fn()} onFillInfos={vi.fn()} showRequest={null} />
  </InFrame>
);
const entry = () => screen.findByRole('button', { name: /^Zombies · from Mara/ });

beforeEach(() => {
  void i18next.changeLanguage('en');
  localStorage.clear();
  localStorage.setItem('pugc.libraryView', JSON.stringify({ sidebarOpen: true }));
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  // The grid draws the rows that a window of this height shows.
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(2000);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('a followed playlist in the sidebar', () => {
  it('is marked, and makes itself an own playlist, then offers its name without the sender', async () => {
    const { calls } = core({ detach_collection_playlist: null, rename_playlist: null });
    render(tab());
    expect((await entry()).title).toBe('Follows a received collection – right-click “Make it your own playlist” to edit it');
    fireEvent.contextMenu(await entry());
    const items = screen.getAllByRole('menuitem').map((m) => m.textContent);
    const rename = items.indexOf('Rename');
    expect(items.slice(rename, rename + 4)).toEqual(['Rename', '⤓ Make it your own playlist', '✕ Remove collection from Mara …', 'Duplicate']);
    fireEvent.click(screen.getByRole('menuitem', { name: '⤓ Make it your own playlist' }));
    const field = (await screen.findByRole('textbox', { name: /Zombies · from Mara/ })) as HTMLInputElement;
    expect(field.value).toBe('Zombies');
    expect(calls.find((c) => c.name === 'detach_collection_playlist')!.args).toEqual({ playlistId: 8 });
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(calls.find((c) => c.name === 'rename_playlist')?.args).toEqual({ id: 8, name: 'Zombies' }));
  });

  it('removes its collection after the question, and the view goes back to all maps', async () => {
    const { calls } = core({ delete_collection: null, list_playlists: [{ ...followed, active: true }] });
    render(tab());
    fireEvent.click(await entry());
    await waitFor(() => expect(document.querySelector('.lib-title')!.textContent).toBe('Zombies · from Mara'));
    fireEvent.contextMenu(await entry());
    fireEvent.click(screen.getByRole('menuitem', { name: '✕ Remove collection from Mara …' }));
    const ask = await screen.findByRole('dialog', { name: 'Remove the collection “Night <b>Runs</b>” from Mara?' });
    expect(ask.textContent).toContain('Its playlist goes away: “Zombies · from Mara”.');
    expect(ask.textContent).toContain('Your maps and everything you entered for them stay.');
    expect(ask.textContent).toContain('One of them is in PUBG right now');
    const remove = within(ask).getByRole('button', { name: 'Remove' });
    fireEvent.click(remove, { detail: 2 });
    expect(calls.some((c) => c.name === 'delete_collection')).toBe(false);
    fireEvent.click(remove, { detail: 1 });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls.filter((c) => c.name === 'delete_collection').map((c) => c.args)).toEqual([{ id: 4 }]);
    await waitFor(() => expect(document.querySelector('.lib-title')!.textContent).toBe('Library'));
  });

  it('offers no remove entry when the collections cannot be listed', async () => {
    core({ list_collections: new Failure('db locked') });
    render(tab());
    fireEvent.contextMenu(await entry());
    expect(screen.getByRole('menuitem', { name: '⤓ Make it your own playlist' })).toBeTruthy();
    expect(screen.queryByRole('menuitem', { name: /Remove collection/ })).toBeNull();
  });
});

describe('the missing cards of a followed playlist', () => {
  const ITEMS = [
    missing(11, 'Ask Me', { suggestedMapId: 2, suggestedName: 'Bridge', creator: 'Kes' }),
    missing(12, 'Linked', { sourceUrl: 'https://www.curseforge.com/x', version: '2' }),
    missing(13, 'Declined', { declined: true, sourceUrl: 'https://evilcurseforge.com/x' }),
    missing(14, 'Bare'),
  ];
  const cells = () => screen.getAllByRole('listitem').filter((li) => li.classList.contains('grid-cell'));

  it('follow the map cards, answer yes and no, and ask again from the menu of a declined card', async () => {
    let list = ITEMS;
    const { calls, names } = core({
      collection_missing: () => list,
      confirm_collection_match: () => {
        list = list.slice(1);
        return null;
      },
      decline_collection_match: new Failure('The item is gone.'),
      ask_collection_match_again: null,
    });
    render(tab());
    fireEvent.click(await entry());
    await screen.findByRole('article', { name: 'Ask Me – you don’t have it yet' });
    expect(cells().map((c) => c.querySelector('[aria-label]')!.getAttribute('aria-label'))).toEqual([
      'Arena',
      'Ask Me – you don’t have it yet',
      'Linked – you don’t have it yet',
      'Declined – you don’t have it yet',
      'Bare – you don’t have it yet',
    ]);
    const card = (name: string) => screen.getByRole('article', { name: `${name} – you don’t have it yet` });
    expect(within(card('Ask Me')).getByText('Already here?')).toBeTruthy();
    expect(within(card('Ask Me')).getByText('Is this your “Bridge”?')).toBeTruthy();
    expect(within(card('Ask Me')).queryByText(/^Open/)).toBeNull();
    expect(within(card('Linked')).getByRole('button', { name: 'Open on CurseForge' })).toBeTruthy();
    expect(within(card('Linked')).getByText('v2')).toBeTruthy();
    expect(within(card('Declined')).getByRole('button', { name: 'Open source page' })).toBeTruthy();
    expect(within(card('Bare')).queryAllByRole('button')).toHaveLength(0);
    expect(within(card('Bare')).getByText('Missing')).toBeTruthy();

    fireEvent.contextMenu(card('Bare'));
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.contextMenu(card('Declined'));
    fireEvent.click(await screen.findByRole('menuitem', { name: '? Ask again: is this my map?' }));
    await waitFor(() => expect(calls.find((c) => c.name === 'ask_collection_match_again')?.args).toEqual({ itemId: 13 }));

    fireEvent.click(within(card('Ask Me')).getByRole('button', { name: 'No, another map' }));
    expect(await screen.findByText('The item is gone.')).toBeTruthy();
    const loads = names().filter((n) => n === 'list_local_maps').length;
    fireEvent.click(within(card('Ask Me')).getByRole('button', { name: 'Yes, same map' }));
    await waitFor(() => expect(screen.queryByRole('article', { name: /^Ask Me/ })).toBeNull());
    expect(calls.find((c) => c.name === 'confirm_collection_match')!.args).toEqual({ itemId: 11, mapId: 2 });
    expect(names().filter((n) => n === 'list_local_maps').length).toBeGreaterThan(loads);
  });

  it('of another followed playlist are fetched beforehand and drawn at once when it is opened', async () => {
    const other: Playlist = { ...followed, id: 9, name: 'Sprint · from Mara', position: 2, mapIds: [2] };
    let opened = false;
    const { calls } = core({
      list_playlists: [followed, other],
      // Asked again once it is on view, the core does not answer: the cards come from the earlier answer.
      collection_missing: ({ playlistId }: { playlistId: number }) =>
        playlistId !== 9 ? [] : opened ? new Promise(() => {}) : [missing(21, 'Far')],
    });
    render(tab());
    const sprint = await screen.findByRole('button', { name: /^Sprint · from Mara/ });
    await waitFor(() => expect(calls.some((c) => c.name === 'collection_missing' && (c.args as { playlistId: number }).playlistId === 9)).toBe(true));
    await new Promise((r) => setTimeout(r, 50));
    opened = true;
    fireEvent.click(sprint);
    expect(await screen.findByRole('article', { name: 'Far – you don’t have it yet' })).toBeTruthy();
    expect(calls.filter((c) => (c.args as { playlistId?: number } | null)?.playlistId === 9).length).toBeGreaterThan(1);
  });

  it('go with a tag search, and come back with an empty search', async () => {
    core({ collection_missing: ITEMS });
    render(tab());
    fireEvent.click(await entry());
    await screen.findByRole('article', { name: 'Bare – you don’t have it yet' });
    const search = screen.getByRole('searchbox');
    fireEvent.change(search, { target: { value: '#x' } });
    await waitFor(() => expect(screen.queryByRole('article', { name: /you don’t have it yet/ })).toBeNull());
    fireEvent.change(search, { target: { value: '' } });
    expect(await screen.findAllByRole('article', { name: /you don’t have it yet/ })).toHaveLength(4);
  });
});

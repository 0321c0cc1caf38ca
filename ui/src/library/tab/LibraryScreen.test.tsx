import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { InGameContext, useInGameSource } from '../ingame/inGameState';
import { LibraryStore } from '../store/libraryStore';
import { LibraryContext } from '../store/useLibrary';
import type { ShowRequest } from '../../shell/frameLogic';
import { Failure, fakeCore } from '../../test/fakeCore';
import { mapRecord } from '../../test/mapRecord';
import { LibraryScreen } from './LibraryScreen';

const arena = mapRecord({ id: 1, displayName: 'Arena', filename: 'Arena.pugc' });
const bridge = mapRecord({ id: 2, displayName: 'Bridge', filename: 'Bridge.pugc' });
const inLine = {
  inPubg: 2, toPubg: 0, toStandby: 0, renumbered: 0, changes: 0, missing: [], archivedMembers: [],
  emptyPubg: false, parked: 0, numbered: [], ahead: 0,
};

function core(over: Record<string, unknown> = {}) {
  return fakeCore({
    list_local_maps: [arena, bridge],
    list_categories: [],
    rescan_library: null,
    list_playlists: [],
    get_pubg_selection: { kind: 'all' },
    preview_placement: inLine,
    list_map_versions: [],
    list_filename_history: [],
    preview_map_name: 'Arena.pugc',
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

function tab(showRequest: ShowRequest | null = null) {
  return (
    <InFrame>
      <LibraryScreen
        onCountChange={vi.fn()}
        onUgcChanged={vi.fn()}
        active
        onCleanup={vi.fn()}
        onFillInfos={vi.fn()}
        showRequest={showRequest}
      />
    </InFrame>
  );
}

const card = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });
/** From the card's menu: a new playlist named `name`, submitted; the dialog stays open. */
async function newPlaylist(cardName: string, name: string): Promise<HTMLElement> {
  fireEvent.contextMenu(card(cardName));
  fireEvent.click(await screen.findByRole('menuitem', { name: /^Add to playlist/ }));
  fireEvent.click(await screen.findByRole('menuitem', { name: /New playlist/ }));
  const dialog = await screen.findByRole('dialog');
  fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: name } });
  fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
  return dialog;
}
const loads = (names: () => string[]) => names().filter((n) => n === 'list_local_maps').length;

beforeEach(() => {
  void i18next.changeLanguage('en');
  localStorage.clear();
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the library tab’s dialogs', () => {
  it('Delete asks first; confirming trashes the focused map, reloads and closes', async () => {
    const { calls, names } = core({ trash_map: null });
    render(tab());
    await waitFor(() => card('Arena'));
    const before = loads(names);
    card('Arena').focus();
    fireEvent.keyDown(window, { key: 'Delete' });
    const ask = await screen.findByRole('dialog');
    expect(calls.some((c) => c.name === 'trash_map')).toBe(false);
    fireEvent.click(within(ask).getByRole('button', { name: 'Move to trash' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls.filter((c) => c.name === 'trash_map').map((c) => c.args)).toEqual([{ id: 1 }]);
    expect(loads(names)).toBeGreaterThan(before);
  });

  it('a new playlist is created once: a failed add keeps it, the next try only adds, cancelling after it reloads', async () => {
    let adds = 0;
    const { calls, names } = core({
      create_playlist: 9,
      add_to_playlist: () => (++adds === 1 ? new Failure('disk full') : null),
    });
    render(tab());
    await waitFor(() => card('Arena'));
    const dialog = await newPlaylist('Arena', 'Evening');
    await within(dialog).findByText('disk full');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls.filter((c) => c.name === 'create_playlist')).toHaveLength(1);
    expect(calls.filter((c) => c.name === 'add_to_playlist').map((c) => c.args)).toEqual([
      { playlistId: 9, mapIds: [1] },
      { playlistId: 9, mapIds: [1] },
    ]);

    // A failed add, then cancel: the playlist exists, so the lists load again.
    adds = 0;
    const again = await newPlaylist('Bridge', 'Late');
    await within(again).findByText('disk full');
    const before = loads(names);
    fireEvent.click(within(again).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(loads(names)).toBeGreaterThan(before));
  });

  it('a request from the frame closes the map’s own dialog but not a confirmation', async () => {
    core();
    const { rerender } = render(tab());
    await waitFor(() => card('Arena'));
    card('Arena').focus();
    fireEvent.keyDown(window, { key: 'e' });
    await screen.findByRole('dialog');
    rerender(tab({ key: 1, pick: { kind: 'all' }, categories: [] }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    card('Arena').focus();
    fireEvent.keyDown(window, { key: 'Delete' });
    await screen.findByRole('dialog');
    rerender(tab({ key: 2, pick: { kind: 'all' }, categories: [] }));
    await act(async () => {});
    expect(screen.getByRole('dialog')).not.toBeNull();
  });
});

describe('the trash view', () => {
  const gone = mapRecord({ id: 3, displayName: 'Gone', filename: 'Gone.pugc', status: 'trashed', trashedAt: '2026-02-03 10:00:00' });
  const quickList = { id: 9, name: 'Schnellsammlung', position: 1, active: false, isFavorites: false, isQuick: true, mapIds: [], themeCategoryId: null, collectionId: null, archived: false };
  async function showTrash(answers: Record<string, unknown> = {}) {
    localStorage.setItem('pugc.libraryView', JSON.stringify({ sidebarOpen: true }));
    const c = core({ list_local_maps: [arena, gone], list_playlists: [quickList], ...answers });
    render(tab());
    fireEvent.click(await screen.findByRole('button', { name: i18next.language === 'de' ? /^Papierkorb\s*1/ : /^Trash\s*1/ }));
    await waitFor(() => card('Gone'));
    return c;
  }

  it('the rating keys, F, B and E leave a trashed map alone, focused or selected', async () => {
    const { names } = await showTrash({ set_map_rating: null, set_favorite: null, set_quick_collection: null });
    const commands = () => names().filter((n) => /^set_/.test(n));
    card('Gone').focus();
    for (const key of ['3', '0', 'f', 'b', 'e']) fireEvent.keyDown(window, { key });
    fireEvent.click(card('Gone'), { ctrlKey: true });
    await screen.findByText('1 selected');
    for (const key of ['5', 'F', 'B', 'E']) fireEvent.keyDown(window, { key });
    await act(async () => {});
    expect(commands()).toEqual([]);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['en', 'Empty trash', 'Empty trash', 'Not deleted: Gone: “Gone.pugc” is in use · Other: no access'],
    ['de', 'Papierkorb leeren', 'Papierkorb leeren', 'Nicht gelöscht: Gone: “Gone.pugc” is in use · Other: no access'],
  ])('%s: emptying the trash names what could not be deleted', async (lang, button, confirm, line) => {
    await i18next.changeLanguage(lang);
    const { names } = await showTrash({ empty_trash: { deleted: 1, problems: ['Gone: “Gone.pugc” is in use', 'Other: no access'] } });
    fireEvent.click(screen.getByRole('button', { name: button }));
    const ask = await screen.findByRole('dialog');
    fireEvent.click(within(ask).getByRole('button', { name: confirm }));
    await screen.findByText(line);
    expect(names()).toContain('empty_trash');
  });

  it.each([
    ['en', 'Delete permanently', 'Not deleted: Gone: “Gone.pugc” could not be moved to the Trash'],
    ['de', 'Endgültig löschen', 'Nicht gelöscht: Gone: “Gone.pugc” could not be moved to the Trash'],
  ])('%s: deleting one map for good names the problem', async (lang, button, line) => {
    await i18next.changeLanguage(lang);
    const { calls } = await showTrash({ delete_map_for_good: { deleted: 0, problems: ['Gone: “Gone.pugc” could not be moved to the Trash'] } });
    fireEvent.click(within(card('Gone')).getByRole('button', { name: button }));
    const ask = await screen.findByRole('dialog');
    fireEvent.click(within(ask).getByRole('button', { name: button }));
    await screen.findByText(line);
    expect(calls.filter((c) => c.name === 'delete_map_for_good').map((c) => c.args)).toEqual([{ id: 3 }]);
  });
});

describe('the grid and the keyboard', () => {
  it('Tab on the last card’s last control goes on to the first card', async () => {
    core();
    render(tab());
    await waitFor(() => card('Bridge'));
    const last = card('Bridge');
    const controls = [last, ...last.querySelectorAll<HTMLElement>('button')];
    const end = controls[controls.length - 1];
    end.focus();
    fireEvent.keyDown(end, { key: 'Tab' });
    expect(document.activeElement).toBe(card('Arena'));
    // Elsewhere Tab is the browser's.
    const first = card('Arena');
    const e = fireEvent.keyDown(first, { key: 'Tab' });
    expect(e).toBe(true);
  });
});

describe('the library grid', () => {
  /** A ResizeObserver whose callbacks the test runs, as the browser would on a resize. */
  function observers() {
    const made: { targets: Element[]; fire: () => void }[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        targets: Element[] = [];
        constructor(private readonly cb: () => void) {
          made.push(this);
        }
        observe(el: Element) {
          this.targets.push(el);
        }
        disconnect() {}
        fire() {
          this.cb();
        }
      },
    );
    return { resize: () => act(() => made.forEach((o) => o.fire())), watched: () => made.flatMap((o) => o.targets) };
  }
  const sized = (el: Element, size: { width?: number; height?: number }) => {
    if (size.width !== undefined) Object.defineProperty(el, 'clientWidth', { configurable: true, value: size.width });
    if (size.height !== undefined) Object.defineProperty(el, 'clientHeight', { configurable: true, value: size.height });
  };
  const drawn = () => [...document.querySelectorAll<HTMLElement>('.grid-cell')];
  const many = Array.from({ length: 60 }, (_, i) => mapRecord({ id: i + 1, displayName: `Map ${String(i + 1).padStart(2, '0')}`, filename: `m${i}.pugc` }));

  it('from its first render follows the scroller and the width: rows come into view, columns fill the row', async () => {
    core({ list_local_maps: many });
    const ro = observers();
    render(tab());
    await waitFor(() => card('Map 01'));
    const scroller = document.querySelector('.lib-main')!;
    const grid = document.querySelector('.map-grid')!;
    expect(ro.watched()).toEqual(expect.arrayContaining([grid, scroller]));

    // 1,200 px wide at tile 280: four cards of (1,200 − 3 × 14) / 4 px share the row.
    sized(grid, { width: 1200 });
    sized(scroller, { height: 600 });
    await ro.resize();
    expect(drawn()[0].style.width).toBe('289.5px');
    expect(drawn()[3].style.transform).toBe('translate(910.5px, 0px)');
    // The sidebar opens, the grid narrows: three columns.
    sized(grid, { width: 900 });
    await ro.resize();
    expect(drawn()[2].style.transform).toMatch(/^translate\(609\.\d+px, 0px\)$/);
    expect(drawn()[3].style.transform).toMatch(/^translate\(0px, \d+px\)$/);

    // Scrolled down, the rows in view are drawn and the first ones are gone.
    // The grid starts 300 px down the scroller's content and moves up as it scrolls.
    grid.getBoundingClientRect = () => ({ top: 300 - (scroller as HTMLElement).scrollTop }) as DOMRect;
    (scroller as HTMLElement).scrollTop = 2000;
    await act(async () => {
      scroller.dispatchEvent(new Event('scroll'));
      await new Promise((r) => requestAnimationFrame(() => r(null)));
    });
    const first = Math.min(...drawn().map((c) => Number(c.dataset.index)));
    expect(first).toBeGreaterThan(10);
    expect(screen.queryByRole('button', { name: /^Map 01/ })).toBeNull();
  });

  it('moves the focus by row and column with the arrow keys; each card is one Tab stop', async () => {
    core({ list_local_maps: many });
    const ro = observers();
    render(tab());
    await waitFor(() => card('Map 01'));
    sized(document.querySelector('.map-grid')!, { width: 1200 });
    sized(document.querySelector('.lib-main')!, { height: 600 });
    await ro.resize();
    const one = card('Map 01');
    expect([...one.querySelectorAll('button')].every((b) => b.tabIndex === -1)).toBe(true);
    one.focus();
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    press('ArrowRight');
    expect(document.activeElement).toBe(card('Map 02'));
    press('ArrowDown');
    expect(document.activeElement).toBe(card('Map 06'));
    press('ArrowLeft');
    press('ArrowUp');
    expect(document.activeElement).toBe(card('Map 01'));
    // To a card not drawn yet: the grid scrolls to it and focuses it.
    press('End');
    await waitFor(() => expect(document.activeElement).toBe(card('Map 60')));
    expect((document.querySelector('.lib-main') as HTMLElement).scrollTop).toBeGreaterThan(2000);
  });
});

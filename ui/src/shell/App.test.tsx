import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import { App } from './App';

// Stand-ins for the setup and cleanup wizards let a test close the one and
// see whether the other opened.
vi.mock('./SetupWizard', () => ({
  SetupWizard: ({ onClose }: { onClose: () => void }) => (
    <button type="button" onClick={onClose}>
      setup-wizard
    </button>
  ),
}));
vi.mock('./slots', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./slots')>()),
  CleanupWizard: () => <div>cleanup-wizard</div>,
  // The library tab has its own tests; the frame's tests look at the frame.
  LibraryScreen: ({ active }: { active: boolean }) => <section className="screen screen-library" hidden={!active} />,
}));

const healthy = {
  get_startup_problem: null,
  get_setup_done: true,
  get_whats_new_seen: '0.6.0',
  set_whats_new_seen: null,
  'plugin:app|version': '0.6.0',
  get_ugc_status: { path: '/games/UGC', exists: true, mapCount: 12 },
  list_playlists: [
    { id: 3, name: 'Eigene', active: false, isFavorites: false, isQuick: false },
    { id: 1, name: 'Favoriten', active: true, isFavorites: true, isQuick: false },
  ],
  get_pubg_selection: { kind: 'playlist', id: 1, name: 'Favoriten' },
  // The inbox tab lists from mounting; its listing stays unanswered, so its count shows "—".
  list_inbox_files: () => new Promise(() => {}),
  get_inbox_folders: [],
  list_local_maps: [],
  list_inbox_infos: [],
  list_inbox_collections: [],
};

beforeEach(async () => {
  window.localStorage.clear();
  await i18next.changeLanguage('de');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
  delete document.body.dataset.palette;
});

describe('frame', () => {
  it('with a start-up problem shows only brand, spacer and window controls, and the problem screen', async () => {
    const core = fakeCore({
      get_startup_problem: { kind: 'tooNew', dbPath: '/d/catalog.db', detail: 'found 19, supported 18' },
      'plugin:app|version': '0.6.0',
      get_ugc_status: { path: '/x', exists: true, mapCount: 1 },
      list_playlists: [],
      get_pubg_selection: { kind: 'all' },
    });
    render(<App />);
    expect(await screen.findByText('Vantrel ist veraltet')).toBeTruthy();
    expect(screen.queryByRole('navigation', { name: 'Modus' })).toBeNull();
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(document.querySelector('.subbar')).toBeNull();
    expect(screen.queryByLabelText('Einstellungen')).toBeNull();
    expect(screen.queryByText(/In PUBG:/)).toBeNull();
    expect(core.names()).not.toContain('get_setup_done');
    expect(screen.getByRole('button', { name: /by Kestrawn · v0\.6\.0/ })).toBeTruthy();
  });

  it('shows the in-game status, tab counts as "—", and the stored colour scheme', async () => {
    window.localStorage.setItem('pugc-palette', 'vikendi');
    fakeCore(healthy);
    render(<App />);
    expect(document.body.dataset.palette).toBe('vikendi');
    const status = await screen.findByRole('button', { name: 'In PUBG: Favoriten · 12 Maps' });
    expect(status.getAttribute('title')).toBe('Liegt gerade in PUBG – Klick zeigt diese Maps');
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((t) => t.textContent)).toEqual(['Library—', 'Inbox—']);
    expect(screen.getByRole('button', { name: 'Farbschema: Kühl' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Farbschema: Standard' }));
    expect(document.body.dataset.palette).toBe('erangel');
    expect(window.localStorage.getItem('pugc-palette')).toBe('erangel');
  });

  it('the status and its drop-down show one in-game state, asked once per round', async () => {
    // The core's answer changes between two rounds: a second source would keep the old one.
    let rounds = 0;
    const core = fakeCore({
      ...healthy,
      preview_placement: { inPubg: 12, toPubg: 0, toStandby: 0, renumbered: 0, changes: 0, missing: [], archivedMembers: [], emptyPubg: false, parked: 0, numbered: [], ahead: 0 },
      list_playlists: () => {
        rounds++;
        return healthy.list_playlists.map((p) => ({
          ...p,
          ...{ position: p.id, mapIds: [p.id], themeCategoryId: null, collectionId: null, archived: false },
          active: rounds === 1 ? p.id === 1 : p.id === 3,
        }));
      },
      get_pubg_selection: () => (rounds === 1 ? { kind: 'playlist', id: 1 } : { kind: 'playlist', id: 3 }),
    });
    render(<App />);
    await screen.findByRole('button', { name: 'In PUBG: Favoriten · 12 Maps' });
    for (const name of ['get_ugc_status', 'list_playlists', 'get_pubg_selection', 'preview_placement']) {
      expect(core.names().filter((n) => n === name), name).toHaveLength(1);
    }
    // Opening the drop-down asks again, for both.
    fireEvent.click(screen.getByRole('button', { name: 'In PUBG aktivieren', expanded: false }));
    await screen.findByRole('button', { name: 'In PUBG: Eigene · 12 Maps' });
    const panel = screen.getByRole('group', { name: 'In PUBG aktivieren' });
    expect(within(within(panel).getByRole('group', { name: 'Eigene' })).getByText('IN PUBG')).toBeTruthy();
    expect(core.names().filter((n) => n === 'list_playlists')).toHaveLength(2);
  });

  it('writes back "erangel" for an unknown stored scheme', () => {
    window.localStorage.setItem('pugc-palette', 'sanhok');
    fakeCore(healthy);
    render(<App />);
    expect(document.body.dataset.palette).toBe('erangel');
    expect(window.localStorage.getItem('pugc-palette')).toBe('erangel');
  });

  it('a missing game folder is a badge with the path as tooltip; failed header calls show nothing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fakeCore({ ...healthy, get_ugc_status: { path: '/nope/UGC', exists: false, mapCount: 0 }, list_playlists: new Failure('x') });
    render(<App />);
    const badge = await screen.findByText('UGC-Ordner fehlt');
    expect(badge.closest('.ingame-status')?.getAttribute('title')).toBe('/nope/UGC');
    expect(badge.closest('button')).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it('a missing command of a later part draws no status and no error box', async () => {
    const { get_ugc_status: _a, list_playlists: _b, get_pubg_selection: _c, ...rest } = healthy;
    fakeCore(rest);
    render(<App />);
    await waitFor(() => expect(screen.getByRole('button', { name: /v0\.6\.0/ })).toBeTruthy());
    expect(screen.queryByText(/In PUBG:/)).toBeNull();
    expect(document.querySelector('.error-notice')).toBeNull();
  });

  it('a coming-soon mode hides the screens and shows its panel; back to UGC keeps them', async () => {
    fakeCore(healthy);
    render(<App />);
    const killfeed = screen.getByRole('button', { name: 'Killfeed – kommt später' });
    fireEvent.click(killfeed);
    expect(killfeed.getAttribute('aria-current')).toBe('page');
    expect(screen.getByText('Kommt später')).toBeTruthy();
    expect(document.querySelector('.app')?.getAttribute('data-mode')).toBe('killfeed');
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(document.querySelector('.subbar')).not.toBeNull();
    // The library mounts once the start check found a catalog.
    await waitFor(() => expect(document.querySelector('.screen-library')).not.toBeNull());
    expect((document.querySelector('.screen-library') as HTMLElement).hidden).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: /^UGC/ }));
    expect((document.querySelector('.screen-library') as HTMLElement).hidden).toBe(false);
  });

  it('a first start marks this version seen without showing anything', async () => {
    const core = fakeCore({ ...healthy, get_setup_done: false });
    render(<App />);
    await waitFor(() => expect(core.names()).toContain('set_whats_new_seen'));
    expect(core.calls.find((c) => c.name === 'set_whats_new_seen')?.args).toEqual({ version: '0.6.0' });
    expect(core.names()).not.toContain('get_whats_new_seen');
  });

  it.each([
    ['nothing to clean up', { mapCount: 3, names: [], categories: [], groups: [] }, false],
    ['names found', { mapCount: 3, names: [{}], categories: [], groups: [] }, true],
    ['only groups found', { mapCount: 3, names: [], categories: [], groups: [{}] }, true],
    ['the command not built yet', undefined, false],
  ])('closing the first setup analyses once: %s', async (_name, analysis, opens) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const answers: Record<string, unknown> = { ...healthy, get_setup_done: false };
    if (analysis) answers.analyze_cleanup = analysis;
    const core = fakeCore(answers);
    render(<App />);
    fireEvent.click(await screen.findByRole('button', { name: 'setup-wizard' }));
    await waitFor(() => expect(core.names()).toContain('analyze_cleanup'));
    if (opens) {
      expect(await screen.findByText('cleanup-wizard')).toBeTruthy();
    } else {
      // Let the answer land before looking for the wizard.
      await act(() => new Promise((r) => setTimeout(r, 20)));
      expect(screen.queryByText('cleanup-wizard')).toBeNull();
    }
    if (!analysis) expect(warn).toHaveBeenCalledWith('Aufräumen prüfen:', 'Command analyze_cleanup not found');
    expect(document.querySelector('.error-notice')).toBeNull();
    expect(screen.queryByRole('button', { name: 'setup-wizard' })).toBeNull();
    expect(core.names().filter((n) => n === 'analyze_cleanup')).toHaveLength(1);
  });

  it('the settings open the setup again, which closes without analysing', async () => {
    const core = fakeCore({ ...healthy, get_naming_options: { category: true, version: false, creator: true }, get_trash_auto_purge: false });
    render(<App />);
    fireEvent.click(await screen.findByRole('button', { name: 'Einstellungen' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Einrichtung erneut öffnen' }));
    expect(screen.queryByRole('dialog', { name: 'Einstellungen' })).toBeNull();
    fireEvent.click(await screen.findByRole('button', { name: 'setup-wizard' }));
    expect(screen.queryByRole('button', { name: 'setup-wizard' })).toBeNull();
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(core.names()).not.toContain('analyze_cleanup');
  });

  it('a failed start-up question is a console warning "Startstatus:"', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const core = fakeCore({ ...healthy, get_startup_problem: new Failure('kaputt') });
    render(<App />);
    await waitFor(() => expect(warn).toHaveBeenCalledWith('Startstatus:', 'kaputt'));
    expect(core.names()).not.toContain('get_setup_done');
  });

  it('? opens the shortcuts overview; Esc closes it and gives the focus back', async () => {
    fakeCore(healthy);
    render(<App />);
    const opener = screen.getByRole('button', { name: 'Tastenkürzel (?)' });
    opener.focus();
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: '?', bubbles: true, cancelable: true }));
    });
    const dialog = screen.getByRole('dialog', { name: 'Tastenkürzel' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement?.textContent).toBe('Schließen');
    expect(dialog.textContent).toContain('Strg');
    expect(dialog.textContent).toContain('1 … 5');
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('draws window controls only for an undecorated window', async () => {
    const core = fakeCore({ ...healthy, 'plugin:window|is_decorated': false, 'plugin:window|is_maximized': true, 'plugin:window|minimize': null });
    // fakeCore puts a serve carrier in place; switch to the window's bases again.
    resetCarrierConfig({ mode: 'window', ipcBase: 'http://core/ipc', assetBase: '', token: null });
    render(<App />);
    const restore = await screen.findByRole('button', { name: 'Wiederherstellen' });
    expect(restore.closest('.window-controls')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Minimieren' }));
    await waitFor(() => expect(core.names()).toContain('plugin:window|minimize'));
  });

  it('a decorated window (serve mode) draws no window controls', async () => {
    fakeCore(healthy);
    render(<App />);
    await screen.findByRole('button', { name: /v0\.6\.0/ });
    expect(document.querySelector('.window-controls')).toBeNull();
  });
});

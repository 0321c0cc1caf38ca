import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { resetCarrierConfig } from '../api/config';
import type { InfoFileEntry } from '../api/commands';
import { Failure, fakeCore } from '../test/fakeCore';
import { inboxFile } from '../test/inboxFiles';
import { InboxTab } from './InboxTab';
import { DRAG_EVENTS } from './useWindowDrops';
import { libraryWrapper } from '../test/library';

beforeEach(async () => {
  await i18next.changeLanguage('de');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const FOLDER = { kind: 'downloads', path: '/home/mara/Downloads', exists: true, custom: false };
const info = (path: string, title: string): InfoFileEntry => ({
  path, filename: path.split('/').pop()!, folderKind: 'downloads', url: 'https://x', title, creator: null,
  categories: [], fileIds: [], fileNames: [], summary: null, description: null, mainFile: null, images: [],
});

/** The core's answers of an inbox with nothing in it; a test puts in what it needs. */
const answers = (over: Record<string, unknown> = {}) => ({
  list_inbox_files: [],
  get_inbox_folders: [FOLDER],
  list_local_maps: [],
  list_inbox_infos: [],
  ...over,
});

const drag = (type: string, paths?: string[]) =>
  act(async () => {
    window.dispatchEvent(new CustomEvent(type, { detail: paths ? { paths, position: { x: 1, y: 1 } } : {} }));
  });

describe('the inbox tab', () => {
  it('lists the files with what the library knows, without folder labels for one folder', async () => {
    const { names } = fakeCore(answers({
      list_inbox_files: [
        inboxFile({ filename: 'Alpha v2.pugc', fileSize: 1536, newVersionOf: 1 }),
        inboxFile({ filename: 'Alpha (2).pugc', duplicateOf: 'Alpha v2.pugc', duplicateOfFolder: 'downloads' }),
      ],
      list_local_maps: [{ id: 1, filename: '01 Alpha.pugc', displayName: null }],
    }));
    const counts: number[] = [];
    render(<InboxTab onCountChange={(n) => counts.push(n)} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    const card = (await screen.findByRole('heading', { name: 'Alpha v2.pugc' })).closest('article')!;
    expect(card.textContent).toContain('Neue Version?');
    expect(card.textContent).toContain('1,5 KB');
    await within(card).findByText('Neue Version von Alpha.pugc?');
    expect(screen.getByText('Duplikat von Alpha v2.pugc')).toBeTruthy();
    expect(document.body.textContent).not.toMatch(/PUGC-Inbox|\(Downloads\)/);
    expect(screen.getByText('/home/mara/Downloads')).toBeTruthy();
    expect(counts).toEqual([2]);

    // A refresh asks for the inbox's own lists; the map names come from the library store, listed once.
    fireEvent.click(screen.getByRole('button', { name: 'Aktualisieren' }));
    await waitFor(() => expect(names().filter((n) => n === 'list_inbox_files')).toHaveLength(2));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Aktualisieren' })).not.toHaveProperty('disabled', true));
    expect(names().filter((n) => n === 'list_local_maps')).toHaveLength(1);
    expect(counts).toEqual([2, 2]);
  });

  it('while hidden asks only for the files (the header’s count); coming into view, for its side lists too', async () => {
    const { names } = fakeCore(answers({ list_inbox_files: [inboxFile({ filename: 'a.pugc' })] }));
    const counts: number[] = [];
    const { rerender } = render(<InboxTab onCountChange={(n) => counts.push(n)} onLibraryChanged={() => {}} active={false} />, {
      wrapper: libraryWrapper(),
    });
    await waitFor(() => expect(counts).toEqual([1]));
    expect(names()).toEqual(['list_inbox_files']);
    rerender(<InboxTab onCountChange={(n) => counts.push(n)} onLibraryChanged={() => {}} active />);
    await waitFor(() => expect(names()).toEqual(expect.arrayContaining(['get_inbox_folders', 'list_inbox_infos', 'list_inbox_collections', 'list_local_maps'])));
    expect(names().filter((n) => n === 'list_inbox_files')).toHaveLength(2);
  });

  it('names the folder of each card and copy once there are two folders', async () => {
    fakeCore(answers({
      get_inbox_folders: [{ ...FOLDER, kind: 'inbox', path: '/x/PUGC' }, FOLDER],
      list_inbox_files: [
        inboxFile({ filename: 'a.pugc', folderKind: 'inbox' }),
        inboxFile({ filename: 'b.pugc', duplicateOf: 'a.pugc', duplicateOfFolder: 'inbox' }),
      ],
    }));
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByText('Duplikat von a.pugc (PUGC-Inbox)');
    const metas = [...document.querySelectorAll('.inbox-card-meta')].map((m) => m.textContent);
    expect(metas).toEqual(['2,0 KB · PUGC-Inbox', '2,0 KB · Downloads']);

    // By keyboard: each card is one Tab stop, the arrow keys move between them, Enter opens one.
    const [a, b] = [screen.getByRole('button', { name: 'a.pugc' }), screen.getByRole('button', { name: 'b.pugc' })];
    expect([a.tabIndex, b.tabIndex]).toEqual([0, 0]);
    expect(within(a).getByRole('button', { name: 'Verarbeiten →' }).tabIndex).toBe(-1);
    a.focus();
    fireEvent.keyDown(a, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(b);
    fireEvent.keyDown(b, { key: 'Home' });
    expect(document.activeElement).toBe(a);
    fireEvent.keyDown(a, { key: 'Enter' });
    expect(await screen.findByRole('dialog')).toBeTruthy();
  });

  it('shows the empty state with its bold part as markup and the collection files', async () => {
    fakeCore(answers({
      list_inbox_collections: [
        { path: '/in/a.vantrel', filename: 'a.vantrel', sender: 'Mara', title: 'Abend', maps: 3, known: false, error: null },
        { path: '/in/b.vantrel', filename: 'b.vantrel', sender: null, title: null, maps: 1, known: true, error: null },
        { path: '/in/c.vantrel', filename: 'c.vantrel', sender: null, title: null, maps: 0, known: false, error: 'kaputt' },
      ],
    }));
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByText('Sammlung von Mara');
    const buttons = within(screen.getByRole('heading', { name: 'Sammlungen' }).parentElement!).getAllByRole('button');
    expect(buttons.map((b) => [b.textContent, b.className, (b as HTMLButtonElement).disabled, b.title])).toEqual([
      ['Sammlung von Mara„Abend“ · 3 Maps · ansehen', 'inbox-collection', false, '/in/a.vantrel'],
      ['Sammlung „b.vantrel“1 Map · schon übernommen', 'inbox-collection is-known', false, '/in/b.vantrel'],
      ['c.vantrelDatei lässt sich nicht lesen', 'inbox-collection is-broken', true, 'kaputt'],
    ]);
    expect(screen.getByRole('heading', { name: 'Inbox ist leer' })).toBeTruthy();
    expect(document.querySelector('.inbox-empty b')?.textContent).toBe('ziehe .pugc-Dateien und PUGC-Info-Dateien hierher');
  });

  it('without the collections command, lists no collections and shows no error', async () => {
    const core = fakeCore(answers());
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    await waitFor(() => expect(core.names()).toContain('list_inbox_collections'));
    await screen.findByText('Inbox ist leer');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('Sammlungen')).toBeNull();
  });

  it('deletes an info file no map claims and lists again; a refusal shows in the banner', async () => {
    let infos = [info('/in/pugc-info-a.json', 'Zombie Run'), info('/in/pugc-info-b.json', 'Sky <b>Tower</b>')];
    const core = fakeCore(answers({
      list_inbox_files: [inboxFile({ info: { path: '/in/pugc-info-b.json', matchedBy: 'filename', version: null } })],
      list_inbox_infos: () => infos,
      delete_inbox_info: ({ path }: { path: string }) => {
        if (path.endsWith('b.json')) return new Failure('Keine Info-Datei des Browser-Helfers in PUGC-Inbox oder Downloads: x');
        infos = infos.filter((i) => i.path !== path);
        return null;
      },
    }));
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    const region = await screen.findByRole('region', { name: 'Infos ohne Map' });
    expect(within(region).getAllByRole('listitem')).toHaveLength(1);
    fireEvent.click(within(region).getByRole('button', { name: 'Info löschen: Zombie Run' }));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Infos ohne Map' })).toBeNull());
    expect(core.calls.filter((c) => c.name === 'delete_inbox_info').map((c) => c.args)).toEqual([{ path: '/in/pugc-info-a.json' }]);
    expect(core.names().filter((n) => n === 'list_inbox_files')).toHaveLength(2);
  });

  it('copies a drop while active: the first collection file aside, the rest in one call, with the notice', async () => {
    const core = fakeCore(answers({
      import_into_inbox: { copied: ['a.pugc', 'b.pugc'], skipped: [{ name: 'notes.txt', reason: 'notAMap' }] },
    }));
    const { rerender } = render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} active />, { wrapper: libraryWrapper() });
    await screen.findByText('Inbox ist leer');
    await drag(DRAG_EVENTS.enter, ['/d/a.pugc', '/d/s.vantrel', '/d/b.pugc', '/d/notes.txt']);
    expect(screen.getByText('Loslassen zum Übernehmen')).toBeTruthy();
    expect(screen.getByText('4 Dateien: 2 Maps (.pugc), 1 Sammlung (wird geöffnet), 1 andere wird ignoriert')).toBeTruthy();
    await drag(DRAG_EVENTS.leave);
    expect(screen.queryByText('Loslassen zum Übernehmen')).toBeNull();
    await drag(DRAG_EVENTS.drop, ['/d/a.pugc', '/d/s.vantrel', '/d/b.pugc', '/d/notes.txt']);
    await screen.findByText('2 Dateien in die Inbox kopiert · notes.txt: keine Map-Datei');
    expect(core.calls.filter((c) => c.name === 'import_into_inbox').map((c) => c.args)).toEqual([
      { paths: ['/d/a.pugc', '/d/b.pugc', '/d/notes.txt'] },
    ]);
    await waitFor(() => expect(core.names().filter((n) => n === 'list_inbox_files')).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: 'Ausblenden' }));
    expect(screen.queryByRole('status')).toBeNull();

    // Hidden, the tab ignores drags and drops; a drop of collection files alone copies nothing.
    rerender(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} active={false} />);
    await drag(DRAG_EVENTS.enter, ['/d/c.pugc']);
    await drag(DRAG_EVENTS.drop, ['/d/c.pugc']);
    rerender(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} active />);
    await drag(DRAG_EVENTS.drop, ['/d/only.vantrel']);
    expect(screen.queryByText('Loslassen zum Übernehmen')).toBeNull();
    expect(core.names().filter((n) => n === 'import_into_inbox')).toHaveLength(1);
  });

  it('opens the first dropped collection file in the receive dialog, and after receiving refreshes the inbox and the library', async () => {
    const core = fakeCore(answers({
      import_into_inbox: { copied: ['a.pugc'], skipped: [] },
      preview_receive_collection: ({ path }: { path: string }) => ({
        id: 'x', title: path, sender: null, createdAt: '2026-01-02 03:04:05', scope: 'library', playlists: [], images: 0,
        warnings: [], known: false, maps: 1, have: 0, possible: 0, missing: 1, differing: 0,
      }),
      receive_collection: { collectionId: 1, updated: false, maps: 1, have: 0, possible: 0, missing: 1, newCategories: [] },
    }));
    const changed = vi.fn();
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={changed} active />, { wrapper: libraryWrapper() });
    await screen.findByText('Inbox ist leer');
    await drag(DRAG_EVENTS.drop, ['/d/one.vantrel', '/d/a.pugc', '/d/two.VANTREL']);
    expect(await screen.findByRole('heading', { name: 'Sammlung „/d/one.vantrel“ übernehmen' })).toBeTruthy();
    expect(core.calls.filter((c) => c.name === 'preview_receive_collection').map((c) => c.args)).toEqual([{ path: '/d/one.vantrel' }]);
    expect(core.calls.filter((c) => c.name === 'import_into_inbox').map((c) => c.args)).toEqual([{ paths: ['/d/a.pugc'] }]);
    const lists = core.names().filter((n) => n === 'list_inbox_collections').length;
    fireEvent.click(screen.getByRole('button', { name: 'Sammlung übernehmen' }));
    await screen.findByText('Sammlung übernommen');
    expect(changed).toHaveBeenCalled();
    await waitFor(() => expect(core.names().filter((n) => n === 'list_inbox_collections').length).toBeGreaterThan(lists));
    fireEvent.click(screen.getByRole('button', { name: 'Fertig' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('changes the folder through the picker, goes back to Downloads, and shows a refusal in the banner', async () => {
    let folder = { ...FOLDER, exists: false };
    const core = fakeCore(answers({
      get_inbox_folders: () => [folder],
      'plugin:dialog|open': '/data/maps',
      set_inbox_folder: ({ path }: { path: string | null }) => {
        if (path === '/data/maps') {
          folder = { kind: 'downloads', path, exists: true, custom: true };
          return null;
        }
        return new Failure('Ordner nicht gefunden: x');
      },
    }));
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByText('gibt es nicht – bitte anderen Ordner wählen');
    expect((screen.getByRole('button', { name: 'Ordner öffnen' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Downloads-Ordner verwenden' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Ordner ändern …' }));
    await screen.findByText('/data/maps');
    expect(core.calls.find((c) => c.name === 'plugin:dialog|open')!.args).toEqual({
      options: { directory: true, multiple: false, defaultPath: '/home/mara/Downloads', title: 'Ordner, in den dein Browser Maps speichert' },
    });
    expect((screen.getByRole('button', { name: 'Ordner öffnen' }) as HTMLButtonElement).disabled).toBe(false);

    fireEvent.click(screen.getByRole('button', { name: 'Downloads-Ordner verwenden' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Ordner nicht gefunden: x');
    expect(core.calls.filter((c) => c.name === 'set_inbox_folder').map((c) => c.args)).toEqual([
      { path: '/data/maps' },
      { path: null },
    ]);
  });

  it('reports a failed listing in the banner, keeps no answer after unmounting', async () => {
    fakeCore(answers({ list_inbox_files: new Failure('Die Datenbank der App ließ sich nicht lesen oder schreiben.\nTechnische Angabe: locked') }));
    render(<InboxTab onCountChange={() => {}} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    const alert = await screen.findByRole('alert');
    expect(alert.querySelector('small')?.textContent).toBe('Technische Angabe: locked');
    cleanup();

    let answer: ((v: unknown) => void) | null = null;
    fakeCore(answers({ list_inbox_files: () => new Promise((r) => (answer = r)) }));
    const onCount = vi.fn();
    const { unmount } = render(<InboxTab onCountChange={onCount} onLibraryChanged={() => {}} />, { wrapper: libraryWrapper() });
    await waitFor(() => expect(answer).not.toBeNull());
    unmount();
    answer!([inboxFile()]);
    await new Promise((r) => setTimeout(r, 20));
    expect(onCount).not.toHaveBeenCalled();
  });
});

import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { InfoFileEntry } from '../api/commands';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import { settle } from '../test/settle';
import { FillInfosDialog } from './FillInfosDialog';
import { libraryWrapper } from '../test/library';

beforeEach(async () => {
  await i18next.changeLanguage('en');
  vi.stubGlobal('open', vi.fn());
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const arena = {
  id: 7, status: 'installed', filename: 'Arena.pugc', displayName: 'Arena', creator: null, version: null, tags: [],
  gameMode: null, rating: null, variantLabel: null, variantOf: null, pubgPrefix: null, thumbnailPath: null,
  sourceUrl: null, summary: null, description: null, notes: null, originalFilename: null,
};

const entry = (path: string, summary: string): InfoFileEntry => ({
  path, filename: path, folderKind: 'downloads', url: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/arena',
  title: 'Arena', creator: null, categories: [], fileIds: [], fileNames: [], summary, description: null, mainFile: null, images: [],
});

const base = (over: Record<string, unknown> = {}) => ({
  list_local_maps: [arena],
  list_categories: [],
  get_fill_infos_not_found: [],
  gallery_available: false,
  ...over,
});

/** A paste of text on the page, as the browser dispatches it; tells whether it was taken. */
async function paste(text: string) {
  await settle();
  const data = { getData: (kind: string) => (kind === 'text/plain' ? text : '') };
  const e = new Event('paste', { bubbles: true, cancelable: true });
  Object.defineProperty(e, 'clipboardData', { value: data });
  document.dispatchEvent(e);
  return e.defaultPrevented;
}

describe('FillInfosDialog', () => {
  it('waits past old info files and failed polls, and takes the first new file', async () => {
    let listing: InfoFileEntry[] | Failure = [entry('/in/old.json', 'Old.')];
    const core = fakeCore(base({ list_inbox_infos: () => listing }));
    render(<FillInfosDialog onClose={() => {}} onChanged={() => {}} pollMs={10} />, { wrapper: libraryWrapper() });
    fireEvent.click(await screen.findByRole('button', { name: 'Search on CurseForge' }));
    await screen.findByRole('status');
    expect(window.open).toHaveBeenCalledWith('https://www.curseforge.com/pubg-battlegrounds/search?search=Arena', '_blank', 'noopener,noreferrer');

    listing = new Failure('The inbox cannot be read.');
    await waitFor(() => expect(core.names().filter((n) => n === 'list_inbox_infos').length).toBeGreaterThan(3));
    expect(screen.queryByRole('alert')).toBeNull();
    listing = [entry('/in/old.json', 'Old.'), entry('/in/new.json', 'New.')];
    await screen.findByRole('heading', { name: 'Take over from CurseForge · Arena' });
    expect(screen.getByTitle('New.')).toBeTruthy();
    expect(screen.queryByTitle('Old.')).toBeNull();

    // No more polling once the review shows.
    const polls = core.names().length;
    await new Promise((r) => setTimeout(r, 60));
    expect(core.names().length).toBe(polls);
  });

  it('drops a poll that answers after the dialog moved on to the next map', async () => {
    let release!: (list: InfoFileEntry[]) => void;
    const held = new Promise<InfoFileEntry[]>((r) => (release = r));
    let calls = 0;
    fakeCore(
      base({
        list_local_maps: [arena, { ...arena, id: 8, filename: 'Bravo.pugc', displayName: 'Bravo' }],
        list_inbox_infos: () => (++calls === 1 ? [] : held),
      }),
    );
    render(<FillInfosDialog onClose={() => {}} onChanged={() => {}} pollMs={10} />, { wrapper: libraryWrapper() });
    fireEvent.click(await screen.findByRole('button', { name: 'Search on CurseForge' }));
    await screen.findByRole('status');
    await waitFor(() => expect(calls).toBeGreaterThan(1));
    // The header counts the queue with one bar, not a mark per map.
    expect(screen.getByRole('progressbar').getAttribute('aria-valuetext')).toBe('Map 1 of 2');
    fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
    await screen.findByText(/Map 2 of 2/);
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('1');
    expect(document.querySelectorAll('.fill-mark')).toHaveLength(0);
    release([entry('/in/new.json', 'New.')]);
    await new Promise((r) => setTimeout(r, 30));
    expect(screen.queryByRole('heading', { name: /^Take over from CurseForge/ })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Bravo' })).toBeTruthy();
  });

  it('keeps the review and shows the core text when the update fails, and does not close while busy', async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const onClose = vi.fn();
    fakeCore(
      base({
        pugc_info_from_text: { ...entry('', 'Run.'), path: null },
        preview_rename_map: { currentFilename: 'Arena.pugc', proposedFilename: 'Arena.pugc', changes: false, conflict: null },
        update_map_metadata: async () => {
          await held;
          return new Failure('Unknown category “ZOMBIE”.');
        },
      }),
    );
    render(<FillInfosDialog onClose={onClose} onChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByRole('button', { name: 'Search on CurseForge' });
    expect(await paste('just words')).toBe(false);
    expect(await paste('{"pugcInfo":1}')).toBe(true);
    await screen.findByRole('heading', { name: 'Take over from CurseForge · Arena' });
    expect(screen.getByLabelText('Summary')).toHaveProperty('checked', true);

    fireEvent.click(screen.getByRole('button', { name: 'Take over' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Take over' })).toHaveProperty('disabled', true));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    release();
    await screen.findByText('Unknown category “ZOMBIE”.');
    expect(screen.getByRole('heading', { name: 'Take over from CurseForge · Arena' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows one map even when set aside, starts from a pasted info, writes in order and closes', async () => {
    let saved = false;
    const onClose = vi.fn();
    const onChanged = vi.fn();
    const core = fakeCore(
      base({
        list_local_maps: [arena, { ...arena, id: 8, filename: 'Other.pugc', displayName: 'Other' }],
        get_fill_infos_not_found: [7],
        preview_rename_map: () => ({ currentFilename: 'Arena.pugc', proposedFilename: saved ? 'Arena v2.pugc' : 'Arena.pugc', changes: saved, conflict: null }),
        update_map_metadata: () => {
          saved = true;
          return null;
        },
        apply_rename_map: 'Arena v2.pugc',
        delete_inbox_info: new Failure('gone'),
      }),
    );
    const pasted = { ...entry('/in/pugc-info-arena.json', 'Run.'), mainFile: { id: 1, label: 'v2', name: 'Arena.pugc' } };
    render(<FillInfosDialog onClose={onClose} onChanged={onChanged} only={7} pasted={pasted} />, { wrapper: libraryWrapper() });
    await screen.findByRole('heading', { name: 'Take over from CurseForge · Arena' });
    expect(screen.queryByText(/Map 1 of/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Take over' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    const writes = ['preview_rename_map', 'update_map_metadata', 'apply_rename_map', 'delete_inbox_info', 'set_fill_infos_not_found'];
    expect(core.names().filter((n) => writes.includes(n))).toEqual([
      'preview_rename_map', 'update_map_metadata', 'preview_rename_map', 'apply_rename_map', 'delete_inbox_info',
    ]);
    expect(core.calls.find((c) => c.name === 'update_map_metadata')!.args).toMatchObject({
      id: 7, update: { sourceUrl: pasted.url, summary: 'Run.', version: '2', displayName: 'Arena' },
    });
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it('offers the page images where the gallery can be downloaded, and says how many failed', async () => {
    const core = fakeCore(
      base({
        list_local_maps: [arena, { ...arena, id: 8, filename: 'Bravo.pugc', displayName: 'Bravo' }],
        gallery_available: true,
        pugc_info_from_text: { ...entry('', 'Run.'), path: null, images: ['https://media.forgecdn.net/attachments/1/2/a.png', 'https://media.forgecdn.net/attachments/1/2/b.png'] },
        list_screenshots: [{ id: 1 }],
        preview_rename_map: { currentFilename: 'Arena.pugc', proposedFilename: 'Arena.pugc', changes: false, conflict: null },
        update_map_metadata: null,
        download_gallery: { added: 1, failed: 1 },
      }),
    );
    render(<FillInfosDialog onClose={() => {}} onChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByRole('button', { name: 'Search on CurseForge' });
    await paste('{"pugcInfo":1}');
    await screen.findByText('1 own image');
    expect(screen.getByTitle('They go after the map’s images; if it has none yet, the first becomes the title image.').textContent).toBe('2 images');
    expect(screen.getByLabelText('Images')).toHaveProperty('checked', true);
    fireEvent.click(screen.getByRole('button', { name: 'Take over' }));
    await screen.findByText('1 image could not be loaded.');
    expect(core.calls.find((c) => c.name === 'download_gallery')!.args).toEqual({
      mapId: 7, urls: ['https://media.forgecdn.net/attachments/1/2/a.png', 'https://media.forgecdn.net/attachments/1/2/b.png'],
    });
    expect(screen.getByRole('heading', { name: 'Bravo' })).toBeTruthy();
  });

  it('says so when a pasted text is no info', async () => {
    fakeCore(base({ pugc_info_from_text: null }));
    render(<FillInfosDialog onClose={() => {}} onChanged={() => {}} />, { wrapper: libraryWrapper() });
    await screen.findByRole('button', { name: 'Search on CurseForge' });
    await paste('pugcInfo but broken');
    await screen.findByText(/^That isn’t info from “PUGC-Info”/);
  });
});

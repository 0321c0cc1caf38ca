import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { LocalMap, Screenshot } from '../api/commands';
import { fakeCore } from '../test/fakeCore';
import { mapRecord } from '../test/mapRecord';
import { settle } from '../test/settle';
import { MapFactSheet, type MapFactSheetProps } from './MapFactSheet';
import { PictureStrip } from './PictureStrip';
import { libraryWrapper } from '../test/library';

const base = mapRecord({
  creator: 'Bob', version: '1.2', tags: ['night'], rating: 3, sourceUrl: 'https://www.curseforge.com/pubg/maps/arena',
  summary: 'Short', description: 'Long text', fileHash: 'ab'.repeat(32), fileSize: 2048,
});

const shot = (id: number): Screenshot => ({ id, mapId: 7, path: `/d/screenshots/7/${id}.png`, isPrimary: id === 1, origin: 'external', addedAt: '', fit: null });

beforeEach(() => {
  void i18next.changeLanguage('en');
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(cleanup);

function sheet(map: LocalMap, answers: Record<string, unknown>, over: Partial<MapFactSheetProps> = {}) {
  const core = fakeCore({ list_map_versions: [], list_filename_history: [], ...answers });
  const props: MapFactSheetProps = {
    map,
    categories: [],
    playlists: [{ id: 9, name: 'Quick', position: 0, active: false, isFavorites: false, isQuick: true, mapIds: [], themeCategoryId: null, collectionId: null, archived: false }],
    allMaps: [map],
    onClose: vi.fn(),
    onEdit: vi.fn(),
    onChanged: vi.fn(),
    onOpenPlaylist: vi.fn(),
    onTag: vi.fn(),
    ...over,
  };
  render(<MapFactSheet {...props} />, { wrapper: libraryWrapper() });
  return { core, props };
}

async function paste(data: { files?: File[]; text?: string }) {
  await settle();
  const e = new Event('paste', { bubbles: true, cancelable: true });
  const items = (data.files ?? []).map((f) => ({ kind: 'file', type: f.type, getAsFile: () => f }));
  Object.defineProperty(e, 'clipboardData', { value: { items, getData: () => data.text ?? '' } });
  act(() => void window.dispatchEvent(e));
  return e;
}

const current = () => screen.getAllByRole('button', { name: /^Image \d$/ }).findIndex((b) => b.getAttribute('aria-current') === 'true');

// The helper's info as `pugc_info_from_text` answers it, and what the fill-infos dialog asks when it opens.
const info = { url: 'https://www.curseforge.com/pubg/maps/arena', title: 'Arena (site)', creator: null, categories: [], fileIds: [], fileNames: [], summary: 'From the page.', description: null, mainFile: null, images: [], path: null };
const fillAnswers = { list_local_maps: [base], list_categories: [], get_fill_infos_not_found: [], gallery_available: false, list_inbox_infos: [] };

describe('the fact sheet', () => {
  it('pastes two images one after the other and shows the second', async () => {
    let list = [shot(1)];
    const { core, props } = sheet(base, {
      list_screenshots: () => list,
      add_screenshot_bytes: () => {
        const id = list.length + 1;
        list = [...list, shot(id)];
        return id;
      },
    });
    await screen.findByRole('button', { name: 'Show image full screen' });
    const png = (n: string) => new File([new Uint8Array([137, 80, 78, 71])], n, { type: 'image/png' });
    const e = await paste({ files: [png('a.png'), png('b.png')] });
    expect(e.defaultPrevented).toBe(true);
    await waitFor(() => expect(current()).toBe(2));
    const adds = core.calls.filter((c) => c.name === 'add_screenshot_bytes');
    expect(adds.map((c) => [c.headers['map-id'], c.headers['image-origin']])).toEqual([['7', 'external'], ['7', 'external']]);
    expect(props.onChanged).toHaveBeenCalledTimes(1);
  });

  it('leaves text without the helper mark alone; a pasted info opens the dialog for this map over the sheet, which rests until Escape closes it', async () => {
    const { core, props } = sheet(base, { list_screenshots: [], pugc_info_from_text: info, set_favorite: null, ...fillAnswers });
    await screen.findByText('Copy an image in your browser and paste it here with Ctrl+V');
    expect((await paste({ text: 'just words' })).defaultPrevented).toBe(false);
    expect(core.names()).not.toContain('pugc_info_from_text');

    // An open menu goes when the dialog comes: it would lie under it and take its Escape.
    fireEvent.click(screen.getByRole('button', { name: /^Playlists/ }));
    screen.getByRole('menu');
    expect((await paste({ text: '{"pugcInfo":1}' })).defaultPrevented).toBe(true);
    const dialog = await screen.findByRole('dialog', { name: 'Fill in infos' });
    await within(dialog).findByText('From CurseForge: Arena (site)');
    expect(screen.queryByRole('menu')).toBeNull();
    // One map: no progress and no "Skip"; the core answered all it was asked.
    expect(within(dialog).queryByText(/^ · Map/)).toBeNull();
    expect(within(dialog).queryByRole('button', { name: 'Skip' })).toBeNull();
    expect(within(dialog).queryByRole('alert')).toBeNull();
    expect(core.calls.filter((c) => c.name === 'list_local_maps')).toHaveLength(1);

    // While the dialog is open the sheet's keys and pastes rest.
    fireEvent.keyDown(window, { key: 'f' });
    await paste({ text: '{"pugcInfo":2}' });
    expect(core.names().filter((n) => n === 'set_favorite' || n === 'pugc_info_from_text')).toEqual(['pugc_info_from_text']);

    // Escape closes the dialog alone; then the sheet's keys and pastes work again.
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Fill in infos' })).toBeNull();
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'f' });
    await waitFor(() => expect(core.calls.find((c) => c.name === 'set_favorite')?.args).toEqual({ mapId: 7, on: true }));
    expect((await paste({ text: '{"pugcInfo":3}' })).defaultPrevented).toBe(true);
    await screen.findByRole('dialog', { name: 'Fill in infos' });
  });

  it('a pasted info ends the full-screen view, which would lie over the dialog', async () => {
    sheet(base, { list_screenshots: [shot(1)], pugc_info_from_text: info, ...fillAnswers });
    fireEvent.click(await screen.findByRole('button', { name: 'Show image full screen' }));
    screen.getByRole('dialog', { name: 'Full screen' });
    await paste({ text: '{"pugcInfo":1}' });
    await screen.findByRole('dialog', { name: 'Fill in infos' });
    expect(screen.queryByRole('dialog', { name: 'Full screen' })).toBeNull();
  });

  it('takes E, F and B outside text fields only; arrows wrap around', async () => {
    const { core, props } = sheet(base, { list_screenshots: [shot(1), shot(2), shot(3)], set_favorite: null, set_quick_collection: null });
    await screen.findByRole('button', { name: 'Image 3' });
    const input = document.body.appendChild(document.createElement('input'));
    input.focus();
    fireEvent.keyDown(input, { key: 'e' });
    expect(props.onEdit).not.toHaveBeenCalled();
    input.blur();
    fireEvent.keyDown(window, { key: 'E' });
    expect(props.onEdit).toHaveBeenCalledWith();
    fireEvent.keyDown(window, { key: 'f' });
    fireEvent.keyDown(window, { key: 'b' });
    await waitFor(() => expect(core.calls.filter((c) => c.name.startsWith('set_')).map((c) => c.args)).toEqual([{ mapId: 7, on: true }, { mapIds: [7], on: true }]));
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    expect(current()).toBe(2);
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(current()).toBe(0);
    input.remove();
  });

  it('a trashed map reads only: no fit switch, no front item or fit items, no keys or pastes; arrows and full screen work', async () => {
    const trashed = { ...base, status: 'trashed', trashedAt: '2026-02-03 10:00:00' } as LocalMap;
    const { core, props } = sheet(trashed, { list_screenshots: [shot(1), shot(2)] });
    await screen.findByRole('button', { name: 'Image 2' });
    screen.getByText('In the trash since 3 Feb 2026');
    expect(screen.queryByRole('group', { name: 'Image view' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Image 2' }));
    expect(screen.getByRole('menuitem', { name: /Move to front/ })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('menuitemcheckbox')).toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.keyDown(window, { key: 'e' });
    await paste({ files: [new File([new Uint8Array([1])], 'a.png', { type: 'image/png' })] });
    expect(props.onEdit).not.toHaveBeenCalled();
    expect(core.names()).not.toContain('add_screenshot_bytes');
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(current()).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Show image full screen' }));
    screen.getByRole('dialog', { name: 'Full screen' });
  });

  it('file details: the versions list acts unless the map is in the trash; the in-game number row', async () => {
    Element.prototype.scrollIntoView = vi.fn();
    const version = (id: number, label: string, isCurrent: boolean) => ({
      id, mapId: 7, fileHash: `h${id}`, fileSize: 10, fileMtime: null, versionLabel: label, labelSource: 'filename',
      originalFilename: null, storedFilename: isCurrent ? null : `Arena v${label}.pugc`, isCurrent, addedAt: `2026-01-0${id} 10:00:00`,
    });
    const versions = [version(1, '2', true), version(2, '1', false)];
    const numbered = { ...base, pubgPrefix: '03 ', filename: '03 Arena.pugc', proposedFilename: '03 Arena.pugc' } as LocalMap;
    const { core, props } = sheet(numbered, { list_screenshots: [], list_map_versions: versions, activate_map_version: null });
    fireEvent.click(await screen.findByRole('button', { name: '2 versions' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Activate' }));
    await waitFor(() => expect(core.calls.find((c) => c.name === 'activate_map_version')?.args).toEqual({ versionId: 2 }));
    await waitFor(() => expect(props.onChanged).toHaveBeenCalled());
    screen.getByRole('button', { name: 'Delete' });
    const row = screen.getByText('In PUBG at position 03 – the app puts it in front of the file name').closest('.fact-row')!;
    expect(row.querySelector('.fact-key')!.textContent).toBe('Number');
    cleanup();
    // Under the sheet's own keys, which share the edit dialog's words.
    const kept = i18next.t('map.numberValue');
    i18next.addResource('en', 'translation', 'map.numberValue', 'Sheet number {{number}}');
    sheet(numbered, { list_screenshots: [], list_map_versions: versions });
    fireEvent.click(await screen.findByRole('button', { name: '2 versions' }));
    await screen.findByText('Sheet number 03');
    i18next.addResource('en', 'translation', 'map.numberValue', kept);
    cleanup();

    sheet({ ...base, status: 'trashed', trashedAt: '2026-02-03 10:00:00' } as LocalMap, { list_screenshots: [], list_map_versions: versions });
    fireEvent.click(await screen.findByRole('button', { name: '2 versions' }));
    await screen.findByText('current');
    expect(screen.queryByRole('button', { name: 'Activate' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Delete' })).toBeNull();
  });

  it("draws the category's icon in the stage chip and the facts' chip", async () => {
    const tdm = { id: 1, name: 'TDM', sortOrder: 1, keywords: [], builtin: true, builtinKey: 'tdm', color: '#2fb2ff', icon: 'crosshair' };
    sheet({ ...base, gameMode: 'TDM' } as LocalMap, { list_screenshots: [] }, { categories: [tdm] });
    await screen.findByText('Copy an image in your browser and paste it here with Ctrl+V');
    const icons = [...document.querySelectorAll('.sheet-cat-chip svg, .sheet-chip svg')].map((s) => s.getAttribute('data-icon'));
    expect(icons).toEqual(['crosshair', 'crosshair']);
  });

  it('Escape closes the picture menu, then the full-screen view, then the sheet', async () => {
    const { props } = sheet(base, { list_screenshots: [shot(1), shot(2)] });
    fireEvent.contextMenu(await screen.findByRole('button', { name: 'Image 2' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Show image full screen/ }));
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Image 1' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    screen.getByRole('dialog', { name: 'Full screen' });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Full screen' })).toBeNull();
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('moving the third picture to the front keeps it current and reloads after a refusal', async () => {
    let refuse = false;
    const { core } = sheet(base, {
      list_screenshots: () => [shot(1), shot(2), shot(3)],
      reorder_screenshots: () => (refuse ? Promise.reject('The images have changed in the meantime — please try again.') : null),
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Image 3' }));
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Image 3' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Move to front/ }));
    const first = screen.getAllByRole('button', { name: /^Image \d$/ })[0];
    expect(first.querySelector('img')!.getAttribute('src')).toContain('3.png');
    expect(first.textContent).toBe('Title image');
    expect(current()).toBe(0);
    await waitFor(() => expect(core.calls.find((c) => c.name === 'reorder_screenshots')?.args).toEqual({ mapId: 7, ids: [3, 1, 2] }));

    refuse = true;
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Image 2' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Move to front/ }));
    await screen.findByText('The images have changed in the meantime — please try again.');
    await waitFor(() => expect(screen.getAllByRole('button', { name: /^Image \d$/ })[0].querySelector('img')!.getAttribute('src')).toContain('1.png'));
  });
});

describe('the picture strip', () => {
  // Thumbnails of 100 px from x = 0.
  function strip() {
    const onSelect = vi.fn();
    const onReorder = vi.fn();
    render(<PictureStrip shots={[shot(1), shot(2), shot(3)]} index={0} onSelect={onSelect} onReorder={onReorder} onMenu={vi.fn()} />);
    const thumbs = screen.getAllByRole('button');
    thumbs.forEach((el, i) => {
      el.getBoundingClientRect = () => ({ left: i * 100, width: 100, right: i * 100 + 100, top: 0, bottom: 56, height: 56, x: i * 100, y: 0, toJSON: () => null });
    });
    const drag = (from: number, to: number) => {
      fireEvent.pointerDown(thumbs[from], { button: 0, clientX: from * 100 + 50 });
      fireEvent.pointerMove(window, { buttons: 1, clientX: to });
      fireEvent.pointerUp(window, { clientX: to });
      fireEvent.click(thumbs[from]);
    };
    return { onSelect, onReorder, drag };
  }

  it('selects after a move of under 5 pixels, and changes nothing on its own slot or the next', () => {
    const { onSelect, onReorder, drag } = strip();
    drag(1, 154);
    expect(onSelect).toHaveBeenCalledWith(1);
    onSelect.mockClear();
    drag(1, 110);
    drag(1, 200);
    expect(onReorder).not.toHaveBeenCalled();
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('puts the dragged picture at the slot and swallows the click that follows', () => {
    const { onSelect, onReorder, drag } = strip();
    drag(2, 20);
    expect(onReorder).toHaveBeenCalledWith([3, 1, 2]);
    drag(0, 290);
    expect(onReorder).toHaveBeenLastCalledWith([2, 3, 1]);
    expect(onSelect).not.toHaveBeenCalled();
  });
});

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { Screenshot } from '../api/commands';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import { ImagesManager } from './ImagesManager';

const pic = (id: number, isPrimary = false, origin: 'own' | 'external' = 'external'): Screenshot => ({
  id, mapId: 7, path: `/data/screenshots/7/${id}.png`, isPrimary, origin, addedAt: '2024-03-15 10:00:00', fit: null,
});

/** A map's pictures as the core keeps them, changed by the picture commands. */
function pictures(start: Screenshot[]) {
  let list = start;
  return {
    list_screenshots: () => list,
    set_primary_screenshot: ({ id }: { id: number }) => {
      list = list.map((s) => ({ ...s, isPrimary: s.id === id }));
      return null;
    },
    delete_screenshot: ({ id }: { id: number }) => {
      const gone = list.find((s) => s.id === id);
      list = list.filter((s) => s.id !== id);
      if (gone?.isPrimary && list.length > 0) list[0] = { ...list[0], isPrimary: true };
      return null;
    },
    set_screenshot_origin: ({ id, origin }: { id: number; origin: 'own' | 'external' }) => {
      list = list.map((s) => (s.id === id ? { ...s, origin } : s));
      return null;
    },
  };
}

const drag = (kind: 'enter' | 'drop' | 'leave', paths: string[] = []) =>
  act(() => {
    window.dispatchEvent(new CustomEvent(`vantrel:drag-${kind}`, { detail: { paths } }));
  });

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the pictures strip', () => {
  it('orders by id, moves the star, marks on a double click and removes on the next click, telling the title each time', async () => {
    const core = fakeCore(pictures([pic(9), pic(4, true), pic(6, false, 'own')]));
    const onTitle = vi.fn();
    render(<ImagesManager mapId={7} onTitleChanged={onTitle} />);
    await screen.findAllByRole('button', { name: 'Title image' });
    const images = () => Array.from(document.querySelectorAll('.screenshot img')).map((i) => i.getAttribute('src'));
    expect(images().map((s) => /7%2F(\d)\.png/.exec(s!)![1])).toEqual(['4', '6', '9']);
    expect(screen.getByRole('button', { name: 'Own' })).toHaveProperty('className', expect.stringContaining('is-own'));

    const stars = () => screen.getAllByRole('button', { name: 'Title image' });
    expect(stars().map((b) => b.textContent)).toEqual(['★', '☆', '☆']);
    fireEvent.click(stars()[2], { detail: 1 });
    await waitFor(() => expect(onTitle).toHaveBeenLastCalledWith('/data/screenshots/7/9.png'));
    expect(stars().map((b) => b.textContent)).toEqual(['☆', '☆', '★']);

    // A double click: the first click marks, the second is ignored.
    const remove = () => screen.getAllByRole('button', { name: /Remove image|Really remove\?/ });
    fireEvent.click(remove()[0], { detail: 1 });
    fireEvent.click(remove()[0], { detail: 2 });
    expect(remove()[0].textContent).toBe('Remove?');
    expect(remove()[0].getAttribute('aria-label')).toBe('Really remove?');
    expect(core.names()).not.toContain('delete_screenshot');
    // Marking another moves the mark.
    fireEvent.click(remove()[1], { detail: 1 });
    expect(remove().map((b) => b.textContent)).toEqual(['✕', 'Remove?', '✕']);
    fireEvent.click(remove()[1], { detail: 1 });
    await waitFor(() => expect(remove()).toHaveLength(2));
    expect(core.calls.find((c) => c.name === 'delete_screenshot')?.args).toEqual({ id: 6 });

    fireEvent.click(screen.getAllByRole('button', { name: 'External' })[0], { detail: 1 });
    await waitFor(() => expect(core.calls.find((c) => c.name === 'set_screenshot_origin')?.args).toEqual({ id: 4, origin: 'own' }));

    // The last pictures go: the title is null.
    for (const n of [2, 1]) {
      fireEvent.click(remove()[0], { detail: 1 });
      fireEvent.click(remove()[0], { detail: 1 });
      await waitFor(() => expect(document.querySelectorAll('.screenshot')).toHaveLength(n - 1));
    }
    expect(onTitle).toHaveBeenLastCalledWith(null);
    expect(document.querySelector('.screenshot-list')).toBeNull();
  });

  it('adds the image files of a drop one by one and says which failed; a drop without images adds nothing', async () => {
    const core = fakeCore({
      list_screenshots: [],
      add_screenshot_file: ({ path }: { path: string }) => (path.includes('bad') ? new Failure('Only PNG, JPEG or WebP images.') : 1),
    });
    render(<ImagesManager mapId={7} onTitleChanged={() => undefined} />);
    await waitFor(() => expect(core.names()).toContain('list_screenshots'));

    drag('enter', ['/x/a.png']);
    expect(screen.getByText('Drop to add images')).toBeTruthy();
    expect(document.querySelector('.screenshot-strip')!.className).toContain('is-drop-target');
    drag('drop', ['/x/a.png', '/x/notes.txt', '/x/bad.jpg', '/x/c.WEBP']);
    await screen.findByText('2 of 3 images added — bad.jpg: Only PNG, JPEG or WebP images.');
    expect(document.querySelector('.screenshot-strip')!.className).not.toContain('is-drop-target');
    const added = core.calls.filter((c) => c.name === 'add_screenshot_file').map((c) => c.args);
    expect(added).toEqual([
      { mapId: 7, path: '/x/a.png', origin: 'external' },
      { mapId: 7, path: '/x/bad.jpg', origin: 'external' },
      { mapId: 7, path: '/x/c.WEBP', origin: 'external' },
    ]);

    drag('drop', ['/x/notes.txt']);
    await screen.findByText('Drop images only: PNG, JPEG or WebP.');
    expect(core.calls.filter((c) => c.name === 'add_screenshot_file')).toHaveLength(3);
  });

  it('ignores drops while inactive and drops and pastes while the Steam picker is open', async () => {
    const core = fakeCore({ list_screenshots: [], list_steam_screenshots: { source: 'auto', found: false, truncated: false, shots: [] } });
    const { rerender } = render(<ImagesManager mapId={7} onTitleChanged={() => undefined} active={false} />);
    drag('enter', ['/x/a.png']);
    expect(document.querySelector('.is-drop-target')).toBeNull();
    drag('drop', ['/x/a.png']);
    rerender(<ImagesManager mapId={7} onTitleChanged={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Choose from Steam' }));
    await screen.findByText('Steam folder not found');
    drag('drop', ['/x/a.png']);
    const data = { types: ['Files'], items: [{ kind: 'file', type: 'image/png', getAsFile: () => new File([new Uint8Array([137])], 'p.png') }] };
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: data });
    document.body.dispatchEvent(paste);
    expect(paste.defaultPrevented).toBe(false);
    await new Promise((r) => setTimeout(r, 10));
    expect(core.names().filter((n) => n.startsWith('add_'))).toEqual([]);
  });

  it('sends a pasted image as raw bytes with the map and origin headers', async () => {
    const core = fakeCore({ list_screenshots: [], add_screenshot_bytes: 3 });
    render(<ImagesManager mapId={42} onTitleChanged={() => undefined} />);
    const data = { types: ['Files'], items: [{ kind: 'file', type: 'image/png', getAsFile: () => new File([new Uint8Array([137, 80])], '') }] };
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: data });
    document.body.dispatchEvent(paste);
    expect(paste.defaultPrevented).toBe(true);
    await waitFor(() => expect(core.names()).toContain('add_screenshot_bytes'));
    const call = core.calls.find((c) => c.name === 'add_screenshot_bytes')!;
    expect(call.headers).toMatchObject({ 'map-id': '42', 'image-origin': 'external', 'Content-Type': 'application/octet-stream' });
    expect(new Uint8Array(await (call.body as Blob).arrayBuffer())).toEqual(new Uint8Array([137, 80]));
  });

  it("in the window, where a pasted image comes without a file item, takes the window's clipboard image", async () => {
    const core = fakeCore({ list_screenshots: [], add_screenshot_bytes: 3, 'plugin:clipboard|read_image': new Uint8Array([137, 80, 78, 71]).buffer });
    resetCarrierConfig({ mode: 'window', ipcBase: 'http://core/ipc', assetBase: 'http://core/asset', token: '' });
    render(<ImagesManager mapId={42} onTitleChanged={() => undefined} />);
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: { types: [], items: [] } });
    document.body.dispatchEvent(paste);
    await waitFor(() => expect(core.names()).toContain('add_screenshot_bytes'));
    const call = core.calls.find((c) => c.name === 'add_screenshot_bytes')!;
    expect(call.headers).toMatchObject({ 'map-id': '42', 'image-origin': 'external' });
    expect(new Uint8Array(await (call.body as Blob).arrayBuffer())).toEqual(new Uint8Array([137, 80, 78, 71]));
  });

  it('places the add buttons on the host element', async () => {
    fakeCore({ list_screenshots: [] });
    const stage = document.createElement('div');
    document.body.append(stage);
    render(<ImagesManager mapId={7} onTitleChanged={() => undefined} buttonsTarget={stage} />);
    expect(stage.textContent).toContain('Choose image …');
    expect(document.querySelector('.screenshot-add')!.textContent).not.toContain('Choose image …');
    stage.remove();
  });
});

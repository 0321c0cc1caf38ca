import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetCarrierConfig } from './config';
import { pugcInfoFromText } from './commands';
import { fakeCore } from '../test/fakeCore';

afterEach(() => {
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

describe('the wrappers that shape an answer', () => {
  it('pugcInfoFromText gives a pasted info the shape of a listed one; no info stays null', async () => {
    const info = { url: 'https://www.curseforge.com/pubg/maps/arena', title: 'Arena', creator: null, categories: [], fileIds: [], fileNames: [], summary: null, description: null, mainFile: null, images: [] };
    let answer: unknown = { ...info, path: null };
    fakeCore({ pugc_info_from_text: () => answer });
    await expect(pugcInfoFromText('{"pugcInfo":1}')).resolves.toEqual({ ...info, path: '', filename: '', folderKind: 'downloads' });
    answer = { ...info };
    await expect(pugcInfoFromText('{"pugcInfo":1}')).resolves.toEqual({ ...info, path: '', filename: '', folderKind: 'downloads' });
    answer = { ...info, path: '/home/u/Downloads/pugc-info-arena.json' };
    expect((await pugcInfoFromText('{"pugcInfo":1}'))?.path).toBe('/home/u/Downloads/pugc-info-arena.json');
    answer = null;
    await expect(pugcInfoFromText('x pugcInfo')).resolves.toBeNull();
  });
});

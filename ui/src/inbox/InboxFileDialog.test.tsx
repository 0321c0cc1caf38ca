import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { resetCarrierConfig } from '../api/config';
import { fakeCore } from '../test/fakeCore';
import { inboxFile } from '../test/inboxFiles';
import { InboxFileDialog } from './InboxFileDialog';

beforeEach(async () => {
  await i18next.changeLanguage('en');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const proposal = (name: string) => ({
  proposedFilename: `${name}.pugc`, parsedMode: null, parsedName: 'Alpha', parsedCreator: null, parsedVersion: null,
  detectedCategory: null,
});

describe('InboxFileDialog', () => {
  it('drops a proposal that answers after a newer change, and sends one take-over at a time', async () => {
    // The refresh for "Alpha" is held back until "Beta" has been answered.
    let releaseAlpha!: () => void;
    const alphaHeld = new Promise<void>((r) => (releaseAlpha = r));
    let finish!: (id: number) => void;
    const core = fakeCore({
      list_categories: [],
      list_playlists: [],
      gallery_available: false,
      parse_inbox_filename: async (args: { fields?: { name?: string } }) => {
        const name = args.fields?.name;
        if (name === undefined) return proposal('Alpha');
        if (name === 'Alpha') {
          await alphaHeld;
          return proposal('Stale');
        }
        return proposal(name);
      },
      process_inbox_file: () => new Promise<number>((r) => (finish = r)),
    });
    const onDone = vi.fn();
    render(<InboxFileDialog file={inboxFile()} maps={[]} infos={[]} showFolderLabels={false} onClose={() => {}} onDone={onDone} />);
    const target = await screen.findByDisplayValue('Alpha.pugc');
    await waitFor(() => expect(core.calls.filter((c) => c.name === 'parse_inbox_filename')).toHaveLength(2));
    fireEvent.change(screen.getByLabelText('Map name'), { target: { value: 'Beta' } });
    await waitFor(() => expect(target).toHaveProperty('value', 'Beta.pugc'));
    releaseAlpha();
    await new Promise((r) => setTimeout(r, 50));
    expect(target).toHaveProperty('value', 'Beta.pugc');

    const confirm = screen.getByRole('button', { name: 'Add to library' });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await screen.findByRole('button', { name: 'Moving ...' });
    expect(core.calls.filter((c) => c.name === 'process_inbox_file')).toHaveLength(1);
    finish(12);
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(onDone).toHaveBeenCalledWith(undefined);
    expect(core.names()).not.toContain('download_gallery');
  });

  it('says so when the playlist the map was to go into is gone meanwhile', async () => {
    const mine = { id: 4, name: 'Mine', position: 1, active: true, isFavorites: false, isQuick: false, mapIds: [], themeCategoryId: null, collectionId: null, archived: false };
    let lists = [mine];
    const core = fakeCore({
      list_categories: [],
      list_playlists: () => lists,
      gallery_available: false,
      parse_inbox_filename: proposal('Alpha'),
      process_inbox_file: () => {
        lists = [];
        return 12;
      },
    });
    const onDone = vi.fn();
    render(<InboxFileDialog file={inboxFile()} maps={[]} infos={[]} showFolderLabels={false} onClose={() => {}} onDone={onDone} />);
    await screen.findByLabelText('Add to playlist “Mine”');
    await screen.findByDisplayValue('Alpha.pugc');
    fireEvent.click(screen.getByRole('button', { name: 'Add to library' }));
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(core.calls.find((c) => c.name === 'process_inbox_file')?.args).toMatchObject({ request: { playlistId: 4 } });
    expect(onDone).toHaveBeenCalledWith(`“${inboxFile().filename}” is in the library, but not in the playlist “Mine”: that playlist no longer exists.`);
  });
});

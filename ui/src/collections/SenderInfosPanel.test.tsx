import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { SenderInfo } from '../api/collectionCommands';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import { SenderInfosPanel } from './SenderInfosPanel';

beforeEach(async () => {
  await i18next.changeLanguage('en');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const info = (over: Partial<SenderInfo> = {}): SenderInfo => ({
  itemId: 21, collectionId: 4, collectionTitle: 'Night Runs', sender: ' <img src=x> ', playlists: [], name: 'Zombie Run',
  creator: null, version: null, category: 'Zombie', tags: ['dark', 'fast'], rating: 3, sourceUrl: null, notes: 'Go left.',
  images: ['/data/collections/u/a.png'], differs: ['name', 'tags', 'rating'], olderVersion: null, ...over,
});

describe('the sender-infos panel', () => {
  it('shows what the sender knows and takes one field, then all, over', async () => {
    let entries = [info(), info({ itemId: 22, sender: null, playlists: ['Zombies'], differs: [], notes: null, images: [], olderVersion: 'v1' })];
    let answer: (v: null) => void = () => {};
    const { calls } = fakeCore({
      sender_infos: () => entries,
      adopt_sender_fields: () => new Promise((r) => (answer = r)),
    });
    const onChanged = vi.fn();
    render(<SenderInfosPanel mapId={5} refreshKey={1} onChanged={onChanged} />);
    const box = await screen.findByRole('article', { name: 'From <img src=x>' });
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(box.textContent).toContain('from “Night Runs”');
    expect(within(box).getAllByRole('term').map((d) => d.textContent)).toEqual(['Name', 'Tags', 'Stars']);
    expect(box.textContent).toContain('dark, fast');
    expect(within(box).getByRole('img', { name: '3 stars' }).querySelectorAll('.on')).toHaveLength(3);
    expect(box.textContent).toContain('Note from <img src=x>Go left.');
    expect(within(box).getByRole('img', { name: 'Screenshots from <img src=x> 1' })).toBeTruthy();
    expect(box.textContent).toContain('from <img src=x>');
    const other = screen.getByRole('article', { name: 'From the collection' });
    expect(other.textContent).toContain('from “Zombies”');
    expect(other.textContent).toContain('Matches your older version v1');
    expect(within(other).queryByRole('button')).toBeNull();

    fireEvent.click(within(box).getByRole('button', { name: 'Take over Stars' }));
    await waitFor(() => expect(within(box).getByRole('button', { name: 'Take over all' })).toHaveProperty('disabled', true));
    expect(within(box).getByRole('button', { name: 'Take over Name' })).toHaveProperty('disabled', true);
    entries = [info({ differs: ['name', 'tags'] })];
    answer(null);
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Take over Stars' })).toBeNull());
    expect(onChanged).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Take over all' }));
    answer(null);
    expect(calls.filter((c) => c.name === 'adopt_sender_fields').map((c) => c.args)).toEqual([
      { itemId: 21, fields: ['rating'] },
      { itemId: 21, fields: ['name', 'tags'] },
    ]);
  });

  it('shows a failed adoption in its error box', async () => {
    fakeCore({ sender_infos: [info()], adopt_sender_fields: new Failure('Unknown category “Zombie”.') });
    render(<SenderInfosPanel mapId={5} refreshKey={1} onChanged={() => {}} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Take over all' }));
    expect(await screen.findByText('Unknown category “Zombie”.')).toBeTruthy();
  });

  it('shows nothing without entries to show, and drops an answer for a map no longer shown', async () => {
    let first: (v: SenderInfo[]) => void = () => {};
    fakeCore({
      sender_infos: ({ mapId }: { mapId: number }) =>
        mapId === 5 ? new Promise((r) => (first = r)) : [info({ differs: [], notes: null, images: [] })],
    });
    const { rerender, container } = render(<SenderInfosPanel mapId={5} refreshKey={1} onChanged={() => {}} />);
    rerender(<SenderInfosPanel mapId={6} refreshKey={2} onChanged={() => {}} />);
    first([info()]);
    await new Promise((r) => setTimeout(r, 20));
    expect(container.innerHTML).toBe('');
  });
});

import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { SteamListing, SteamShotEntry } from '../api/commands';
import { Modal } from '../common/Modal';
import { Failure, fakeCore } from '../test/fakeCore';
import { SteamPicker } from './SteamPicker';

const now = new Date(2024, 2, 15, 12, 0, 0);
const shot = (id: string, takenAt: string, alreadyAdded = false): SteamShotEntry => ({ id, name: `${id}.jpg`, takenAt, alreadyAdded });
const listing = (shots: SteamShotEntry[], more: Partial<SteamListing> = {}): SteamListing => ({
  source: 'auto', found: true, truncated: false, shots, ...more,
});

const tile = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}\\.jpg, `) });

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the Steam picker', () => {
  it('shows days and tiles, numbers the selection, and on a partly failed import reports and reloads', async () => {
    let added = false;
    const core = fakeCore({
      list_steam_screenshots: () =>
        listing([
          shot('a', '2024-03-15T21:07:45', added),
          shot('b', '2024-03-14T00:30:00'),
          shot('c', '2024-03-05T08:00:00'),
          shot('old', '2023-12-31T10:00:00', true),
        ]),
      get_steam_preview: new Failure('No preview — the image is too large.'),
      add_steam_screenshots: () => {
        added = true;
        return { added: 1, failed: ['c.jpg: The image is gone.'] };
      },
    });
    const onAdded = vi.fn();
    const onClose = vi.fn();
    render(<SteamPicker mapId={7} now={now} onClose={onClose} onAdded={onAdded} />);
    await screen.findByRole('group', { name: 'Today' });
    expect(screen.getAllByRole('group').map((g) => g.getAttribute('aria-label'))).toEqual(['Today', 'Yesterday', '5 March', '31 December 2023']);
    expect(tile('a').getAttribute('aria-label')).toBe('a.jpg, 21:07');
    expect(tile('old').getAttribute('aria-label')).toBe('old.jpg, 10:00, already with this map');
    expect(tile('old')).toHaveProperty('disabled', true);
    expect(within(tile('old')).getByText('already with this map')).toBeTruthy();
    await waitFor(() => expect(screen.getAllByText('No preview').length).toBe(4));

    for (const n of ['c', 'a', 'b']) fireEvent.click(tile(n));
    fireEvent.click(tile('c'));
    expect(['a', 'b', 'c'].map((n) => tile(n).getAttribute('aria-pressed'))).toEqual(['true', 'true', 'false']);
    expect(tile('a').querySelector('.steam-tile-number')!.textContent).toBe('1');
    expect(tile('b').querySelector('.steam-tile-number')!.textContent).toBe('2');
    fireEvent.click(tile('c'));
    fireEvent.click(screen.getByRole('button', { name: 'Add (3)' }));

    await screen.findByText('1 of 3 images added.');
    expect(screen.getByText('c.jpg: The image is gone.')).toBeTruthy();
    expect(core.calls.find((c) => c.name === 'add_steam_screenshots')!.args).toEqual({ mapId: 7, ids: ['a', 'b', 'c'] });
    expect(onAdded).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect(tile('a').getAttribute('aria-label')).toContain('already with this map'));
    expect(screen.getByRole('button', { name: 'Add (0)' })).toHaveProperty('disabled', true);
  });

  it('gives every day its estimated height before its tiles are drawn', async () => {
    // 100 shots a day for 30 days: the first view draws 60 tiles, the rest come slice by slice.
    const shots = Array.from({ length: 30 * 100 }, (_, i) =>
      shot(`s${i}`, `2024-02-${String(29 - Math.floor(i / 100)).padStart(2, '0')}T10:${String(i % 60).padStart(2, '0')}:00`),
    );
    fakeCore({ list_steam_screenshots: listing(shots), get_steam_preview: new Failure('none') });
    render(<SteamPicker mapId={7} now={now} onClose={() => {}} onAdded={() => {}} />);
    await screen.findByRole('group', { name: '29 February' });
    const days = screen.getAllByRole('group');
    expect(days).toHaveLength(30);
    const heights = days.map((d) => parseFloat(d.style.minHeight));
    // Drawn or not, each day of 100 shots holds the same place.
    expect(new Set(heights).size).toBe(1);
    expect(heights[0]).toBeGreaterThan(1000);
    expect(days[29].querySelectorAll('.steam-tile')).toHaveLength(0);
  });

  it('does not report an import that added nothing, and closes after one that failed nowhere', async () => {
    let answer = { added: 0, failed: ['An image is no longer in the list — please open it again.'] };
    fakeCore({
      list_steam_screenshots: listing([shot('a', '2024-03-15T10:00:00')]),
      get_steam_preview: new Failure('x'),
      add_steam_screenshots: () => answer,
    });
    const onAdded = vi.fn();
    const onClose = vi.fn();
    render(<SteamPicker mapId={7} now={now} onClose={onClose} onAdded={onAdded} />);
    await screen.findByRole('group', { name: 'Today' });
    fireEvent.click(tile('a'));
    fireEvent.click(screen.getByRole('button', { name: 'Add (1)' }));
    await screen.findByText('0 of 1 images added.');
    expect(onAdded).not.toHaveBeenCalled();

    answer = { added: 1, failed: [] };
    fireEvent.click(tile('a'));
    fireEvent.click(screen.getByRole('button', { name: 'Add (1)' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(onAdded).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['auto', 'Steam folder not found', false],
    ['chosen', 'The chosen folder is gone', true],
  ] as const)('offers a folder when none was found (%s)', async (source, title, back) => {
    fakeCore({ list_steam_screenshots: listing([], { source, found: false }) });
    render(<SteamPicker mapId={7} onClose={() => undefined} onAdded={() => undefined} />);
    await screen.findByText(title);
    expect(screen.getByText('Choose the Steam folder (the one with “userdata”) or the folder with your screenshots directly.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Choose folder …' })).toBeTruthy();
    expect(!!screen.queryByRole('button', { name: 'Back to automatic search' })).toBe(back);
    expect(screen.queryByRole('button', { name: 'Other folder …' })).toBeNull();
  });

  it("shows the core's refusal of a chosen folder and keeps the listing; back to the automatic search", async () => {
    const core = fakeCore({
      list_steam_screenshots: listing([shot('a', '2024-03-15T10:00:00')], { source: 'chosen', truncated: true }),
      get_steam_preview: new Failure('x'),
      'plugin:dialog|open': '/home/u/Pictures',
      set_steam_folder: ({ path }: { path: string | null }) => (path ? new Failure('This folder contains neither Steam data (“userdata”) nor images.') : null),
    });
    render(<SteamPicker mapId={7} now={now} onClose={() => undefined} onAdded={() => undefined} />);
    await screen.findByText('Showing the newest 5000 images. You\'ll find older ones via “Other folder …”.');
    fireEvent.click(screen.getByRole('button', { name: 'Other folder …' }));
    await screen.findByText('This folder contains neither Steam data (“userdata”) nor images.');
    expect(core.calls.find((c) => c.name === 'plugin:dialog|open')!.args).toEqual({
      options: { directory: true, multiple: false, title: 'Choose the Steam folder or the folder with your screenshots' },
    });
    expect(tile('a')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back to automatic search' }));
    await waitFor(() => expect(core.calls.filter((c) => c.name === 'set_steam_folder').map((c) => c.args)).toEqual([{ path: '/home/u/Pictures' }, { path: null }]));
    await waitFor(() => expect(core.names().filter((n) => n === 'list_steam_screenshots')).toHaveLength(2));
  });

  it('takes Escape before a dialog below it sees the key', async () => {
    fakeCore({ list_steam_screenshots: listing([]) });
    const below = vi.fn();
    const bubbling = vi.fn();
    window.addEventListener('keydown', bubbling);
    const onClose = vi.fn();
    render(
      <Modal label="Edit" onClose={below}>
        <SteamPicker mapId={7} onClose={onClose} onAdded={() => undefined} />
      </Modal>,
    );
    await screen.findByText('No PUBG screenshots found. Take them in PUBG with F12 – Steam saves them.');
    fireEvent.keyDown(screen.getByRole('button', { name: 'Close' }), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(below).not.toHaveBeenCalled();
    expect(bubbling).not.toHaveBeenCalled();
    window.removeEventListener('keydown', bubbling);
  });
});

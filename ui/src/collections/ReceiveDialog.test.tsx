import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { PossibleMatch, ReceivePreview, ReceiveSummary } from '../api/collectionCommands';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore } from '../test/fakeCore';
import { ReceiveDialog } from './ReceiveDialog';
import { closeKey, stillMissing } from './receiveLogic';

beforeEach(async () => {
  await i18next.changeLanguage('en');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const preview = (over: Partial<ReceivePreview> = {}): ReceivePreview => ({
  id: 'c-1', title: 'Night Runs', sender: ' Mara ', createdAt: '2026-03-05T10:00:00Z', scope: 'playlists',
  playlists: ['Zombies', 'Races'], images: 2, warnings: [], known: false, maps: 6, have: 2, possible: 3, missing: 1,
  differing: 1, ...over,
});
const summary = (over: Partial<ReceiveSummary> = {}): ReceiveSummary => ({
  collectionId: 5, updated: false, maps: 6, have: 2, possible: 3, missing: 1, newCategories: ['Zombie', 'Race'], ...over,
});
const match = (itemId: number, name: string): PossibleMatch => ({ itemId, name, creator: null, mapId: itemId * 10, mapName: `own ${name}` });

describe('after receiving', () => {
  it.each([
    [summary(), 0, 4, 'collections.receive.later'],
    [summary(), 2, 2, 'collections.receive.later'],
    [summary(), 3, 1, 'collections.receive.finish'],
    [summary({ possible: 0 }), 0, 1, 'collections.receive.finish'],
  ])('%o with %i confirmed: %i missing, %s', (s, confirmed, missing, key) => {
    expect(stillMissing(s, confirmed)).toBe(missing);
    expect(closeKey(s.possible, confirmed)).toBe(key);
  });
});

function open(answers: Record<string, unknown>) {
  const core = fakeCore(answers);
  const onReceived = vi.fn();
  const onClose = vi.fn();
  render(<ReceiveDialog path="/in/Night Runs.vantrel" onClose={onClose} onReceived={onReceived} />);
  return { ...core, onReceived, onClose };
}

describe('the receive dialog', () => {
  it('shows the summary of a received collection when listing its matches fails', async () => {
    const { onReceived } = open({
      preview_receive_collection: preview(),
      receive_collection: summary(),
      collection_possible_matches: new Failure('The catalog is busy.'),
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Add collection' }));
    expect(await screen.findByText('Collection added')).toBeTruthy();
    expect(screen.getByText('The catalog is busy.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Add collection' })).toBeNull();
    expect(onReceived).toHaveBeenCalledTimes(1);
  });

  it('shows the facts, the figures, the rules and the own-playlists box', async () => {
    open({ preview_receive_collection: preview() });
    expect(screen.getByRole('heading').textContent).toBe('Checking the collection …');
    expect(await screen.findByRole('heading', { name: 'Add collection “Night Runs”' })).toBeTruthy();
    // Opened with only Cancel to focus; with the preview the focus goes to the first field.
    expect(document.activeElement).toBe(screen.getByRole('checkbox', { name: 'Add as my own playlists' }));
    const text = document.body.textContent!;
    expect(text).toContain('From Mara · created 5 Mar 2026 · playlists “Zombies” and “Races” · 2 screenshots');
    expect(screen.getByText('Mara').tagName).toBe('B');
    expect(text).toMatch(/6maps2you already have4missing/);
    expect(text).toContain('Vantrel recognises 3 maps only by their file name');
    expect(text).toContain('How Vantrel takes over Mara’s info');
    expect(text).toContain('For 1 map, Mara has something different');
    expect(text).toContain('The playlists “Zombies · from Mara” and “Races · from Mara” appear in the sidebar.');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Add as my own playlists' }));
    expect(document.body.textContent).not.toContain('appear in the sidebar');
  });

  it('names a collection without sender and one received before', async () => {
    open({ preview_receive_collection: preview({ sender: '  ', scope: 'library', playlists: ['Zombies'], known: true, warnings: [{ kind: 'shortened', map: null }] }) });
    expect(await screen.findByRole('heading', { name: 'Update collection “Night Runs”' })).toBeTruthy();
    const text = document.body.textContent!;
    expect(text).toContain('No sender · created 5 Mar 2026 · whole library');
    expect(text).toContain('How Vantrel takes over the collection’s info');
    expect(text).toContain('The playlists “· from Unknown” are brought up to date');
    expect(text).toContain('screenshots from Unknown are added');
    expect(text).not.toContain('appear in the sidebar');
    expect(text).toContain('1 entry was invalid or too long');
    expect(screen.getByRole('button', { name: 'Update collection' })).toBeTruthy();
  });

  it('shows a hostile sender and title as text', async () => {
    const evil = '<img src=x onerror=alert(1)>';
    open({ preview_receive_collection: preview({ sender: evil, title: '<sender/>', playlists: ['<b>x</b>'] }) });
    expect(await screen.findByRole('heading', { name: 'Add collection “<sender/>”' })).toBeTruthy();
    expect(document.querySelector('img')).toBeNull();
    expect(document.body.textContent).toContain(`From ${evil} · `);
    expect(document.body.textContent).toContain(`“<b>x</b> · from ${evil}”`);
    expect(document.body.textContent).toContain(`screenshots from ${evil} are added`);
  });

  it('receives, then confirms possible matches one by one', async () => {
    let answer: (v: null) => void = () => {};
    const { calls, onReceived } = open({
      preview_receive_collection: preview(),
      receive_collection: summary(),
      collection_possible_matches: [match(1, 'Alpha'), match(2, 'Bravo'), match(3, 'Dusk')],
      confirm_collection_match: ({ itemId }: { itemId: number }) =>
        itemId === 3 ? new Failure('The map is gone.') : new Promise((r) => (answer = r)),
    });
    fireEvent.click(await screen.findByRole('checkbox', { name: 'Add as my own playlists' }));
    // As by keyboard: the focus is on the button that goes away, and lands on the one that closes.
    const submit = screen.getByRole('button', { name: 'Add collection' });
    submit.focus();
    fireEvent.click(submit);
    expect(await screen.findByText('Collection added')).toBeTruthy();
    expect(calls.find((c) => c.name === 'receive_collection')!.args).toEqual({ path: '/in/Night Runs.vantrel', ownPlaylists: true });
    expect(calls.find((c) => c.name === 'collection_possible_matches')!.args).toEqual({ collectionId: 5 });
    expect(screen.getByText('You already have 2 of 6 maps, 4 are still missing.')).toBeTruthy();
    expect(screen.getByText('New categories: Zombie and Race')).toBeTruthy();
    expect(onReceived).toHaveBeenCalledTimes(1);
    // The summary comes with its matches: the closing button never read "Done" first.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Later' }));

    const yes = screen.getAllByRole('button', { name: 'Yes, the same' });
    yes[0].focus();
    fireEvent.click(yes[0]);
    fireEvent.click(yes[0]);
    await waitFor(() => expect(calls.filter((c) => c.name === 'confirm_collection_match')).toHaveLength(1));
    answer(null);
    expect(await screen.findByText('Linked')).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Later' }));
    expect(screen.getByText('You already have 2 of 6 maps, 3 are still missing.')).toBeTruthy();
    expect(onReceived).toHaveBeenCalledTimes(2);

    fireEvent.click(screen.getAllByRole('button', { name: 'Yes, the same' })[0]);
    await waitFor(() => expect(calls.filter((c) => c.name === 'confirm_collection_match')).toHaveLength(2));
    answer(null);
    await waitFor(() => expect(screen.getAllByText('Linked')).toHaveLength(2));
    expect(screen.getByRole('button', { name: 'Later' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Yes, the same' }));
    expect(await screen.findByText('The map is gone.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Later' })).toBeTruthy();
  });

  it('shows a failed receive in its error box and keeps the choice', async () => {
    const { onReceived } = open({ preview_receive_collection: preview({ possible: 0 }), receive_collection: new Failure('The file is gone.') });
    fireEvent.click(await screen.findByRole('checkbox', { name: 'Add as my own playlists' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add collection' }));
    expect(await screen.findByText('The file is gone.')).toBeTruthy();
    expect((screen.getByRole('checkbox', { name: 'Add as my own playlists' }) as HTMLInputElement).checked).toBe(true);
    expect(screen.getByRole('button', { name: 'Add collection' })).toBeTruthy();
    expect(onReceived).not.toHaveBeenCalled();
  });

  it('offers only cancel when the file cannot be read', async () => {
    const { onClose } = open({ preview_receive_collection: new Failure('This is no collection file.') });
    expect(await screen.findByText('This is no collection file.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Add collection' })).toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });
});

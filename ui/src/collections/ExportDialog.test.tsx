import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { CollectionSelection, ExportSummary } from '../api/collectionCommands';
import { resetCarrierConfig } from '../api/config';
import type { Playlist } from '../api/commands';
import { Failure, fakeCore } from '../test/fakeCore';
import { ExportDialog } from './ExportDialog';
import { initialChoice } from './exportLogic';

beforeEach(async () => {
  await i18next.changeLanguage('en');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const playlist = (id: number, name: string, mapIds: number[], over: Partial<Playlist> = {}): Playlist => ({
  id, name, position: id, active: false, isFavorites: false, isQuick: false, mapIds, themeCategoryId: null,
  collectionId: null, archived: false, ...over,
});
const LISTS = [playlist(1, 'Zombies', [1, 2]), playlist(2, 'Races', [3]), playlist(3, '', [], { isFavorites: true })];
const summary = (maps: number, over: Partial<ExportSummary> = {}): ExportSummary => ({
  maps, playlists: 1, images: 0, withoutLink: [], missingImages: 0, skippedExternalImages: 0, ...over,
});

describe('the export dialog’s first choice', () => {
  it.each<[string, Playlist[], CollectionSelection, string, number | null]>([
    ['the library', LISTS, { kind: 'library' }, 'library', 1],
    ['no playlists', [], { kind: 'playlists', ids: [4] }, 'library', 4],
    ['one playlist', LISTS, { kind: 'playlists', ids: [2] }, 'one', 2],
    ['two playlists', LISTS, { kind: 'playlists', ids: [2, 1] }, 'several', 2],
  ])('%s starts on mode %s', (_, lists, initial, mode, one) => {
    expect(initialChoice(lists, initial)).toMatchObject({ mode, one });
  });
});

function open(initial: CollectionSelection, answers: Record<string, unknown> = {}, lists = LISTS) {
  const core = fakeCore({
    last_collection_sender: null,
    preview_collection: ({ selection }: { selection: CollectionSelection }) =>
      summary(selection.kind === 'library' ? 3 : selection.ids.length),
    ...answers,
  });
  const onClose = vi.fn();
  const onAddLink = vi.fn();
  render(<ExportDialog playlists={lists} initial={initial} onClose={onClose} onAddLink={onAddLink} />);
  return { ...core, onClose, onAddLink };
}
const saveButton = () => screen.getByRole('button', { name: 'Save …' }) as HTMLButtonElement;
const titleField = () => screen.getByLabelText('Title') as HTMLInputElement;

describe('the export dialog', () => {
  it('asks for a playlist while several has none ticked, and refuses an empty preview', async () => {
    open({ kind: 'playlists', ids: [1, 2] }, { preview_collection: summary(2) });
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    expect(titleField().value).toBe('Zombies + Races');
    fireEvent.click(screen.getByRole('checkbox', { name: /Zombies/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Races/ }));
    expect(screen.getByText('Pick at least one playlist.')).toBeTruthy();
    expect(saveButton().disabled).toBe(true);
    expect(titleField().value).toBe('');

    cleanup();
    open({ kind: 'playlists', ids: [2] }, { preview_collection: summary(0) });
    expect(await screen.findByText('There are no maps in here yet.')).toBeTruthy();
    expect(saveButton().disabled).toBe(true);
  });

  it('proposes a title that follows the choice until the user types one', async () => {
    open({ kind: 'playlists', ids: [1] });
    expect(titleField().value).toBe('Zombies');
    fireEvent.click(screen.getByRole('radio', { name: /Whole library/ }));
    expect(titleField().value).toBe('My library');
    fireEvent.change(titleField(), { target: { value: 'Best: of' } });
    fireEvent.click(screen.getByRole('radio', { name: /Playlist “Zombies”/ }));
    expect(titleField().value).toBe('Best: of');
    expect(screen.getByText('Best of.vantrel')).toBeTruthy();
  });

  it('fills the sender remembered last into an empty field, and keeps senders to 60 characters', async () => {
    open({ kind: 'library' }, { last_collection_sender: 'Mara' });
    const field = screen.getByLabelText('Your name in the collection') as HTMLInputElement;
    await waitFor(() => expect(field.value).toBe('Mara'));
    expect(field.maxLength).toBe(60);
    expect(titleField().maxLength).toBe(200);
  });

  it('drops a preview that answers for an earlier choice', async () => {
    let answerFirst: (s: ExportSummary) => void = () => {};
    open({ kind: 'playlists', ids: [1] }, {
      preview_collection: ({ selection }: { selection: CollectionSelection }) =>
        selection.kind === 'library' ? summary(7) : new Promise<ExportSummary>((r) => (answerFirst = r)),
    });
    await waitFor(() => expect(answerFirst).not.toBeNull());
    fireEvent.click(screen.getByRole('radio', { name: /Whole library/ }));
    expect(await screen.findByText(/^7 maps · all playlists in order$/)).toBeTruthy();
    answerFirst(summary(0));
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryByText('There are no maps in here yet.')).toBeNull();
  });

  it('saves through the save dialog and names the file', async () => {
    const { calls } = open({ kind: 'playlists', ids: [1] }, {
      'plugin:dialog|save': '/home/mara/Zombies',
      export_collection: summary(2),
    });
    fireEvent.change(screen.getByLabelText('Your name in the collection'), { target: { value: '  Mara ' } });
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    fireEvent.click(saveButton());
    expect(await screen.findByText('“Zombies.vantrel” saved')).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Done' }));
    expect(calls.find((c) => c.name === 'plugin:dialog|save')!.args).toEqual({
      options: { title: 'Save collection', defaultPath: 'Zombies.vantrel', filters: [{ name: 'Vantrel collection', extensions: ['vantrel'] }] },
    });
    expect(calls.find((c) => c.name === 'export_collection')!.args).toEqual({
      selection: { kind: 'playlists', ids: [1] }, title: 'Zombies', sender: 'Mara', dest: '/home/mara/Zombies',
    });
  });

  it('changes nothing when the save dialog is cancelled, and keeps its inputs when the export fails', async () => {
    let dest: string | null = null;
    const { names } = open({ kind: 'library' }, {
      'plugin:dialog|save': () => dest,
      export_collection: new Failure('The folder is read-only.'),
    });
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    fireEvent.click(saveButton());
    await waitFor(() => expect(names()).toContain('plugin:dialog|save'));
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    expect(names()).not.toContain('export_collection');

    dest = '/ro/x.vantrel';
    fireEvent.change(titleField(), { target: { value: 'Mine' } });
    fireEvent.click(saveButton());
    expect(await screen.findByText('The folder is read-only.')).toBeTruthy();
    expect(titleField().value).toBe('Mine');
    expect(screen.getByRole('button', { name: 'Save …' })).toBeTruthy();
  });

  it('names the maps without a link and leads to the first one', async () => {
    const { onAddLink } = open({ kind: 'library' }, {
      preview_collection: summary(3, { withoutLink: [{ id: 9, name: '<b>Bold</b>' }, { id: 4, name: 'Dusk' }] }),
    });
    expect(await screen.findByText('2 maps without a source link:')).toBeTruthy();
    expect(document.body.textContent).toContain('“<b>Bold</b>”, “Dusk”.');
    fireEvent.click(screen.getByRole('button', { name: 'Add link' }));
    expect(onAddLink).toHaveBeenCalledWith(9);
  });
});

import type { ReactNode } from 'react';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { resetCarrierConfig } from '../../api/config';
import { Failure, fakeCore } from '../../test/fakeCore';
import { InGameChooser } from './InGameChooser';
import { InGameContext, useInGameSource } from './inGameState';

const playlist = (over: object) => ({
  id: 5,
  name: 'Abend',
  position: 2,
  active: false,
  isFavorites: false,
  isQuick: false,
  mapIds: [1, 2],
  themeCategoryId: null,
  collectionId: null,
  archived: false,
  ...over,
});
const playlists = [
  playlist({ id: 1, name: 'Favoriten', isFavorites: true, position: 0, mapIds: [3] }),
  playlist({}),
  playlist({ id: 6, name: 'Leer', mapIds: [] }),
  playlist({ id: 8, name: 'Alt', archived: true }),
  playlist({ id: 9, name: 'Geteilt', collectionId: 4 }),
];
const inLine = {
  inPubg: 3, toPubg: 0, toStandby: 0, renumbered: 0, changes: 0, missing: [], archivedMembers: [],
  emptyPubg: false, parked: 0, numbered: [], ahead: 0,
};
const eveningPreview = { ...inLine, inPubg: 2, toStandby: 1, changes: 3, parked: 1, numbered: ['1 A.pugc', '2 B.pugc'] };

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}

function core(over: Record<string, unknown> = {}) {
  return fakeCore({
    list_playlists: playlists,
    get_pubg_selection: { kind: 'all' },
    preview_placement: inLine,
    preview_selection: eveningPreview,
    select_playlist: { moved: 3, skipped: [] },
    ...over,
  });
}

/** The chooser inside the frame's one in-game state, as the header mounts it. */
function InFrame({ children }: { children: ReactNode }) {
  return <InGameContext.Provider value={useInGameSource(0, true)}>{children}</InGameContext.Provider>;
}

async function openPanel() {
  fireEvent.click(await screen.findByRole('button', { name: 'In PUBG aktivieren', expanded: false }));
  return screen.findByRole('group', { name: 'In PUBG aktivieren' });
}
const row = (panel: HTMLElement, name: string) => within(panel).getByRole('group', { name });

beforeEach(async () => {
  await i18next.changeLanguage('de');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

describe('header drop-down', () => {
  it('lists all maps and the playlists that can be activated, with the live mark and blocked entries', async () => {
    core({ list_playlists: playlists.map((p) => (p.id === 5 ? { ...p, active: true } : p)), get_pubg_selection: { kind: 'playlist', id: 5 } });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    const panel = await openPanel();
    expect(panel.getAttribute('data-menu-open')).toBe('true');
    await waitFor(() => expect(within(row(panel, 'Abend')).getByText('IN PUBG')).toBeTruthy());
    const names = within(panel).getAllByRole('group').map((g) => g.getAttribute('aria-label'));
    expect(names).toEqual(['Alle Maps', 'Favoriten', 'Abend', 'Leer', 'Geteilt']);
    const button = (name: string) => within(row(panel, name)).getByRole('button') as HTMLButtonElement;
    expect([button('Abend').textContent, button('Abend').disabled]).toEqual(['▶ In PUBG aktivieren (ist schon aktiv)', true]);
    expect([button('Leer').textContent, button('Leer').disabled]).toEqual(['▶ In PUBG aktivieren (Playlist ist leer)', true]);
    expect([button('Alle Maps').textContent, button('Alle Maps').disabled]).toEqual(['▶ In PUBG aktivieren', false]);
    expect(within(row(panel, 'Abend')).getByText('IN PUBG').getAttribute('title')).toBe('Diese Maps liegen gerade in PUBG');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('group', { name: 'In PUBG aktivieren' })).toBeNull();
  });

  it('an empty live selection: warning mark and notice, whose button asks about all maps', async () => {
    const c = core({
      list_playlists: playlists.map((p) => (p.id === 5 ? { ...p, active: true } : p)),
      preview_placement: { ...inLine, inPubg: 0, emptyPubg: true, changes: 2 },
      preview_selection: { ...inLine, inPubg: 4, toPubg: 2, changes: 2 },
    });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    const panel = await openPanel();
    const mark = await within(row(panel, 'Abend')).findByText('IN PUBG');
    expect(mark.className).toContain('live-mark-empty');
    expect(mark.getAttribute('title')).toBe('Aktiv, aber leer – PUBG zeigt noch die bisherigen Maps');
    expect(within(panel).getByText('„Abend“ enthält keine installierte Map – PUBG zeigt weiter die bisherigen Maps.')).toBeTruthy();
    expect(c.names()).not.toContain('select_playlist');
    fireEvent.click(within(panel).getByRole('button', { name: 'Alle Maps aktivieren …' }));
    const dialog = await screen.findByRole('dialog', { name: 'Alle Maps aktivieren?' });
    await within(dialog).findByText('Danach sieht PUBG wieder alle 4 Maps. 2 Maps kommen aus dem Ordner _Standby zurück.');
    expect(c.calls.find((x) => x.name === 'preview_selection')?.args).toEqual({ selection: null });
    expect(screen.queryByRole('group', { name: 'In PUBG aktivieren' })).toBeNull();
  });

  it('a folder out of line: the pending notice aligns the live categories again', async () => {
    const c = core({
      get_pubg_selection: { kind: 'categories', names: ['TDM'] },
      preview_placement: { ...inLine, changes: 2 },
      preview_categories: { ...inLine, inPubg: 3 },
      select_categories: { moved: 2, skipped: [] },
    });
    await i18next.changeLanguage('en');
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    fireEvent.click(await screen.findByRole('button', { name: 'Activate in PUBG', expanded: false }));
    const panel = await screen.findByRole('group', { name: 'Activate in PUBG' });
    await within(panel).findByText('Category TDM');
    expect(
      await within(panel).findByText("Active in PUBG: “Category TDM”. 2 maps don't fit yet – maybe PUBG is holding on to them right now."),
    ).toBeTruthy();
    fireEvent.click(within(panel).getByRole('button', { name: 'Bring in line …' }));
    const dialog = await screen.findByRole('dialog', { name: 'Activate “TDM” in PUBG?' });
    await within(dialog).findByText('Afterwards PUBG only sees the 3 maps of this category. New maps of the category join by themselves.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Activate “TDM” in PUBG' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(c.calls.find((x) => x.name === 'select_categories')?.args).toEqual({ names: ['TDM'] });
  });
});

describe('confirmation', () => {
  it('waits for the preview, confirms, closes, reports the change and reloads', async () => {
    const answer = deferred<unknown>();
    const c = core({ preview_selection: () => answer.promise });
    const onChanged = vi.fn();
    render(<InFrame><InGameChooser onChanged={onChanged} /></InFrame>);
    const panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Abend'))).getByRole('button'));
    const dialog = await screen.findByRole('dialog', { name: 'Playlist „Abend“ aktivieren?' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(within(dialog).getByText('Einen Moment …')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: '„Abend“ aktivieren' })).toBeNull();
    await act(async () => answer.resolve(eveningPreview));
    expect(within(dialog).getByText('Danach sieht PUBG nur diese 2 Maps, in dieser Reihenfolge:')).toBeTruthy();
    const order = within(dialog).getByRole('region', { name: 'Reihenfolge in PUBG' });
    expect(within(order).getAllByRole('listitem').map((li) => li.textContent)).toEqual(['1 A.pugc', '2 B.pugc']);
    expect(within(dialog).getByText('Die anderen 1 Map legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.')).toBeTruthy();
    const before = c.names().filter((n) => n === 'preview_placement').length;
    fireEvent.click(within(dialog).getByRole('button', { name: '„Abend“ aktivieren' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(c.calls.find((x) => x.name === 'select_playlist')?.args).toEqual({ selection: 5 });
    expect(onChanged).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(c.names().filter((n) => n === 'preview_placement').length).toBe(before + 1));
  });

  it('while busy: both buttons disabled, Escape does not close; skipped maps are listed afterwards', async () => {
    const answer = deferred<unknown>();
    core({ select_playlist: () => answer.promise });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    const panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Abend'))).getByRole('button'));
    const dialog = await screen.findByRole('dialog');
    const confirm = await within(dialog).findByRole('button', { name: '„Abend“ aktivieren' });
    fireEvent.click(confirm);
    await waitFor(() => expect((confirm as HTMLButtonElement).disabled).toBe(true));
    expect((within(dialog).getByRole('button', { name: 'Abbrechen' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBeTruthy();
    await act(async () =>
      answer.resolve({ moved: 1, skipped: [{ id: 2, filename: 'B.pugc', reason: 'Die Datei ist gerade in Benutzung.' }] }),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const shown = await screen.findByText('1 Map konnte nicht verschoben werden – vielleicht hält PUBG sie gerade fest:');
    expect(shown.parentElement?.querySelector('li')?.textContent).toBe('B.pugc: Die Datei ist gerade in Benutzung.');
  });

  it('a failed confirmation keeps the dialog open with the error; a failed preview closes it and shows the error', async () => {
    const c = core({
      select_playlist: new Failure('Danach laege keine Map mehr in PUBG.\nTechnische Angabe: guard'),
      preview_selection: (a: unknown) =>
        (a as { selection: number | null }).selection === 6 ? new Failure('Diese Playlist gibt es nicht mehr.') : eveningPreview,
      list_playlists: playlists.map((p) => (p.id === 6 ? { ...p, mapIds: [4] } : p)),
    });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    let panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Abend'))).getByRole('button'));
    let dialog = await screen.findByRole('dialog');
    fireEvent.click(await within(dialog).findByRole('button', { name: '„Abend“ aktivieren' }));
    const alert = await within(dialog).findByRole('alert');
    expect(alert.querySelector('.error-notice-line')?.textContent).toBe('Danach laege keine Map mehr in PUBG.');
    expect(alert.querySelector('small')?.textContent).toBe('Technische Angabe: guard');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Leer'))).getByRole('button'));
    dialog = await screen.findByRole('dialog', { name: 'Playlist „Leer“ aktivieren?' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    panel = await screen.findByRole('group', { name: 'In PUBG aktivieren' });
    expect(within(panel).getByRole('alert').textContent).toBe('Diese Playlist gibt es nicht mehr.');
    expect(c.names().filter((n) => n === 'select_playlist')).toHaveLength(1);
  });

  it('an empty target offers no confirm button; a late preview for an earlier question is dropped', async () => {
    const first = deferred<unknown>();
    core({
      preview_selection: (a: unknown) =>
        (a as { selection: number | null }).selection === 5 ? first.promise : { ...inLine, inPubg: 0, emptyPubg: true },
    });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    let panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Abend'))).getByRole('button'));
    await screen.findByRole('dialog', { name: 'Playlist „Abend“ aktivieren?' });
    fireEvent.click(screen.getByRole('button', { name: 'Abbrechen' }));
    panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Favoriten'))).getByRole('button'));
    const dialog = await screen.findByRole('dialog', { name: 'Playlist „Favoriten“ aktivieren?' });
    await within(dialog).findByText('„Favoriten“ enthält keine installierte Map – PUBG wäre danach leer. Nimm zuerst Maps auf.');
    await act(async () => first.resolve(eveningPreview));
    expect(within(dialog).queryByText(/Danach sieht PUBG nur diese/)).toBeNull();
    expect(within(dialog).getAllByRole('button').map((b) => b.textContent)).toEqual(['Abbrechen']);
  });

  it('a playlist that follows a collection counts the items still missing', async () => {
    const c = core({ collection_missing: [{ name: 'x' }, { name: 'y' }] });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    const panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Geteilt'))).getByRole('button'));
    const dialog = await screen.findByRole('dialog');
    await within(dialog).findByText(
      '2 Maps aus der Sammlung fehlen dir noch – PUBG bekommt erst einmal nur die vorhandenen. Lädst du sie später, kommen sie dazu.',
    );
    expect(c.calls.find((x) => x.name === 'collection_missing')?.args).toEqual({ playlistId: 9 });
  });

  it('asks without the hint when the missing list fails', async () => {
    core({ collection_missing: new Failure('db locked') });
    render(<InFrame><InGameChooser onChanged={() => {}} /></InFrame>);
    const panel = await openPanel();
    fireEvent.click(within(await waitFor(() => row(panel, 'Geteilt'))).getByRole('button'));
    const dialog = await screen.findByRole('dialog');
    await new Promise((r) => setTimeout(r, 30));
    expect(screen.getByRole('dialog')).toBe(dialog);
    expect(dialog.textContent).not.toMatch(/Sammlung fehl|db locked/);
  });
});

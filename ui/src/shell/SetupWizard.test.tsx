import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { resetCarrierConfig } from '../api/config';
import { Failure, fakeCore, type Answer } from '../test/fakeCore';
import { SetupWizard } from './SetupWizard';

beforeEach(async () => {
  await i18next.changeLanguage('de');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const DOWNLOADS = { kind: 'downloads', path: '/home/u/Downloads', exists: true, custom: false };
const core = (over: Record<string, Answer> = {}) =>
  fakeCore({
    get_ugc_status: { path: '/games/UGC', exists: true, mapCount: 1 },
    get_inbox_folders: [DOWNLOADS],
    set_setup_done: null,
    ...over,
  });

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const title = () => document.querySelector('.setup-title')!.textContent;
const icon = () => document.querySelector('.setup-icon')!.textContent;
const segments = () => [...document.querySelectorAll('.setup-progress li')].map((s) => s.className || 'plain');

describe('SetupWizard', () => {
  it('walks through its four pages with the step counter and progress', async () => {
    const c = core();
    render(<SetupWizard onClose={() => {}} />);
    expect(screen.getByRole('dialog', { name: 'Einrichtung' })).toBeTruthy();
    expect(title()).toBe('Willkommen');
    expect(screen.getByText('Kestrawn').tagName).toBe('B');
    expect(document.querySelector('.setup-progress')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Zurück' })).toBeNull();
    await waitFor(() => expect(c.names()).toEqual(expect.arrayContaining(['get_ugc_status', 'get_inbox_folders'])));

    click('Los geht’s');
    expect(title()).toBe('Einrichtung · Schritt 1 von 3');
    expect(segments()).toEqual(['current', 'plain', 'plain']);
    expect(await screen.findByText('Gefunden – 1 Map liegt darin.')).toBeTruthy();
    expect(icon()).toBe('✓');
    expect(screen.getByText('/games/UGC')).toBeTruthy();

    click('Weiter');
    expect(title()).toBe('Einrichtung · Schritt 2 von 3');
    expect(document.querySelector('.nowrap')!.textContent).toBe('.pugc-Dateien');
    expect(screen.getByText('/home/u/Downloads')).toBeTruthy();

    click('Weiter');
    expect(title()).toBe('Einrichtung · Schritt 3 von 3');
    expect(segments()).toEqual(['done', 'done', 'current']);
    expect(document.querySelector('.setup-tag')!.textContent).toBe('optional');
    expect(screen.queryByRole('button', { name: 'Weiter' })).toBeNull();

    click('Zurück');
    expect(title()).toBe('Einrichtung · Schritt 2 von 3');
    // Pages keep what they loaded: nothing is asked again on a page change.
    expect(c.names().filter((n) => n === 'get_ugc_status')).toHaveLength(1);
  });

  it('shows the ugc page plainly while the status loads, then "!" and a check that finds the folder', async () => {
    let answer: (v: unknown) => void = () => {};
    const statuses = [
      new Promise((r) => (answer = r)),
      { path: '/games/UGC', exists: true, mapCount: 0 },
    ];
    core({ get_ugc_status: () => statuses.shift() });
    render(<SetupWizard onClose={() => {}} />);
    click('Los geht’s');
    expect(icon()).toBe('✓');
    expect(screen.queryByText('/games/UGC')).toBeNull();
    expect(screen.getByText(/Hier sucht PUBG/)).toBeTruthy();
    await act(async () => answer({ path: '/games/UGC', exists: false, mapCount: 0 }));
    expect(icon()).toBe('!');
    expect(screen.getByText(/^Noch nicht da\./)).toBeTruthy();
    click('Erneut prüfen');
    expect(await screen.findByText('Gefunden – 0 Maps liegen darin.')).toBeTruthy();
    expect(icon()).toBe('✓');
    expect(screen.queryByRole('button', { name: 'Erneut prüfen' })).toBeNull();
  });

  it('stores a chosen folder and shows it as the core then reports it', async () => {
    const stored: unknown[] = [];
    const c = core({
      'plugin:dialog|open': '/home/u/Maps',
      set_inbox_folder: (a: { path: string }) => {
        stored.push(a.path);
        return null;
      },
      get_inbox_folders: () => [{ ...DOWNLOADS, path: stored.length ? '/home/u/Maps' : DOWNLOADS.path }],
    });
    render(<SetupWizard onClose={() => {}} />);
    click('Los geht’s');
    click('Weiter');
    await screen.findByText('/home/u/Downloads');
    click('Anderen Ordner wählen …');
    expect(await screen.findByText('/home/u/Maps')).toBeTruthy();
    expect(stored).toEqual(['/home/u/Maps']);
    expect(c.calls.find((x) => x.name === 'plugin:dialog|open')!.args).toEqual({
      options: { directory: true, multiple: false, defaultPath: '/home/u/Downloads', title: 'Ordner, in den dein Browser Maps speichert' },
    });
  });

  it('keeps the shown folder when the core refuses one; another page clears the message', async () => {
    core({ 'plugin:dialog|open': '/games/UGC', set_inbox_folder: new Failure('Das ist der Map-Ordner von PUBG.') });
    render(<SetupWizard onClose={() => {}} />);
    click('Los geht’s');
    click('Weiter');
    await screen.findByText('/home/u/Downloads');
    click('Anderen Ordner wählen …');
    expect((await screen.findByRole('alert')).textContent).toBe('Das ist der Map-Ordner von PUBG.');
    expect(screen.getByText('/home/u/Downloads')).toBeTruthy();
    click('Weiter');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('without a known inbox folder shows no path and opens the dialog without a default; a cancelled dialog does nothing', async () => {
    const c = core({ get_inbox_folders: [], 'plugin:dialog|open': null });
    render(<SetupWizard onClose={() => {}} />);
    click('Los geht’s');
    click('Weiter');
    await waitFor(() => expect(c.names()).toContain('get_inbox_folders'));
    expect(document.querySelector('.setup-path')).toBeNull();
    click('Anderen Ordner wählen …');
    await waitFor(() => expect(c.names()).toContain('plugin:dialog|open'));
    expect(c.calls.find((x) => x.name === 'plugin:dialog|open')!.args).toEqual({
      options: { directory: true, multiple: false, title: 'Ordner, in den dein Browser Maps speichert' },
    });
    expect(c.names()).not.toContain('set_inbox_folder');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows a failed load in the error box', async () => {
    core({ get_ugc_status: new Failure('UGC-Ordner nicht lesbar') });
    render(<SetupWizard onClose={() => {}} />);
    expect((await screen.findByRole('alert')).textContent).toBe('UGC-Ordner nicht lesbar');
  });

  it.each([
    ['Später on the welcome page', () => click('Später')],
    ['Fertig on the last page', () => ['Los geht’s', 'Weiter', 'Weiter', 'Fertig'].forEach(click)],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('%s marks setup as done, then closes once', async (_what, leave) => {
    const c = core();
    const onClose = vi.fn();
    render(<SetupWizard onClose={onClose} />);
    leave();
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(c.calls.filter((x) => x.name === 'set_setup_done').map((x) => x.args)).toEqual([{ done: true }]);
  });

  it('closes even when the flag cannot be stored, with a warning', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    core({ set_setup_done: new Failure('Datenbank gesperrt') });
    const onClose = vi.fn();
    render(<SetupWizard onClose={onClose} />);
    click('Später');
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(warn).toHaveBeenCalledWith('Einrichtung merken:', 'Datenbank gesperrt');
  });

  it('ignores a backdrop click; Escape with the helper open closes only the helper', async () => {
    core();
    const onClose = vi.fn();
    render(<SetupWizard onClose={onClose} />);
    const backdrop = document.querySelector('.modal-backdrop')!;
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    ['Los geht’s', 'Weiter', 'Weiter', 'Browser-Helfer einrichten …'].forEach(click);
    expect(screen.getByRole('dialog', { name: 'Browser-Helfer einrichten' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Browser-Helfer einrichten' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Einrichtung' })).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
  });

  it('speaks English', async () => {
    await i18next.changeLanguage('en');
    core({ get_ugc_status: { path: '/games/UGC', exists: true, mapCount: 0 } });
    render(<SetupWizard onClose={() => {}} />);
    click('Let\'s go');
    expect(title()).toBe('Setup · Step 1 of 3');
    expect(await screen.findByText('Found – 0 maps are in it.')).toBeTruthy();
    click('Next');
    expect(document.querySelector('.nowrap')!.textContent).toBe('.pugc files');
  });
});

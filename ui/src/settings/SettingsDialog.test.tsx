import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { Failure, fakeCore } from '../test/fakeCore';
import { libraryWrapper } from '../test/library';
import { SettingsDialog } from './SettingsDialog';

const BASE = {
  get_naming_options: { category: true, version: false, creator: true },
  get_trash_auto_purge: false,
};

function open(onChanged = vi.fn(), onClose = vi.fn()) {
  render(
    <SettingsDialog onClose={onClose} onChanged={onChanged} onAbout={vi.fn()} onSetup={vi.fn()} onCleanup={vi.fn()} />,
    { wrapper: libraryWrapper() },
  );
  return { onChanged, onClose };
}

const undoLink = () => screen.queryByRole('button', { name: 'Undo last tidy-up' });

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the undo of the last tidy-up in the settings', () => {
  it('asks with the count, undoes, reports, tells the rest of the interface and asks for the count again', async () => {
    let count = 3;
    let release: () => void = () => undefined;
    const core = fakeCore({
      ...BASE,
      get_cleanup_undo_count: () => count,
      undo_cleanup: () =>
        new Promise((ok) => {
          release = () => {
            count = 0;
            ok({ restored: 2, kept: ['Sky Arena'], problems: [] });
          };
        }),
    });
    const { onChanged, onClose } = open();
    fireEvent.click(await screen.findByRole('button', { name: 'Undo last tidy-up' }));
    expect(undoLink()).toBeNull();
    const question = screen.getByRole('group', { name: 'Reset 3 maps?' });
    expect(question.textContent).toContain('Names, categories and file names go back');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));

    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Reset' })).toHaveProperty('disabled', true));
    // Busy: no way out of the sheet meanwhile.
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();

    release();
    const note = await screen.findByRole('status');
    expect(note.textContent).toBe(
      '2 maps are back the way they were.\n\nYou changed these maps yourself since tidying up – they stay as they are:\nSky Arena',
    );
    expect(onChanged).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(core.names().filter((n) => n === 'get_cleanup_undo_count').length).toBe(2));
    expect(undoLink()).toBeNull();
    expect(screen.queryByRole('group', { name: /Reset/ })).toBeNull();
  });

  it('shows no link without a journal or when the count cannot be read', async () => {
    for (const answer of [0, new Failure('JSON error')]) {
      const core = fakeCore({ ...BASE, get_cleanup_undo_count: answer });
      open();
      await waitFor(() => expect(core.names()).toContain('get_cleanup_undo_count'));
      await screen.findByText('Example:');
      expect(undoLink()).toBeNull();
      expect(screen.queryByRole('alert')).toBeNull();
      cleanup();
    }
  });

  it('keeps the question open with the error, and cancel brings the link back', async () => {
    fakeCore({ ...BASE, get_cleanup_undo_count: 1, undo_cleanup: new Failure('The catalog is busy.') });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Undo last tidy-up' }));
    expect(screen.getByRole('group', { name: 'Reset 1 map?' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect((await screen.findByRole('alert')).textContent).toBe('The catalog is busy.');
    expect(screen.getByRole('group', { name: 'Reset 1 map?' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(document.activeElement).toBe(undoLink()));
  });

  it('speaks German', async () => {
    await i18next.changeLanguage('de');
    fakeCore({ ...BASE, get_cleanup_undo_count: 1, undo_cleanup: { restored: 1, kept: [], problems: [] } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Letztes Aufräumen rückgängig' }));
    expect(screen.getByRole('group', { name: '1 Map zurücksetzen?' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Zurücksetzen' }));
    expect((await screen.findByRole('status')).textContent).toBe('Alles ist wieder wie vorher.');
  });

  it('opens the cleanup wizard from the first link, and shows none without one', async () => {
    fakeCore({ ...BASE, get_cleanup_undo_count: 2 });
    const onCleanup = vi.fn();
    render(<SettingsDialog onClose={vi.fn()} onChanged={vi.fn()} onAbout={vi.fn()} onSetup={vi.fn()} onCleanup={onCleanup} />, {
      wrapper: libraryWrapper(),
    });
    await screen.findByRole('button', { name: 'Undo last tidy-up' });
    const links = [...document.querySelectorAll('.settings-links .settings-link')].map((b) => b.textContent);
    expect(links.slice(0, 2)).toEqual(['Tidy up library …', 'Undo last tidy-up']);
    fireEvent.click(screen.getByRole('button', { name: 'Tidy up library …' }));
    expect(onCleanup).toHaveBeenCalledTimes(1);
    cleanup();

    render(<SettingsDialog onClose={vi.fn()} onChanged={vi.fn()} onAbout={vi.fn()} onSetup={vi.fn()} />, { wrapper: libraryWrapper() });
    await screen.findByRole('button', { name: 'Undo last tidy-up' });
    expect(screen.queryByRole('button', { name: 'Tidy up library …' })).toBeNull();
  });
});

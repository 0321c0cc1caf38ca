import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import type { BackupInfo } from '../api/backupCommands';
import { Failure, fakeCore } from '../test/fakeCore';
import { libraryWrapper } from '../test/library';
import { BackupSection } from './BackupSection';
import { SettingsDialog } from './SettingsDialog';

const INFO: BackupInfo = {
  format: 'vantrel-backup',
  formatVersion: 1,
  createdAt: '2026-03-05T10:00:00+01:00',
  appVersion: '0.6.0',
  schemaVersion: 18,
  maps: 300,
  playlists: 2,
  images: 40,
  mapFiles: 12,
  mapBytes: 4096,
};
const PREVIEW = { mapFiles: 12, mapBytes: 1536, trashFiles: 3, versionFiles: 2, mapsTooBig: false };
const RESULT = {
  info: INFO,
  images: 40,
  mapsPlaced: 9,
  mapsPresent: 3,
  mapsRenamed: ['Sky Arena [restored].pugc'],
  asideName: 'Before-Restore-2026-12-25',
};
const FILTERS = [{ name: 'Vantrel backup', extensions: ['zip'] }];

const SETTINGS = { get_naming_options: { category: true, version: false, creator: true }, get_trash_auto_purge: false };

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const checkBox = () => screen.getByRole('checkbox', { name: /Include map files/ }) as HTMLInputElement;

function section(onBusyChange = vi.fn()) {
  render(<BackupSection onBusyChange={onBusyChange} />);
  return onBusyChange;
}

beforeEach(() => {
  void i18next.changeLanguage('en');
  localStorage.clear();
  localStorage.setItem('pugc-palette', 'vikendi');
});
afterEach(cleanup);

describe('backing up', () => {
  it('shows the size summary, asks where, sends the maps and the interface state, and says what was saved', async () => {
    const core = fakeCore({
      backup_preview: PREVIEW,
      backup_file_name: 'Vantrel-Backup-2026-12-25.zip',
      'plugin:dialog|save': '/home/u/Backups/Vantrel-Backup-2026-12-25.zip',
      create_backup: { ...INFO, maps: 1, images: 1 },
    });
    section();
    expect(
      await screen.findByText('10 maps (7 in your library, 3 in the trash) + 2 older versions · 1.5 KB'),
    ).toBeTruthy();
    expect(checkBox().checked).toBe(true);
    fireEvent.click(button('Back up library …'));
    expect((await screen.findByRole('status')).textContent).toBe(
      'Backed up: 1 map, 1 image and 12 map files in “Vantrel-Backup-2026-12-25.zip”.',
    );
    expect(core.calls.find((c) => c.name === 'plugin:dialog|save')!.args).toEqual({
      options: { defaultPath: 'Vantrel-Backup-2026-12-25.zip', filters: FILTERS },
    });
    expect(core.calls.find((c) => c.name === 'create_backup')!.args).toEqual({
      dest: '/home/u/Backups/Vantrel-Backup-2026-12-25.zip',
      includeMaps: true,
      ui: '{"pugc-palette":"vikendi"}',
    });
  });

  it('leaves the map files out when unticked or too big, and reads "Backing up …" while it writes', async () => {
    let finish: (i: BackupInfo) => void = () => undefined;
    const core = fakeCore({
      backup_preview: { ...PREVIEW, mapBytes: 3 * 1024 ** 3, mapsTooBig: true },
      backup_file_name: 'x.zip',
      'plugin:dialog|save': '/b/x.zip',
      create_backup: () => new Promise((ok) => (finish = ok)),
    });
    const onBusy = section();
    expect(await screen.findByText(/add up to more than 2 GB/)).toBeTruthy();
    expect(checkBox().checked).toBe(false);
    expect(checkBox().disabled).toBe(true);
    fireEvent.click(button('Back up library …'));
    await screen.findByRole('button', { name: 'Backing up …' });
    expect(button('Restore backup …')).toHaveProperty('disabled', true);
    await waitFor(() => expect(onBusy).toHaveBeenLastCalledWith(true));
    finish({ ...INFO, mapFiles: 0 });
    expect((await screen.findByRole('status')).textContent).toBe('Backed up: 300 maps, 40 images in “x.zip”.');
    // The opener hears of it in a passive effect, which may follow the drawn status.
    await waitFor(() => expect(onBusy).toHaveBeenLastCalledWith(false));
    expect((core.calls.find((c) => c.name === 'create_backup')!.args as { includeMaps: boolean }).includeMaps).toBe(
      false,
    );
  });

  it('a failed preview shows no summary and keeps the box usable; a cancelled dialog shows nothing; a failure shows its text', async () => {
    const core = fakeCore({
      backup_preview: new Failure('Kein Zugriff.'),
      backup_file_name: 'x.zip',
      'plugin:dialog|save': null,
    });
    section();
    await waitFor(() => expect(core.names()).toContain('backup_preview'));
    expect(screen.queryByText(/ maps /)).toBeNull();
    expect(checkBox().disabled).toBe(false);
    expect(checkBox().checked).toBe(true);
    fireEvent.click(checkBox());
    expect(checkBox().checked).toBe(false);
    fireEvent.click(button('Back up library …'));
    await waitFor(() => expect(core.names()).toContain('plugin:dialog|save'));
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(core.names()).not.toContain('create_backup');

    cleanup();
    fakeCore({
      backup_preview: PREVIEW,
      backup_file_name: 'x.zip',
      'plugin:dialog|save': '/b/x.zip',
      create_backup: new Failure('The disk is full.\nTechnical details: I/O error: ENOSPC'),
    });
    section();
    fireEvent.click(button('Back up library …'));
    const alert = await screen.findByRole('alert');
    expect(alert.querySelector('p')!.textContent).toBe('The disk is full.');
    expect(alert.querySelector('small')!.textContent).toBe('Technical details: I/O error: ENOSPC');
    expect(button('Back up library …')).toHaveProperty('disabled', false);
  });
});

describe('restoring', () => {
  it('asks with what the backup holds, prepares the restore, then offers only the restart', async () => {
    let finish: (r: typeof RESULT) => void = () => undefined;
    const core = fakeCore({
      backup_preview: PREVIEW,
      'plugin:dialog|open': '/home/u/old.zip',
      inspect_backup: INFO,
      restore_backup: () => new Promise((ok) => (finish = ok)),
      restart_app: null,
    });
    const onBusy = section();
    fireEvent.click(button('Restore backup …'));
    const question = await screen.findByRole('group', { name: 'Restore the backup from 5 Mar 2026?' });
    expect(question.textContent).toContain('300 maps, 2 playlists, 40 images, 12 map files.');
    expect(question.textContent).toContain('in the folder “Before-Restore-<date>”');
    expect(question.textContent).toContain('otherwise they go to the archive as “… [restored]”.');
    expect(document.activeElement).toBe(button('Cancel'));
    expect(core.calls.find((c) => c.name === 'plugin:dialog|open')!.args).toEqual({
      options: { multiple: false, directory: false, filters: FILTERS },
    });
    expect(core.calls.find((c) => c.name === 'inspect_backup')!.args).toEqual({ path: '/home/u/old.zip' });
    expect(core.names()).not.toContain('restore_backup');

    fireEvent.click(button('Restore'));
    await screen.findByRole('button', { name: 'Restoring …' });
    expect(button('Cancel')).toHaveProperty('disabled', true);
    localStorage.setItem('pugc-palette', 'erangel');
    finish(RESULT);
    const box = await screen.findByRole('status');
    expect(box.textContent).toContain('Backup ready');
    expect(box.textContent).toContain('in the folder “Before-Restore-2026-12-25”');
    expect(box.textContent).toContain('9 map files placed, 3 were already there.');
    expect(box.textContent).toContain('Name already taken, so in the archive:Sky Arena [restored].pugc');
    expect(screen.queryByRole('group')).toBeNull();
    expect(button('Back up library …')).toHaveProperty('disabled', true);
    expect(button('Restore backup …')).toHaveProperty('disabled', true);
    expect(checkBox().disabled).toBe(true);
    await waitFor(() => expect(onBusy).toHaveBeenLastCalledWith(true));
    expect(document.activeElement).toBe(button('Restart Vantrel'));
    expect(core.calls.find((c) => c.name === 'restore_backup')!.args).toEqual({
      path: '/home/u/old.zip',
      ui: '{"pugc-palette":"vikendi"}',
    });

    fireEvent.click(button('Restart Vantrel'));
    await waitFor(() => expect(core.names()).toContain('restart_app'));
  });

  it('a backup without map files has no map-file count, hint or placed line', async () => {
    fakeCore({
      backup_preview: PREVIEW,
      'plugin:dialog|open': ['/b/old.zip'],
      inspect_backup: { ...INFO, mapFiles: 0, maps: 1, playlists: 1, images: 1 },
      restore_backup: { ...RESULT, info: { ...INFO, mapFiles: 0 }, mapsPlaced: 0, mapsPresent: 0, mapsRenamed: [] },
      restart_app: new Failure('restart is not available'),
    });
    section();
    fireEvent.click(button('Restore backup …'));
    const question = await screen.findByRole('group');
    expect(question.textContent).toContain('1 map, 1 playlist, 1 image.');
    expect(question.textContent).not.toContain('archive');
    fireEvent.click(button('Restore'));
    const box = await screen.findByRole('status');
    expect(box.textContent).not.toContain('placed');
    expect(box.textContent).not.toContain('Name already taken');
    fireEvent.click(button('Restart Vantrel'));
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps the question open after a failed restore, and cancel takes the keyboard back to the button', async () => {
    fakeCore({
      backup_preview: PREVIEW,
      'plugin:dialog|open': '/b/old.zip',
      inspect_backup: INFO,
      restore_backup: new Failure('This backup contains files that do not belong in a Vantrel backup.'),
    });
    const onBusy = section();
    fireEvent.click(button('Restore backup …'));
    await screen.findByRole('group');
    fireEvent.click(button('Restore'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'This backup contains files that do not belong in a Vantrel backup.',
    );
    expect(screen.getByRole('group')).toBeTruthy();
    expect(button('Restore')).toHaveProperty('disabled', false);
    // The busy state is reported from an effect, which may run after the alert is drawn.
    await waitFor(() => expect(onBusy).toHaveBeenLastCalledWith(false));
    fireEvent.click(button('Cancel'));
    expect(screen.queryByRole('group')).toBeNull();
    expect(document.activeElement).toBe(button('Restore backup …'));
  });

  it('a cancelled open dialog shows nothing; an unreadable backup shows its error', async () => {
    const core = fakeCore({
      backup_preview: PREVIEW,
      'plugin:dialog|open': null,
      inspect_backup: new Failure('This is not a Vantrel backup, or the file is damaged.'),
    });
    section();
    fireEvent.click(button('Restore backup …'));
    await waitFor(() => expect(core.names()).toContain('plugin:dialog|open'));
    expect(core.names()).not.toContain('inspect_backup');
    expect(screen.queryByRole('group')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('speaks German', async () => {
    await i18next.changeLanguage('de');
    fakeCore({
      backup_preview: PREVIEW,
      'plugin:dialog|open': '/b/alt.zip',
      inspect_backup: { ...INFO, maps: 1, playlists: 1, images: 1, mapFiles: 1 },
    });
    section();
    expect(await screen.findByText('10 Maps (7 in der Library, 3 im Papierkorb) + 2 ältere Versionen · 1,5 KB')).toBeTruthy();
    fireEvent.click(button('Sicherung wiederherstellen …'));
    const question = await screen.findByRole('group', { name: 'Sicherung vom 05.03.2026 wiederherstellen?' });
    expect(question.textContent).toContain('1 Map, 1 Playlist, 1 Bild, 1 Map-Datei.');
  });
});

describe('in the settings sheet', () => {
  it('is locked open while the section works and after a prepared restore', async () => {
    let finish: (r: typeof RESULT) => void = () => undefined;
    fakeCore({
      ...SETTINGS,
      get_cleanup_undo_count: 0,
      backup_preview: PREVIEW,
      'plugin:dialog|open': '/b/old.zip',
      inspect_backup: INFO,
      restore_backup: () => new Promise((ok) => (finish = ok)),
    });
    const onClose = vi.fn();
    render(
      <SettingsDialog onClose={onClose} onChanged={vi.fn()} onAbout={vi.fn()} onSetup={vi.fn()} onCleanup={vi.fn()} />,
      { wrapper: libraryWrapper() },
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Restore backup …' }));
    await screen.findByRole('group', { name: /Restore the backup/ });
    fireEvent.click(button('Restore'));
    await screen.findByRole('button', { name: 'Restoring …' });
    expect(button('Close')).toHaveProperty('disabled', true);
    finish(RESULT);
    await screen.findByRole('button', { name: 'Restart Vantrel' });
    // Restored: no way out but the restart.
    expect(button('Close')).toHaveProperty('disabled', true);
    expect(button('Open setup again')).toHaveProperty('disabled', true);
    fireEvent.keyDown(window, { key: 'Escape' });
    const backdrop = document.querySelector('.modal-backdrop')!;
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    fireEvent.click(button('Close'));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closes while idle', async () => {
    fakeCore({ ...SETTINGS, get_cleanup_undo_count: 0, backup_preview: PREVIEW });
    const onClose = vi.fn();
    render(
      <SettingsDialog onClose={onClose} onChanged={vi.fn()} onAbout={vi.fn()} onSetup={vi.fn()} onCleanup={vi.fn()} />,
      { wrapper: libraryWrapper() },
    );
    await screen.findByText(/10 maps/);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

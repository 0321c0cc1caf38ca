// Backup and restore in the settings against the real binary, on a library
// of 300 generated maps with pictures, playlists and map files: a backup
// with the map files, the library changed, the backup picked, confirmed and
// prepared (the sheet locked), then the restart, after which the playlist,
// the palette and the language are the backup's and the earlier library lies
// in the aside folder. Besides: a backup with a file that does not belong
// in one, a cancelled dialog, and map files over 2 GB. The file dialogs are
// scripted; in serve mode the test restarts the binary itself, on the same
// port, so that the page keeps its origin and with it its storage.
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, statSync, ftruncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import {
  browserForFile,
  callCore,
  mapBytes,
  openPage,
  OUTPUT_DIR,
  scriptDialog,
  startCore,
  unexpectedErrors,
  type Core,
} from './harness';

const SMALL = { width: 800, height: 600 };
const MAPS = 300;
const PNG = (n: number) => Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), Buffer.from(`picture ${n}\n`.repeat(50))]);

const browser = browserForFile();

async function call<T = unknown>(core: Core, name: string, args: unknown = {}): Promise<T> {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body as T;
}

/** 300 maps from a real scan, a picture on every tenth, two playlists. */
async function libraryOf300(): Promise<Core> {
  const core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (let i = 1; i <= MAPS; i++) {
      const name = `Map ${String(i).padStart(3, '0')}.pugc`;
      writeFileSync(join(ugc, name), mapBytes(name));
    }
    mkdirSync(join(root, 'pictures'));
    for (let i = 1; i <= 30; i++) writeFileSync(join(root, 'pictures', `${i}.png`), PNG(i));
  });
  await call(core, 'rescan_library');
  const maps = await call<{ id: number }[]>(core, 'list_local_maps');
  for (let i = 0; i < 30; i++)
    await call(core, 'add_screenshot_file', { mapId: maps[i * 10].id, path: join(core.root, 'pictures', `${i + 1}.png`), origin: 'own' });
  for (const [name, members] of [
    ['Abendrunde', maps.slice(0, 12)],
    ['Turnier', maps.slice(50, 55)],
  ] as const) {
    const id = await call<number>(core, 'create_playlist', { name });
    await call(core, 'add_to_playlist', { playlistId: id, mapIds: members.map((m) => m.id) });
  }
  return core;
}

const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `backup-${name}.png`) });

async function openSettings(page: Page, title: string): Promise<Locator> {
  await page.getByRole('button', { name: title, exact: true }).click();
  const dialog = page.getByRole('dialog', { name: title });
  await dialog.waitFor();
  return dialog;
}

/** The backup section, scrolled into view. */
async function section(dialog: Locator, label: string): Promise<Locator> {
  const s = dialog.locator('section.settings-backup');
  await s.getByText(label, { exact: true }).waitFor();
  await s.scrollIntoViewIfNeeded();
  return s;
}

async function playlistNames(core: Core): Promise<string[]> {
  return (await call<{ name: string }[]>(core, 'list_playlists')).map((p) => p.name).sort();
}

describe('backup and restore in the settings', () => {
  it('backs up with the map files, restores after a confirmation, and the restart brings the backup back', async () => {
    const core = await libraryOf300();
    const backupFile = join(core.root, 'Backups', 'Sicherung.zip');
    mkdirSync(join(core.root, 'Backups'));
    const { context, page, consoleErrors } = await openPage(browser(), core, 'en-GB');
    try {
      const save = await scriptDialog(page, 'save', [backupFile]);
      const playlists = (await playlistNames(core)).length;  // the two of the test and the program's own
      // The interface state the backup is to carry: English, chosen, and the standard palette.
      let dialog = await openSettings(page, 'Settings');
      await dialog.locator('#settings-language').selectOption('en');
      let s = await section(dialog, 'Backup');
      const check = s.getByRole('checkbox', { name: /Include map files/ });
      await s.getByText(/^300 maps · /).waitFor();
      expect(await check.isChecked()).toBe(true);
      await shot(page, 'section-en');

      await s.getByRole('button', { name: 'Back up library …' }).click();
      const notice = s.getByRole('status');
      await notice.waitFor({ timeout: 30_000 });
      expect(await notice.textContent()).toBe('Backed up: 300 maps, 30 images and 300 map files in “Sicherung.zip”.');
      expect(save[0]).toMatchObject({ options: { defaultPath: expect.stringMatching(/^Vantrel-Backup-\d{4}-\d\d-\d\d\.zip$/) } });
      expect(statSync(backupFile).size).toBeGreaterThan(0);
      await dialog.getByRole('button', { name: 'Close', exact: true }).click();

      // The library changes: a playlist goes, the palette and the language switch.
      const turnier = (await call<{ id: number; name: string }[]>(core, 'list_playlists')).find((p) => p.name === 'Turnier')!;
      await call(core, 'delete_playlist', { id: turnier.id });
      expect(await playlistNames(core)).not.toContain('Turnier');
      await page.getByRole('button', { name: 'Color scheme: Cool' }).click();
      dialog = await openSettings(page, 'Settings');
      await dialog.locator('#settings-language').selectOption('de');
      await page.getByRole('dialog', { name: 'Einstellungen' }).waitFor();
      dialog = page.getByRole('dialog', { name: 'Einstellungen' });
      s = await section(dialog, 'Sicherung');
      await shot(page, 'section-de');

      // Picking the backup: what it holds, before anything is touched.
      await scriptDialog(page, 'open', [backupFile]);
      await s.getByRole('button', { name: 'Sicherung wiederherstellen …' }).click();
      const question = s.getByRole('group', { name: /^Sicherung vom \d\d\.\d\d\.\d{4} wiederherstellen\?$/ });
      await question.waitFor();
      const text = (await question.textContent()) ?? '';
      expect(text).toContain(`300 Maps, ${playlists} Playlists, 30 Bilder, 300 Map-Dateien.`);
      expect(text).toContain('in den Ordner „Vor-Wiederherstellung-<Datum>“');
      expect(text).toContain('sonst kommen sie ins Archiv als „… [wiederhergestellt]“.');
      await shot(page, 'confirm-de');
      await page.setViewportSize(SMALL);
      await question.scrollIntoViewIfNeeded();
      await shot(page, 'confirm-de-small');
      await page.setViewportSize({ width: 1280, height: 800 });

      // By keyboard: the question has the focus on its cancel button; Tab, then Enter restores.
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Abbrechen');
      await page.keyboard.press('Tab');
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Wiederherstellen');
      await page.keyboard.press('Enter');
      const done = s.getByRole('status');
      await done.getByText('Sicherung bereit').waitFor({ timeout: 30_000 });
      const doneText = (await done.textContent()) ?? '';
      const aside = /„(Vor-Wiederherstellung-\d{4}-\d\d-\d\d)“/.exec(doneText)?.[1];
      expect(aside).toBeDefined();
      expect(doneText).toContain('0 Map-Dateien abgelegt, 300 waren schon da.');
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Vantrel neu starten');
      await shot(page, 'done-de');
      // Locked open until the restart.
      expect(await s.getByRole('button', { name: 'Library sichern …' }).isDisabled()).toBe(true);
      expect(await s.getByRole('button', { name: 'Sicherung wiederherstellen …' }).isDisabled()).toBe(true);
      expect(await dialog.getByRole('button', { name: 'Schließen', exact: true }).isDisabled()).toBe(true);
      await page.keyboard.press('Escape');
      await page.mouse.click(5, 5);
      expect(await dialog.isVisible()).toBe(true);
      // The live library is as it was until the restart.
      expect(await playlistNames(core)).not.toContain('Turnier');

      // The restart: the page asks for it; serve mode's test starts the binary itself.
      await page.route(/\/ipc\/restart_app$/, (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: 'null' }),
      );
      await done.getByRole('button', { name: 'Vantrel neu starten' }).click();
      const origin = core.origin;
      await core.restart();
      expect(core.origin).toBe(origin);
      // The same tab, so the same storage: a new document at the new address.
      await page.goto('about:blank');
      await page.goto(core.url);
      await page.waitForSelector('.app-header');
      expect(await playlistNames(core)).toContain('Turnier');
      expect(await page.evaluate(() => document.body.dataset.palette)).toBe('erangel');
      expect(await page.evaluate(() => localStorage.getItem('vantrel.language'))).toBe('en');
      await page.getByRole('button', { name: 'Settings', exact: true }).waitFor();
      expect(existsSync(join(core.dataDir, aside!, 'catalog.db'))).toBe(true);
      expect(readdirSync(join(core.dataDir, aside!))).toContain('ui.json');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
      await core.stop();
    }
  });

  it('refuses a backup with a file that does not belong in one, keeping the question open, in both languages', async () => {
    const core = await startCore(({ root }) => {
      mkdirSync(join(root, 'UGC'), { recursive: true });
      for (const m of ['Alpha.pugc', 'Bravo.pugc']) writeFileSync(join(root, 'UGC', m), mapBytes(m));
    });
    try {
      await call(core, 'rescan_library');
      const good = join(core.root, 'good.zip');
      const bad = join(core.root, 'bad.zip');
      await call(core, 'create_backup', { dest: good, includeMaps: true, ui: null });
      execFileSync('cp', [good, bad]);
      writeFileSync(join(core.root, 'notes.txt'), 'not a backup entry');
      execFileSync('zip', ['-q', bad, 'notes.txt'], { cwd: core.root });

      const cases = [
        {
          locale: 'de-DE',
          settings: 'Einstellungen',
          label: 'Sicherung',
          restore: 'Sicherung wiederherstellen …',
          confirm: 'Wiederherstellen',
          error: 'Die Sicherung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.',
        },
        {
          locale: 'en-GB',
          settings: 'Settings',
          label: 'Backup',
          restore: 'Restore backup …',
          confirm: 'Restore',
          error: "The backup contains files that don't belong there. For safety, Vantrel won't open it.",
        },
      ];
      for (const c of cases) {
        const lang = c.locale.slice(0, 2);
        const { context, page, consoleErrors } = await openPage(browser(), core, c.locale);
        try {
          const opened = await scriptDialog(page, 'open', [null, bad, good]);
          const dialog = await openSettings(page, c.settings);
          const s = await section(dialog, c.label);
          // Cancelled: nothing shows.
          await s.getByRole('button', { name: c.restore }).click();
          await expect.poll(() => opened.length).toBe(1);
          await page.waitForTimeout(200);
          expect(await s.getByRole('group').count()).toBe(0);
          expect(await s.getByRole('alert').count()).toBe(0);

          await s.getByRole('button', { name: c.restore }).click();
          const question = s.getByRole('group');
          await question.waitFor();
          await shot(page, `confirm-${lang}`);
          await question.getByRole('button', { name: c.confirm, exact: true }).click();
          const alert = s.getByRole('alert');
          await alert.waitFor();
          expect(await alert.textContent()).toBe(c.error);
          expect(await question.isVisible()).toBe(true);
          expect(await question.getByRole('button', { name: c.confirm, exact: true }).isEnabled()).toBe(true);
          await alert.scrollIntoViewIfNeeded();
          await shot(page, `error-${lang}`);
          if (lang === 'en') {
            await page.setViewportSize(SMALL);
            await alert.scrollIntoViewIfNeeded();
            await shot(page, 'error-en-small');
            await page.setViewportSize({ width: 1280, height: 800 });
            // The good one after the refused one: prepared, the done box in English.
            await question.getByRole('button', { name: 'Cancel', exact: true }).click();
            await s.getByRole('button', { name: c.restore }).click();
            await s.getByRole('group').getByRole('button', { name: c.confirm, exact: true }).click();
            const done = s.getByRole('status');
            await done.getByText('Backup ready').waitFor();
            expect(await done.textContent()).toContain('0 map files placed, 2 were already there.');
            await shot(page, 'done-en');
          }
          expect(unexpectedErrors(consoleErrors, ['restore_backup'])).toEqual([]);
        } finally {
          await context.close();
        }
      }
    } finally {
      await core.stop();
    }
  });

  it('leaves map files over 2 GB out: the box unticked and disabled with the hint, the backup made without them', async () => {
    const core = await startCore(({ root }) => {
      const ugc = join(root, 'UGC');
      mkdirSync(ugc, { recursive: true });
      // Sparse: 2.25 GiB on paper, nothing on disk.
      for (const m of ['Huge 1.pugc', 'Huge 2.pugc', 'Huge 3.pugc']) {
        const fd = openSync(join(ugc, m), 'w');
        ftruncateSync(fd, 768 * 1024 * 1024);
        closeSync(fd);
      }
    });
    const { context, page, consoleErrors } = await openPage(browser(), core, 'en-GB');
    try {
      const dest = join(core.root, 'small.zip');
      await scriptDialog(page, 'save', [dest]);
      const dialog = await openSettings(page, 'Settings');
      const s = await section(dialog, 'Backup');
      await s.getByText('The map files add up to more than 2 GB – back up without them or clean up first.').waitFor();
      const check = s.getByRole('checkbox', { name: /Include map files/ });
      expect(await check.isChecked()).toBe(false);
      expect(await check.isDisabled()).toBe(true);
      await shot(page, 'too-big-en');
      await s.getByRole('button', { name: 'Back up library …' }).click();
      const notice = s.getByRole('status');
      await notice.waitFor({ timeout: 30_000 });
      expect(await notice.textContent()).toMatch(/^Backed up: \d+ maps?, 0 images in “small\.zip”\.$/);
      const listing = execFileSync('unzip', ['-l', dest]).toString();
      expect(listing).toContain('catalog.db');
      expect(listing).not.toContain('maps/');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
      await core.stop();
    }
  });
});

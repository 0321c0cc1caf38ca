// Collections between two data folders: a sender shares a playlist through
// the export dialog and the scripted save dialog; the file lands in the
// receiver's inbox folder, where the receive dialog takes it in.
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  callCore,
  coreWithLibrary,
  launchBrowser,
  openPage,
  OUTPUT_DIR,
  scriptSaveDialog,
  unexpectedErrors,
  waitFor,
  type Core,
} from './harness';

const TEXTS = {
  de: {
    locale: 'de-DE',
    share: '⇪ Als Sammlung teilen …',
    dialog: 'Als Sammlung teilen',
    sender: 'Dein Name in der Sammlung',
    title: 'Titel',
    save: 'Speichern …',
    saved: '„Zombies.vantrel“ gespeichert',
    done: 'Fertig',
  },
  en: {
    locale: 'en-US',
    share: '⇪ Share as collection …',
    dialog: 'Share as collection',
    sender: 'Your name in the collection',
    title: 'Title',
    save: 'Save …',
    saved: '“Zombies.vantrel” saved',
    done: 'Done',
  },
} as const;
type Lang = keyof typeof TEXTS;

let browser: Browser;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const cores: Core[] = [];
afterEach(async () => {
  for (const c of cores.splice(0)) await c.stop();
});

async function must(core: Core, name: string, args: unknown = {}) {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body;
}

/** A sender whose library holds Alpha and Bravo, both in the playlist "Zombies". */
async function sender(): Promise<Core> {
  const c = await coreWithLibrary();
  cores.push(c);
  const ids = ((await must(c, 'list_local_maps')) as { id: number }[]).map((m) => m.id);
  const id = await must(c, 'create_playlist', { name: 'Zombies' });
  await must(c, 'add_to_playlist', { playlistId: id, mapIds: ids });
  return c;
}

const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `collections-${name}.png`) });

/** The page with the library's sidebar open, as a user would have left it. */
async function withSidebar(page: Page) {
  await page.evaluate(() => localStorage.setItem('pugc.libraryView', JSON.stringify({ sidebarOpen: true })));
  await page.reload();
  await page.waitForSelector('.lib-sidebar');
  await page.evaluate(() => document.fonts.ready);
}

async function openShare(page: Page, lang: Lang) {
  await withSidebar(page);
  await page.getByRole('button', { name: /^Zombies/ }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: TEXTS[lang].share }).click();
  return page.getByRole('dialog', { name: TEXTS[lang].dialog });
}

describe('sharing a playlist', () => {
  it.each(['de', 'en'] as const)('saves it through the save dialog, and keeps the inputs on a failure (%s)', async (lang) => {
    const tx = TEXTS[lang];
    const from = await sender();
    const { page, consoleErrors, context } = await openPage(browser, from, tx.locale);
    const dest = join(from.root, 'out');
    mkdirSync(dest);
    const asked = await scriptSaveDialog(page, ['/proc/no-such-place/Zombies.vantrel', join(dest, 'Zombies')]);
    const dialog = await openShare(page, lang);
    await dialog.getByLabel(tx.sender).fill('Mara');
    await expect.poll(() => dialog.getByRole('button', { name: tx.save }).isEnabled()).toBe(true);
    await page.evaluate(() => document.fonts.ready);
    await shot(page, `export-${lang}`);

    // A place that cannot be written: the error shows in the dialog, the inputs stay.
    await dialog.getByRole('button', { name: tx.save }).click();
    await dialog.getByRole('alert').waitFor();
    expect(await dialog.getByLabel(tx.sender).inputValue()).toBe('Mara');
    expect(await dialog.getByLabel(tx.title).inputValue()).toBe('Zombies');

    await dialog.getByRole('button', { name: tx.save }).click();
    await dialog.getByText(tx.saved).waitFor();
    expect(existsSync(join(dest, 'Zombies.vantrel')) || existsSync(join(dest, 'Zombies'))).toBe(true);
    expect(asked[0]).toMatchObject({ options: { defaultPath: 'Zombies.vantrel', filters: [{ extensions: ['vantrel'] }] } });
    await shot(page, `export-saved-${lang}`);
    // The focus is on the one button; Enter closes the dialog.
    await page.keyboard.press('Enter');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');
    expect(unexpectedErrors(consoleErrors, ['export_collection'])).toEqual([]);
    await context.close();
  });

  it('fits the smallest window and is used by keyboard', async () => {
    const from = await sender();
    const { page, context } = await openPage(browser, from, 'en-US', { width: 800, height: 600 });
    const dialog = await openShare(page, 'en');
    // The first field has the focus; Tab stays inside; Escape closes.
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.type)).toBe('radio');
    for (let i = 0; i < 12; i++) await page.keyboard.press('Tab');
    expect(await dialog.evaluate((d) => d.contains(document.activeElement))).toBe(true);
    await shot(page, 'export-small-en');
    const box = (await dialog.boundingBox())!;
    expect(box.width).toBeLessThanOrEqual(800);
    expect(box.y + box.height).toBeLessThanOrEqual(600);
    await page.keyboard.press('Escape');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');
    await context.close();
  });
});

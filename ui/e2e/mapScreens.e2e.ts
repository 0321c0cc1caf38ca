// The map screens in German and English, at the window's smallest size
// (800×600) and at its usual one (1280×800): the fact sheet with its
// versions list, whose buttons act, and its in-game number row; the edit
// dialog's variant form without an original and with one, saved without one
// through the real core; the categories manager and a card's category chip
// with their icons; the settings dialog and its "Open setup again".
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, launchBrowser, openPage, OUTPUT_DIR, startCore, unexpectedErrors, waitFor, type Core } from './harness';

const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 800 },
];
const LOCALES = [
  ['de-DE', 'de'],
  ['en-GB', 'en'],
] as const;
const FILES = ['TDM - Sky Arena v1 - Bob.pugc', 'TDM - Sky Arena v2 - Bob.pugc', 'Knife Party - Cleo.pugc', 'Zombie Town.pugc'];

interface M {
  id: number;
  filename: string;
  status: string;
  pubgPrefix: string | null;
  variantLabel: string | null;
  variantOf: number | null;
}

let browser: Browser;
let core: Core;
const maps = async () => (await callCore(core, 'list_local_maps')).body as M[];
const byName = async (part: string) => (await maps()).find((m) => m.filename.includes(part))!;
async function call(name: string, args: unknown = {}) {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body;
}

beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    FILES.forEach((f, i) => writeFileSync(join(ugc, f), Buffer.from(`map ${i}\n`.repeat(60 + i))));
  });
  browser = await launchBrowser();
  await call('rescan_library');
  // Two versions of one map, numbered in the game as a favourite.
  await call('merge_as_version', { keepId: (await byName('v2')).id, goneId: (await byName('v1')).id });
  await call('set_favorite', { mapId: (await byName('Sky Arena')).id, on: true });
  await call('select_playlist', { selection: null });
}, 120_000);
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

/** Photographs the page at both sizes, `shown` scrolled into view at each, then leaves it at the usual one. */
async function shots(page: Page, name: string, shown?: Locator) {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(150);
    await shown?.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(OUTPUT_DIR, `${name}-${size.width}.png`) });
  }
}

async function openLibrary(locale: string) {
  const opened = await openPage(browser, core, locale, SIZES[1]);
  await opened.page.locator('.map-card').first().waitFor();
  return opened;
}
const card = (page: Page, title: string) => page.locator(`.map-card[aria-label^="${title}"]`).first();

describe.each(LOCALES)('the map screens in %s', (locale, lang) => {
  const de = lang === 'de';

  it('the fact sheet: versions list and in-game number row', async () => {
    const { context, page, consoleErrors } = await openLibrary(locale);
    try {
      const sky = await byName('Sky Arena');
      expect(sky.pubgPrefix).toBe('01 ');
      await card(page, 'Sky Arena').click();
      const sheet = page.locator('.fact-sheet');
      await sheet.getByRole('button', { name: de ? '2 Versionen' : '2 versions' }).click();
      await sheet.getByText(de ? 'In PUBG an Platz 01 – die App setzt sie vor den Dateinamen' : 'In PUBG at position 01 – the app puts it in front of the file name').waitFor();
      // Not in the trash: the kept version can be activated and deleted here.
      await sheet.getByRole('button', { name: de ? 'Aktivieren' : 'Activate' }).waitFor();
      await sheet.getByRole('button', { name: de ? 'Löschen' : 'Delete', exact: true }).waitFor();
      await shots(page, `sheet-versions-${lang}`, sheet.locator('.version-list'));
      expect(await sheet.locator('.sheet-chip svg[data-icon]').count()).toBe(1);
      await page.keyboard.press('Escape');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('the variant form, without an original and with one', async () => {
    const { context, page, consoleErrors } = await openLibrary(locale);
    try {
      await card(page, 'Knife Party').click({ button: 'right' });
      await page.getByRole('menuitem', { name: de ? 'Bearbeiten …' : 'Edit …' }).click();
      const dlg = page.getByRole('dialog', { name: de ? /^Bearbeiten: / : /^Edit: / });
      await dlg.getByRole('button', { name: de ? 'Als Variante/Fix markieren …' : 'Mark as variant/fix …' }).click();
      const form = dlg.locator('.variant-form');
      await form.getByText(de ? 'Nichts gewählt: Das Original ist nicht in deiner Library.' : "Nothing picked: the original isn't in your library.").waitFor();
      await form.getByRole('button', { name: 'Fix', exact: true }).click();
      await shots(page, `variant-form-none-${lang}`, form);

      await form.getByRole('button', { name: de ? /Filter entfernen/ : /remove filter/ }).click();
      await form.getByRole('option', { name: /^Zombie Town/ }).click();
      await form.getByRole('button', { name: de ? 'Ändern' : 'Change' }).waitFor();
      await form.getByRole('checkbox').waitFor();
      await shots(page, `variant-form-original-${lang}`, form);

      if (de) {
        await page.keyboard.press('Escape');
      } else {
        // Saved without an original: the core takes the label alone.
        await form.getByRole('button', { name: 'Not in the library' }).click();
        await form.getByRole('button', { name: 'Save as fix' }).click();
        await dlg.waitFor({ state: 'detached' });
        await waitFor(async () => (await byName('Knife Party')).variantLabel === 'Fix', 'variant saved');
        expect((await byName('Knife Party')).variantOf).toBeNull();
      }
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('the categories manager and a category chip with their icons', async () => {
    const { context, page, consoleErrors } = await openLibrary(locale);
    try {
      const chip = card(page, 'Sky Arena').locator('.map-chip');
      expect(await chip.locator('svg[data-icon]').count()).toBe(1);
      await shots(page, `category-chip-${lang}`, chip);

      await page.getByRole('button', { name: de ? 'Seitenleiste einblenden' : 'Show sidebar' }).click();
      await page.getByRole('button', { name: de ? 'Kategorien verwalten …' : 'Manage categories …' }).first().click();
      const dlg = page.getByRole('dialog', { name: de ? 'Kategorien verwalten' : 'Manage categories' });
      await dlg.getByRole('button', { name: de ? 'Icon von TDM' : 'Icon of TDM' }).click();
      const picker = dlg.getByRole('group', { name: 'Icons' });
      expect(await picker.locator('svg[data-icon]').count()).toBe(76);
      await shots(page, `categories-icons-${lang}`, picker);
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('the settings dialog opens the setup again', async () => {
    const { context, page, consoleErrors } = await openLibrary(locale);
    try {
      await page.getByRole('button', { name: de ? 'Einstellungen' : 'Settings' }).click();
      const dlg = page.getByRole('dialog', { name: de ? 'Einstellungen' : 'Settings' });
      const link = dlg.getByRole('button', { name: de ? 'Einrichtung erneut öffnen' : 'Open setup again' });
      await shots(page, `settings-setup-${lang}`, link);
      await link.click();
      await dlg.waitFor({ state: 'detached' });
      await page.getByRole('dialog', { name: de ? 'Einrichtung' : 'Setup' }).waitFor();
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

// The map dialogs and the settings dialog against the real binary: the
// settings sections and the language switch without a reload; the edit
// dialog's save with its rename, the earlier names and their restore, an
// error and the ways to close it; the merge with its undo and the versions
// list; the categories manager. Each dialog is photographed in German and
// English at the window's smallest size.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, launchBrowser, openPage, OUTPUT_DIR, startCore, unexpectedErrors, waitFor, type Core } from './harness';

const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 600 };
const FILES = ['TDM - Sky Arena - Bob.pugc', 'TDM - Sky Arena v2 - Bob.pugc', 'Knife Party.pugc', 'Zombie Town - Cleo.pugc'];

interface M {
  id: number;
  filename: string;
  status: string;
  displayName: string | null;
  rating: number | null;
  tags: string[];
  notes: string | null;
}

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    FILES.forEach((f, i) => writeFileSync(join(ugc, f), Buffer.from(`map ${i}\n`.repeat(50 + i))));
  });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

const maps = async () => (await callCore(core, 'list_local_maps')).body as M[];
const byName = async (part: string) => (await maps()).find((m) => m.filename.includes(part))!;
const card = (page: Page, title: string) => page.locator(`.map-card[aria-label^="${title}"]`);

/** A screenshot of the open dialog at 800×600, then back to the wide window. */
async function shotSmall(page: Page, name: string) {
  await page.setViewportSize(SMALL);
  await page.waitForTimeout(150);
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
  await page.setViewportSize(WIDE);
}

/** Press and release on the backdrop, beside the sheet. */
async function backdropClick(page: Page) {
  await page.mouse.move(4, WIDE.height - 4);
  await page.mouse.down();
  await page.mouse.up();
}

async function openLibrary(locale: string) {
  const opened = await openPage(browser, core, locale, WIDE);
  await opened.page.locator('.map-card').first().waitFor();
  return opened;
}

async function menuEntry(page: Page, title: string, entry: string) {
  await card(page, title).first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: entry }).click();
}

describe('settings dialog', () => {
  it('switches naming, the trash purge and the language without a reload', async () => {
    const { context, page, consoleErrors } = await openLibrary('de-DE');
    try {
      await page.evaluate(() => ((window as unknown as { marker: number }).marker = 7));
      await page.getByRole('button', { name: 'Einstellungen' }).click();
      const dlg = page.getByRole('dialog', { name: 'Einstellungen' });
      await dlg.getByText('GUNGAME - Boxingarena [Fix] - MapBauer.pugc').waitFor();
      await dlg.getByRole('checkbox', { name: 'Version (v1.4)' }).click();
      await dlg.getByText('GUNGAME - Boxingarena v1.4 [Fix] - MapBauer.pugc').waitFor();
      await dlg.getByRole('status').waitFor();
      expect((await callCore(core, 'get_naming_options')).body).toEqual({ category: true, version: true, creator: true });
      await dlg.getByRole('checkbox', { name: 'Version (v1.4)' }).click();
      await dlg.getByText('GUNGAME - Boxingarena [Fix] - MapBauer.pugc').waitFor();

      await dlg.getByRole('checkbox', { name: 'Papierkorb nach 30 Tagen automatisch leeren' }).click();
      await waitFor(async () => (await callCore(core, 'get_trash_auto_purge')).body === true, 'purge on');
      await dlg.getByRole('radio', { name: 'Titel auf dem Bild' }).check();
      expect(await page.evaluate(() => localStorage.getItem('pugc.cardTitle'))).toBe('overlay');
      await dlg.getByRole('radio', { name: 'Titel unter dem Bild' }).check();
      await shotSmall(page, 'settings-de');

      await dlg.getByLabel('Sprache').selectOption('en');
      const en = page.getByRole('dialog', { name: 'Settings' });
      await en.getByRole('checkbox', { name: 'Empty trash automatically after 30 days' }).waitFor();
      expect(await page.evaluate(() => (window as unknown as { marker: number }).marker)).toBe(7);
      await shotSmall(page, 'settings-en');
      await en.getByLabel('Language').selectOption('auto');
      expect(await page.evaluate(() => localStorage.getItem('vantrel.language'))).toBeNull();

      // "auto" follows the browser, here German.
      const de = page.getByRole('dialog', { name: 'Einstellungen' });
      await de.waitFor();
      await page.keyboard.press('Escape');
      await de.waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Einstellungen' }).click();
      expect(await de.getByLabel('Sprache').inputValue()).toBe('auto');
      await backdropClick(page);
      await de.waitFor({ state: 'detached' });
      await callCore(core, 'set_trash_auto_purge', { on: false });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe('edit dialog', () => {
  it('saves, renames by the new proposal, restores an earlier name, shows errors and closes by Escape and backdrop', async () => {
    const { context, page, consoleErrors } = await openLibrary('de-DE');
    try {
      await menuEntry(page, 'Knife Party', 'Bearbeiten …');
      const dlg = page.getByRole('dialog', { name: /^Bearbeiten: / });
      await dlg.getByRole('heading', { name: 'Versionen' }).waitFor();
      await dlg.getByLabel('Name', { exact: true }).fill('Knife Arena');
      await dlg.getByLabel('Creator', { exact: true }).fill('Bob');
      // The live preview follows the typing.
      await dlg.getByText('Knife Arena - Bob.pugc', { exact: false }).first().waitFor();
      const tags = dlg.getByLabel('Tags', { exact: true });
      await tags.fill('#Fun, coop,');
      await dlg.getByRole('list', { name: 'Gesetzte Tags' }).getByText('#coop').waitFor();
      await dlg.getByRole('button', { name: '3 Sterne' }).click();
      await shotSmall(page, 'edit-de');
      await dlg.getByRole('button', { name: 'Speichern', exact: true }).click();
      await dlg.waitFor({ state: 'detached' });
      const saved = await byName('Knife Arena');
      expect(saved).toMatchObject({ displayName: 'Knife Arena', rating: 3, tags: ['Fun', 'coop'] });
      expect(saved.filename).toContain('Knife Arena - Bob.pugc');

      // The earlier name and its restore.
      await menuEntry(page, 'Knife Arena', 'Bearbeiten …');
      await dlg.getByText('Frühere Namen').waitFor();
      await dlg.locator('.history-list').getByText('Knife Party.pugc').waitFor();
      await dlg.getByRole('button', { name: 'Zurückholen' }).click();
      await waitFor(async () => (await maps()).some((m) => m.filename === 'Knife Party.pugc'), 'restored name');

      // An error shows in the dialog, which stays open.
      await dlg.getByLabel('Quell-Link').fill('javascript:alert(1)');
      await dlg.getByRole('button', { name: 'Speichern', exact: true }).click();
      await dlg.getByRole('alert').waitFor();
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });
      expect((await byName('Knife Party')).displayName).toBe('Knife Arena');

      await menuEntry(page, 'Knife Arena', 'Bearbeiten …');
      await dlg.getByRole('heading', { name: 'Versionen' }).waitFor();
      await backdropClick(page);
      await dlg.waitFor({ state: 'detached' });
      // The refused save is the one failed request.
      expect(unexpectedErrors(consoleErrors, ['update_map_metadata'])).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('is photographed in English', async () => {
    const { context, page } = await openLibrary('en-GB');
    try {
      await menuEntry(page, 'Zombie Town', 'Edit …');
      const dlg = page.getByRole('dialog', { name: /^Edit: / });
      await dlg.getByRole('heading', { name: 'Versions' }).waitFor();
      await dlg.getByLabel('Creator', { exact: true }).fill('Cleó');
      await shotSmall(page, 'edit-en');
      await page.keyboard.press('Escape');
    } finally {
      await context.close();
    }
  });
});

describe('merge dialog and versions', () => {
  it('merges, undoes, merges again, then activates and deletes a version', async () => {
    const { context, page, consoleErrors } = await openLibrary('de-DE');
    try {
      const mergeOnce = async () => {
        await menuEntry(page, 'Sky Arena', 'Ist eine Version von …');
        const dlg = page.getByRole('dialog', { name: /ist eine Version von/ });
        await dlg.getByText('Vorschläge').waitFor();
        await dlg.getByRole('option', { name: /^Sky Arena/ }).click();
        await dlg.getByText(/kommt als ältere Version ins Archiv/).waitFor();
        return dlg;
      };
      let dlg = await mergeOnce();
      await shotSmall(page, 'merge-de');
      const before = await dlg.getByText(/bleibt in PUBG/).textContent();
      await dlg.getByRole('button', { name: 'Andersherum' }).click();
      expect(await dlg.getByText(/bleibt in PUBG/).textContent()).not.toBe(before);
      await dlg.getByRole('button', { name: 'Zusammenführen' }).click();
      await dlg.waitFor({ state: 'detached' });
      await page.getByText(/ist jetzt eine ältere Version von/).waitFor();
      await waitFor(async () => (await maps()).filter((m) => m.status === 'installed').length === 3, 'merged');
      await page.getByRole('button', { name: 'Rückgängig' }).click();
      await page.getByText(/ist jetzt eine ältere Version von/).waitFor({ state: 'detached' });
      await waitFor(async () => (await maps()).filter((m) => m.status === 'installed').length === 4, 'undone');

      dlg = await mergeOnce();
      await dlg.getByRole('button', { name: 'Zusammenführen' }).click();
      await dlg.waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Hinweis schließen' }).click();
      const kept = (await maps()).find((m) => m.status === 'installed' && m.filename.includes('Sky Arena'))!;

      await menuEntry(page, 'Sky Arena', 'Bearbeiten …');
      const edit = page.getByRole('dialog', { name: /^Bearbeiten: / });
      await edit.getByText('aktuell', { exact: true }).waitFor();
      await edit.getByRole('button', { name: 'Aktivieren' }).click();
      await waitFor(async () => {
        const v = (await callCore(core, 'list_map_versions', { mapId: kept.id })).body as { isCurrent: boolean; id: number }[];
        return v.length === 2 && v.some((x) => x.isCurrent);
      }, 'activated');
      await edit.getByRole('button', { name: 'Aktivieren' }).waitFor();
      // A double click only arms (its second click counts for nothing); the next click deletes.
      await edit.getByRole('button', { name: 'Löschen', exact: true }).dblclick();
      await edit.getByRole('button', { name: 'Endgültig löschen?' }).waitFor();
      expect(await edit.getByText('gelöscht', { exact: true }).count()).toBe(0);
      await edit.getByRole('button', { name: 'Endgültig löschen?' }).click();
      await edit.getByText('gelöscht', { exact: true }).waitFor();
      await page.keyboard.press('Escape');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('is photographed in English', async () => {
    const { context, page } = await openLibrary('en-GB');
    try {
      await menuEntry(page, 'Zombie Town', 'Is a version of …');
      const dlg = page.getByRole('dialog', { name: /is a version of/ });
      await dlg.getByRole('button', { name: /remove filter/ }).click();
      await dlg.getByRole('option').first().click();
      await dlg.getByText(/goes to the archive as an older version/).waitFor();
      await shotSmall(page, 'merge-en');
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

describe('categories manager', () => {
  it('warns of keyword conflicts, reorders by keys and by drag, deletes and restores defaults', async () => {
    const { context, page, consoleErrors } = await openLibrary('de-DE');
    try {
      const ids = async () => ((await callCore(core, 'list_categories')).body as { id: number; name: string }[]).map((c) => c.name);
      await page.getByRole('button', { name: 'Kategorien verwalten …' }).first().click();
      const dlg = page.getByRole('dialog', { name: 'Kategorien verwalten' });
      await dlg.getByLabel('Erkennungswörter von TDM').fill('team, Knife!');
      await dlg.getByText('„knife“ gehört auch zu MELEE — mehrdeutige Treffer bleiben ohne Kategorie.').waitFor();

      const first = (await ids())[0];
      await dlg.getByRole('button', { name: `„${first}“ verschieben` }).focus();
      await page.keyboard.press('Alt+ArrowUp');
      await page.keyboard.press('Alt+ArrowDown');
      await waitFor(async () => (await ids())[1] === first, 'moved down by key');

      const order = await ids();
      const grip = dlg.getByRole('button', { name: `„${order[0]}“ verschieben` });
      const target = dlg.locator(`[data-drag-id]`).nth(3);
      const g = (await grip.boundingBox())!;
      const tb = (await target.boundingBox())!;
      await page.mouse.move(g.x + g.width / 2, g.y + g.height / 2);
      await page.mouse.down();
      await page.mouse.move(g.x + g.width / 2, g.y + 20, { steps: 3 });
      await page.mouse.move(g.x + g.width / 2, tb.y + tb.height / 2, { steps: 5 });
      await page.mouse.up();
      await waitFor(async () => (await ids())[3] === order[0], 'moved by drag');

      await dlg.getByRole('button', { name: 'Standard wiederherstellen' }).click();
      await dlg.getByText('Alle Standard-Kategorien sind vorhanden.').waitFor();
      const del = dlg.locator('[data-drag-id]', { has: page.getByLabel('Name der Kategorie KNOCKOUT') }).getByRole('button', { name: 'Löschen' });
      await del.click();
      await dlg.getByRole('button', { name: 'Wirklich löschen?' }).click();
      await waitFor(async () => !(await ids()).includes('KNOCKOUT'), 'deleted');
      await dlg.getByRole('button', { name: 'Standard wiederherstellen' }).click();
      await dlg.getByText('1 Standard-Kategorie wiederhergestellt.').waitFor();
      await shotSmall(page, 'categories-de');
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('is photographed in English', async () => {
    const { context, page } = await openLibrary('en-GB');
    try {
      await page.getByRole('button', { name: 'Manage categories …' }).first().click();
      const dlg = page.getByRole('dialog', { name: 'Manage categories' });
      await dlg.getByRole('button', { name: 'Color of TDM' }).click();
      await dlg.getByRole('group', { name: 'Colors' }).waitFor();
      await shotSmall(page, 'categories-en');
      await backdropClick(page);
      await dlg.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

describe('bulk rename dialog', () => {
  it('previews, renames the maps to be renamed and reports', async () => {
    const { context, page, consoleErrors } = await openLibrary('de-DE');
    try {
      await card(page, 'Knife Arena').click({ modifiers: ['Control'] });
      await card(page, 'Zombie Town').click({ modifiers: ['Control'] });
      await card(page, 'Zombie Town').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Dateinamen angleichen …' }).click();
      const dlg = page.getByRole('dialog', { name: 'Dateinamen angleichen' });
      await dlg.getByText('2 von 2 werden umbenannt. Es wird nie etwas überschrieben.').waitFor();
      await shotSmall(page, 'bulk-rename-de');
      await dlg.getByRole('button', { name: '2 umbenennen' }).click();
      await dlg.getByText(/^2 umbenannt\. Jede Umbenennung/).waitFor();
      expect((await maps()).some((m) => m.filename === 'Knife Party.pugc')).toBe(false);
      await dlg.getByRole('button', { name: 'Schließen' }).click();
      await dlg.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe('variant link dialog', () => {
  it('links a fix and archives its installed original', async () => {
    const { context, page, consoleErrors } = await openLibrary('en-GB');
    try {
      await menuEntry(page, 'Knife Arena', 'Is a variant of …');
      const dlg = page.getByRole('dialog', { name: /is a variant of/ });
      await dlg.getByText('Pick the map it belongs to above.').waitFor();
      await dlg.getByRole('button', { name: /remove filter/ }).click();
      await dlg.getByRole('option', { name: /^Zombie Town/ }).click();
      await dlg.getByRole('checkbox', { name: /^Fix/ }).check();
      expect(await dlg.getByLabel('Label').inputValue()).toBe('Fix');
      await dlg.getByText(/becomes fix “Fix” of “Zombie Town”/).waitFor();
      await shotSmall(page, 'variant-link-en');
      await dlg.getByRole('button', { name: 'Link', exact: true }).click();
      await dlg.waitFor({ state: 'detached' });
      await waitFor(async () => (await byName('Zombie Town')).status === 'archived', 'original archived');

      // The edit dialog's variant block says what the map is now, and takes the link back.
      // The fix took the original's name.
      await menuEntry(page, 'Zombie Town', 'Edit …');
      const edit = page.getByRole('dialog', { name: /^Edit: / });
      await edit.getByText('Fix of “Zombie Town”').waitFor();
      await edit.getByRole('button', { name: 'No longer a variant' }).click();
      await edit.waitFor({ state: 'detached' });
      await waitFor(async () => (await maps()).every((m) => !(m as unknown as { variantLabel: string | null }).variantLabel), 'link removed');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

// A received collection in the library view, against the real binary: a
// collection exported from one data folder and received into another; its
// playlist follows it in the sidebar, locked against hand edits, with the
// missing maps as cards after the map cards, the activation hint, the
// detach and remove entries, and the sender's infos on the fact sheet.
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { must, receiversLibrary, sendersLibrary } from './collectionFixtures';
import { browserForFile, openPage, OUTPUT_DIR, unexpectedErrors, waitFor, type Core } from './harness';

const TEXTS = {
  de: {
    locale: 'de-DE',
    followed: 'Zombies · von Mara',
    quoted: '„Zombies · von Mara“',
    tooltip: 'Folgt einer empfangenen Sammlung – Rechtsklick „In eigene Playlist überführen“, um sie zu bearbeiten',
    order: 'Reihenfolge kommt aus der Sammlung',
    locked: 'Folgt einer Sammlung – erst in eine eigene Playlist überführen',
    addTo: /^Zu Playlist hinzufügen/,
    removeFrom: /^Aus „Zombies · von Mara“ entfernen/,
    missing: (n: string) => `${n} – fehlt dir noch`,
    badge: 'Fehlt',
    maybe: 'Schon da?',
    curse: 'Auf CurseForge öffnen',
    yes: 'Ja, dieselbe',
    no: 'Nein, andere Map',
    askAgain: '? Doch fragen: ist das meine Map?',
    detach: '⤓ In eigene Playlist überführen',
    remove: '✕ Sammlung von Mara entfernen …',
    removeTitle: 'Sammlung „Night Runs“ von Mara entfernen?',
    removeActive: 'Eine davon ist gerade in PUBG',
    removeButton: 'Entfernen',
    activate: /^▶/,
    notYet: '2 Maps aus der Sammlung fehlen dir noch',
    cancel: 'Abbrechen',
    allMaps: 'Alle Maps',
  },
  en: {
    locale: 'en-US',
    followed: 'Zombies · from Mara',
    quoted: '“Zombies · from Mara”',
    tooltip: 'Follows a received collection – right-click “Make it your own playlist” to edit it',
    order: 'The order comes from the collection',
    locked: 'Follows a collection – make it your own playlist first',
    addTo: /^Add to playlist/,
    removeFrom: /^Remove from “Zombies · from Mara”/,
    missing: (n: string) => `${n} – you don’t have it yet`,
    badge: 'Missing',
    maybe: 'Already here?',
    curse: 'Open on CurseForge',
    yes: 'Yes, same map',
    no: 'No, another map',
    askAgain: '? Ask again: is this my map?',
    detach: '⤓ Make it your own playlist',
    remove: '✕ Remove collection from Mara …',
    removeTitle: 'Remove the collection “Night Runs” from Mara?',
    removeActive: 'One of them is in PUBG right now',
    removeButton: 'Remove',
    activate: /^▶/,
    notYet: 'You don’t have 2 maps from the collection yet',
    cancel: 'Cancel',
    allMaps: 'All maps',
  },
} as const;
type Lang = keyof typeof TEXTS;

const browser = browserForFile();
const cores: Core[] = [];
afterEach(async () => {
  for (const c of cores.splice(0)) await c.stop();
});

/** Mara's "Zombies" received: Alpha is there, Bravo asks, Charlie (with a CurseForge link) and Delta are missing. */
async function received(lang: Lang): Promise<{ to: Core; file: string }> {
  const { from, playlist } = await sendersLibrary(cores);
  const file = join(from.root, 'Night Runs.vantrel');
  await must(from, 'export_collection', { selection: { kind: 'playlists', ids: [playlist] }, title: 'Night Runs', sender: 'Mara', dest: file });
  const to = await receiversLibrary(cores, lang);
  await must(to, 'receive_collection', { path: file, ownPlaylists: false });
  return { to, file };
}

async function openLibrary(core: Core, lang: Lang, viewport?: { width: number; height: number }) {
  const opened = await openPage(browser(), core, TEXTS[lang].locale, viewport);
  await opened.page.evaluate(() => localStorage.setItem('pugc.libraryView', JSON.stringify({ sidebarOpen: true })));
  await opened.page.reload();
  await opened.page.waitForSelector('.lib-sidebar');
  await opened.page.evaluate(() => document.fonts.ready);
  return opened;
}

const SENDER = {
  de: { from: 'Von Mara', stars: 'Sterne', adoptStars: 'Sterne übernehmen', adoptAll: 'Alles übernehmen', trash: 'Papierkorb' },
  en: { from: 'From Mara', stars: 'Stars', adoptStars: 'Take over Stars', adoptAll: 'Take over all', trash: 'Trash' },
} as const;

const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `received-${name}.png`) });
const sideEntry = (page: Page, name: string) => page.locator('.side-entry', { has: page.locator('.side-name', { hasText: name }) });
const missingCard = (page: Page, lang: Lang, name: string): Locator => page.getByRole('article', { name: TEXTS[lang].missing(name) });
const gridLabels = (page: Page) =>
  page.locator('.grid-cell > div > [aria-label]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));

describe('a received collection in the library', () => {
  it.each(['de', 'en'] as const)('follows in the sidebar, shows its missing maps and answers them (%s)', async (lang) => {
    const tx = TEXTS[lang];
    const { to } = await received(lang);
    const { page, consoleErrors, context } = await openLibrary(to, lang);
    try {
      const entry = sideEntry(page, tx.followed);
      expect(await entry.getAttribute('title')).toBe(tx.tooltip);
      expect(await entry.locator('.side-icon').textContent()).toBe('⇩');
      await entry.click();
      await missingCard(page, lang, 'Delta').waitFor();

      // The map card first, then the missing ones in the collection's order.
      expect(await gridLabels(page)).toEqual(['Alpha', tx.missing('Bravo'), tx.missing('Charlie'), tx.missing('Delta')]);
      await expect.poll(() => missingCard(page, lang, 'Bravo').getByText(tx.maybe).count()).toBe(1);
      expect(await missingCard(page, lang, 'Charlie').getByText(tx.badge, { exact: true }).count()).toBe(1);
      expect(await missingCard(page, lang, 'Charlie').getByRole('button', { name: tx.curse }).count()).toBe(1);
      expect(await missingCard(page, lang, 'Delta').getByRole('button').count()).toBe(0);
      expect(await page.locator('.lib-order').textContent()).toContain(tx.order);
      expect(await page.locator('.lib-order').getAttribute('title')).toBe(tx.locked);
      await shot(page, `grid-${lang}`);

      // The map menu cannot change a followed playlist by hand.
      await page.getByRole('button', { name: /^Alpha/ }).click({ button: 'right' });
      await page.getByRole('menuitem', { name: tx.addTo }).click();
      const own = page.getByRole('menuitem', { name: tx.followed });
      expect(await own.isDisabled()).toBe(true);
      expect(await own.getAttribute('title')).toBe(tx.locked);
      const removeFrom = page.getByRole('menuitem', { name: tx.removeFrom });
      expect(await removeFrom.isDisabled()).toBe(true);
      expect(await removeFrom.getAttribute('title')).toBe(tx.locked);
      await page.keyboard.press('Escape');

      // No keeps the card without its question; the menu asks again.
      await missingCard(page, lang, 'Bravo').getByRole('button', { name: tx.no }).click();
      await waitFor(async () => (await missingCard(page, lang, 'Bravo').getByText(tx.maybe).count()) === 0, 'the question to go');
      await missingCard(page, lang, 'Bravo').click({ button: 'right' });
      await page.getByRole('menuitem', { name: tx.askAgain }).click();
      await missingCard(page, lang, 'Bravo').getByRole('button', { name: tx.yes }).waitFor();
      // Yes links the own map: its card turns into a map card.
      await missingCard(page, lang, 'Bravo').getByRole('button', { name: tx.yes }).click();
      await waitFor(async () => (await missingCard(page, lang, 'Bravo').count()) === 0, 'the missing card to go');
      expect(await gridLabels(page)).toEqual(['Alpha', 'Bravo', tx.missing('Charlie'), tx.missing('Delta')]);

      // Activating it: the game gets the maps there are, and the dialog says how many are missing.
      await entry.click({ button: 'right' });
      await shot(page, `sidebar-menu-${lang}`);
      await page.getByRole('menuitem', { name: tx.activate }).click();
      const ask = page.getByRole('dialog');
      await ask.getByText(tx.notYet, { exact: false }).waitFor();
      await ask.locator('.btn-primary').click();
      await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the activation');

      // Removing the collection: its playlist and the active note, then back to all maps.
      await entry.click({ button: 'right' });
      await page.getByRole('menuitem', { name: tx.remove }).click();
      const confirm = page.getByRole('dialog', { name: tx.removeTitle });
      await confirm.getByText(tx.removeActive, { exact: false }).waitFor();
      expect(await confirm.textContent()).toContain(tx.quoted);
      await shot(page, `remove-${lang}`);
      await confirm.getByRole('button', { name: tx.removeButton }).dblclick();
      await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the removal');
      await waitFor(async () => (await sideEntry(page, tx.followed).count()) === 0, 'the playlist to go');
      expect(await page.locator('.lib-title').textContent()).toBe('Library');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('detaches a followed playlist and offers its name without the sender', async () => {
    const { to } = await received('en');
    const { page, context } = await openLibrary(to, 'en');
    try {
      await sideEntry(page, TEXTS.en.followed).click({ button: 'right' });
      await page.getByRole('menuitem', { name: TEXTS.en.detach }).click();
      const field = page.getByRole('textbox', { name: /Zombies · from Mara/ });
      await field.waitFor();
      expect(await field.inputValue()).toBe('Zombies');
      await page.keyboard.press('Enter');
      await sideEntry(page, 'Zombies').waitFor();
      expect(await sideEntry(page, 'Zombies').getAttribute('title')).toBeNull();
      expect(((await must(to, 'list_playlists')) as { name: string; collectionId: number | null }[]).find((p) => p.name === 'Zombies')?.collectionId).toBeNull();
    } finally {
      await context.close();
    }
  });
});


describe('the sender-infos panel', () => {
  it.each(['de', 'en'] as const)('takes one field, then all, over; a map in the trash shows none (%s)', async (lang) => {
    const tx = SENDER[lang];
    const { to } = await received(lang);
    const { page, consoleErrors, context } = await openLibrary(to, lang);
    try {
      await page.getByRole('button', { name: /^Alpha/ }).click();
      const box = page.getByRole('article', { name: tx.from });
      await box.waitFor();
      expect(await box.locator('dt').allTextContents()).toEqual(expect.arrayContaining([tx.stars, 'Creator', 'Tags']));
      expect(await box.textContent()).toContain('Go left at the tower.');
      await page.evaluate(() => document.fonts.ready);
      await shot(page, `sender-${lang}`);

      await box.getByRole('button', { name: tx.adoptStars }).click();
      await waitFor(async () => (await box.getByRole('button', { name: tx.adoptStars }).count()) === 0, 'the stars row to go');
      const alpha = async () => ((await must(to, 'list_local_maps')) as { filename: string; rating: number | null; creator: string | null }[]).find((m) => m.filename === 'Alpha.pugc')!;
      expect((await alpha()).rating).toBe(4);
      await box.getByRole('button', { name: tx.adoptAll }).click();
      await waitFor(async () => (await box.locator('dt').count()) === 0, 'every row to go');
      expect((await alpha()).creator).toBe('Kestrel');
      await page.keyboard.press('Escape');

      const id = ((await must(to, 'list_local_maps')) as { id: number; filename: string }[]).find((m) => m.filename === 'Alpha.pugc')!.id;
      await must(to, 'trash_map', { id });
      await page.reload();
      await page.waitForSelector('.lib-sidebar');
      await page.locator('.side-entry', { hasText: tx.trash }).click();
      await page.getByRole('button', { name: /^Alpha/ }).click();
      await page.getByRole('dialog').waitFor();
      await page.waitForTimeout(500);
      expect(await page.locator('.sender-boxes').count()).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe('the sender-infos panel in the smallest window', () => {
  it.each(['de', 'en'] as const)('fits, and takes everything over by keyboard (%s)', async (lang) => {
    const tx = SENDER[lang];
    const { to } = await received(lang);
    const { page, consoleErrors, context } = await openLibrary(to, lang, { width: 800, height: 600 });
    try {
      // The card opens by keyboard; the panel's buttons are tab stops of the fact sheet.
      await page.getByRole('button', { name: /^Alpha/ }).focus();
      await page.keyboard.press('Enter');
      const box = page.getByRole('article', { name: tx.from });
      await box.waitFor();
      await page.evaluate(() => document.fonts.ready);
      const sheet = (await page.getByRole('dialog').boundingBox())!;
      expect(sheet.width).toBeLessThanOrEqual(800);
      expect(sheet.y + sheet.height).toBeLessThanOrEqual(600);
      await box.scrollIntoViewIfNeeded();
      await shot(page, `sender-small-${lang}`);
      let reached = false;
      for (let i = 0; i < 40 && !reached; i++) {
        await page.keyboard.press('Tab');
        reached = (await page.evaluate(() => document.activeElement?.textContent?.trim())) === tx.adoptAll;
      }
      expect(reached).toBe(true);
      await page.keyboard.press('Enter');
      await waitFor(async () => (await box.locator('dt').count()) === 0, 'every row to go');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

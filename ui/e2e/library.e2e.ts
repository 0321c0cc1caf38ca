// The library tab against the real binary, on 300 generated maps: search,
// tag search, filters, sorting, selection, the map menu on one and on many
// maps, the trash and archive views, playlists, the categories for the game,
// and the frame at small widths.
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, coreWithMapFiles, launchBrowser, openPage, OUTPUT_DIR, unexpectedErrors, waitFor, type Core } from './harness';

const COUNT = 300;
// Wide enough for the sidebar to start open.
const WIDE = { width: 1440, height: 900 };
const CREATORS = ['Anna', 'Bert', 'Cleo'];
const fileOf = (i: number) => `Map ${String(i).padStart(3, '0')} by ${CREATORS[i % 3]}.pugc`;

interface M {
  id: number;
  filename: string;
  status: string;
  rating: number | null;
  tags: string[];
  gameMode: string | null;
  favorite: boolean;
}

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await coreWithMapFiles(Array.from({ length: COUNT }, (_, i) => fileOf(i + 1)));
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

async function maps(): Promise<M[]> {
  return (await callCore(core, 'list_local_maps')).body as M[];
}
async function byFile(i: number): Promise<M> {
  return (await maps()).find((m) => m.filename.includes(`Map ${String(i).padStart(3, '0')}`))!;
}
const card = (page: Page, i: number) => page.locator(`.map-card[aria-label^="Map ${String(i).padStart(3, '0')}"]`);
const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });

describe('library tab', () => {
  it('finds, filters, sorts and selects; the menu acts on one and on many maps', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'de-DE', WIDE);
    try {
      // The first showing scans the folder; the tab counts the installed maps.
      await page.locator('.tab-count', { hasText: String(COUNT) }).waitFor();
      await card(page, 1).waitFor();
      await page.getByText('300 Maps im UGC-Ordner · 0 archiviert').waitFor();
      // Only the cards in view are drawn.
      expect(await page.locator('.map-card').count()).toBeLessThan(80);
      await shot(page, 'library-de');

      const ids = await Promise.all([1, 2, 3, 4, 5].map(async (i) => (await byFile(i)).id));
      expect((await callCore(core, 'add_map_tag', { ids, tag: 'FunRace' })).status).toBe(200);
      expect((await callCore(core, 'set_map_rating', { ids: [(await byFile(10)).id], rating: 1 })).status).toBe(200);
      expect((await callCore(core, 'set_map_rating', { ids: [(await byFile(2)).id], rating: 4 })).status).toBe(200);
      await page.getByRole('button', { name: 'Aktualisieren' }).click();
      await card(page, 1).getByRole('button', { name: '#FunRace' }).waitFor();

      // Plain search over name, file name, creator and tags.
      const search = page.getByRole('searchbox', { name: 'Suchen' });
      await search.fill('cleo');
      await page.getByText('100 Maps · 300 Maps im UGC-Ordner').waitFor();
      // A tag search offers the matching tags; Enter makes it a filter.
      await search.fill('#fun');
      const suggest = page.getByRole('listbox', { name: 'Passende Tags' });
      await suggest.getByRole('option', { name: /#FunRace.*5 Maps/ }).waitFor();
      await search.press('Enter');
      await expect.poll(() => search.inputValue()).toBe('');
      await page.locator('.filter-chip', { hasText: '#FunRace' }).waitFor();
      await page.getByText('5 Maps · 300 Maps im UGC-Ordner').waitFor();

      // Sorted by rating: rated first, highest first; the rest by name.
      await page.getByRole('combobox', { name: 'Sortierung' }).selectOption('rating');
      await expect.poll(() => page.locator('.map-card').first().getAttribute('aria-label')).toMatch(/^Map 002/);
      await page.getByRole('button', { name: 'Alle Filter zurücksetzen' }).click();
      await expect.poll(() => page.locator('.map-card').nth(1).getAttribute('aria-label')).toMatch(/^Map 010/);
      await page.getByRole('combobox', { name: 'Sortierung' }).selectOption('name');

      // Ctrl adds, Shift takes the range from the anchor.
      await card(page, 1).click({ modifiers: ['Control'] });
      await card(page, 4).click({ modifiers: ['Shift'] });
      await page.getByText('4 ausgewählt').waitFor();
      await card(page, 2).click({ modifiers: ['Control'] });
      await page.getByText('3 ausgewählt').waitFor();

      // The menu on many: rating, category, tag, playlist.
      await card(page, 3).click({ button: 'right' });
      const menu = page.getByRole('menu', { name: '3 Maps markiert' });
      await menu.waitFor();
      await shot(page, 'library-menu-de');
      await menu.getByRole('menuitem', { name: 'Bewertung' }).click();
      await page.getByRole('menuitemcheckbox', { name: /5 Sterne/ }).click();
      const three = [1, 3, 4];
      await waitFor(async () => (await Promise.all(three.map(byFile))).every((m) => m.rating === 5), 'ratings');

      const categories = (await callCore(core, 'list_categories')).body as { name: string }[];
      const cat = categories[0].name;
      await card(page, 3).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Kategorie setzen' }).click();
      await page.getByRole('menuitemcheckbox', { name: cat, exact: true }).click();
      await waitFor(async () => (await Promise.all(three.map(byFile))).every((m) => m.gameMode === cat), 'category');

      await card(page, 3).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Tag hinzufügen …' }).click();
      const tagDialog = page.getByRole('dialog', { name: 'Tag hinzufügen' });
      await tagDialog.getByText(/Für 3 Maps: Map 001/).waitFor();
      await tagDialog.locator('input').fill('Abend, #Sieg');
      await tagDialog.getByRole('button', { name: 'Hinzufügen' }).click();
      await tagDialog.waitFor({ state: 'detached' });
      await waitFor(async () => (await Promise.all(three.map(byFile))).every((m) => m.tags.includes('Abend') && m.tags.includes('Sieg')), 'tags');

      await card(page, 3).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Zu Playlist hinzufügen' }).click();
      await page.getByRole('menuitem', { name: 'Neue Playlist …' }).click();
      const pl = page.getByRole('dialog', { name: 'Neue Playlist' });
      await pl.getByRole('textbox').fill('Abendrunde');
      await pl.getByRole('button', { name: 'Anlegen' }).click();
      await pl.waitFor({ state: 'detached' });
      const lists = async () => (await callCore(core, 'list_playlists')).body as { id: number; name: string; mapIds: number[] }[];
      await waitFor(async () => (await lists()).some((p) => p.name === 'Abendrunde' && p.mapIds.length === 3), 'playlist');

      // Escape clears the selection; the menu on one map acts on it alone.
      await page.keyboard.press('Escape');
      await expect.poll(() => page.getByText('3 ausgewählt').count()).toBe(0);
      await card(page, 7).click({ button: 'right' });
      await page.getByRole('menu', { name: /^Map 007/ }).getByRole('menuitem', { name: 'Zu Favoriten' }).click();
      await waitFor(async () => (await byFile(7)).favorite, 'favourite');
      await card(page, 7).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Archivieren' }).click();
      await waitFor(async () => (await byFile(7)).status === 'archived', 'archive');

      // The archive view shows it with its badge; the menu brings it back.
      await page.getByRole('button', { name: /^Archiv\s*1$/ }).click();
      await card(page, 7).getByText('ARCHIVIERT').waitFor();
      await card(page, 7).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Zurückholen' }).click();
      await waitFor(async () => (await byFile(7)).status === 'installed', 'unarchive');
      await page.getByRole('button', { name: /^Alle Maps/ }).first().click();

      // Delete asks first, then both go to the trash.
      await card(page, 8).click({ modifiers: ['Control'] });
      await card(page, 9).click({ modifiers: ['Control'] });
      await page.keyboard.press('Delete');
      const ask = page.getByRole('dialog', { name: '2 Maps in den Papierkorb legen?' });
      await ask.getByRole('button', { name: 'In den Papierkorb' }).click();
      await ask.waitFor({ state: 'detached' });
      await waitFor(async () => (await byFile(8)).status === 'trashed' && (await byFile(9)).status === 'trashed', 'trash');
      // From the menu: no question.
      await card(page, 11).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'In den Papierkorb' }).click();
      await waitFor(async () => (await byFile(11)).status === 'trashed', 'trash from the menu');

      // The trash view: restore one, delete one for good, empty the rest.
      await page.getByRole('button', { name: /^Papierkorb\s*3$/ }).click();
      await page.getByText('PUBG sieht Maps im Papierkorb nicht.', { exact: false }).waitFor();
      await card(page, 8).getByText(/Im Papierkorb seit \d\d\.\d\d\./).waitFor();
      await shot(page, 'library-trash-de');
      await card(page, 8).getByRole('button', { name: 'Wiederherstellen' }).click();
      await waitFor(async () => (await byFile(8)).status === 'installed', 'restore');
      await card(page, 9).getByRole('button', { name: 'Endgültig löschen' }).click();
      const del = page.getByRole('dialog', { name: /„Map 009.*“ endgültig löschen\?/ });
      await del.getByRole('button', { name: 'Endgültig löschen' }).click();
      await waitFor(async () => (await byFile(9)) === undefined, 'delete for good');
      expect(existsSync(join(core.ugc, fileOf(9)))).toBe(false);
      await page.getByRole('button', { name: 'Papierkorb leeren' }).click();
      await page.getByRole('dialog', { name: 'Papierkorb leeren?' }).getByText('1 Map wird endgültig gelöscht.', { exact: false }).waitFor();
      await page.getByRole('dialog', { name: 'Papierkorb leeren?' }).getByRole('button', { name: 'Papierkorb leeren' }).click();
      // It ends with its summary.
      await page.getByRole('dialog', { name: 'Papierkorb geleert' }).getByText('1 Map endgültig gelöscht.').waitFor();
      await shot(page, 'library-trash-emptied-de');
      await page.getByRole('dialog').getByRole('button', { name: 'Schließen' }).click();
      await page.getByText('Der Papierkorb ist leer').waitFor();
      expect(await byFile(11)).toBeUndefined();
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('playlists: create, rename, reorder by drag and by Alt+arrow keys, add and remove', async () => {
    const { context, page } = await openPage(browser, core, 'de-DE', WIDE);
    try {
      await card(page, 1).waitFor();
      // Create in the sidebar.
      await page.getByRole('button', { name: 'Neue Playlist' }).click();
      const field = page.getByRole('textbox', { name: 'Name der neuen Playlist' });
      await field.fill('Turnier');
      await field.press('Enter');
      const lists = async () => (await callCore(core, 'list_playlists')).body as { id: number; name: string; mapIds: number[] }[];
      await waitFor(async () => (await lists()).some((p) => p.name === 'Turnier'), 'create');
      // A new playlist is shown at once and is empty.
      await page.getByText('„Turnier“ ist leer').waitFor();
      await page.getByRole('button', { name: 'Alle Maps zeigen' }).click();

      // Add four maps through the menu, one after another (found by a search,
      // since the grid draws only the cards in view).
      await page.getByRole('searchbox', { name: 'Suchen' }).fill('Map 02');
      for (const i of [20, 21, 22, 23]) {
        await card(page, i).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Zu Playlist hinzufügen' }).click();
        await page.getByRole('menuitemcheckbox', { name: 'Turnier' }).click();
        await waitFor(async () => (await lists()).find((p) => p.name === 'Turnier')!.mapIds.length === [20, 21, 22, 23].indexOf(i) + 1, 'add');
      }
      const order = async () => {
        const p = (await lists()).find((x) => x.name.startsWith('Turnier'))!;
        const all = await maps();
        return p.mapIds.map((id) => Number(/Map (\d+)/.exec(all.find((m) => m.id === id)!.filename)![1]));
      };
      expect(await order()).toEqual([20, 21, 22, 23]);

      // Rename from the entry's menu.
      await page.locator('.side-entry', { hasText: 'Turnier' }).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Umbenennen' }).click();
      const rename = page.getByRole('textbox', { name: 'Name der Playlist Turnier' });
      await rename.fill('Turnier Finale');
      await rename.press('Enter');
      await waitFor(async () => (await lists()).some((p) => p.name === 'Turnier Finale'), 'rename');

      // Show it: its own order, places on the cards.
      await page.locator('.side-entry', { hasText: 'Turnier Finale' }).click();
      await page.getByText('Reihenfolge der Playlist').waitFor();
      await card(page, 20).getByText('01').waitFor();

      // Alt+→ moves the focused card one place.
      await card(page, 20).focus();
      await page.keyboard.press('Alt+ArrowRight');
      await waitFor(async () => (await order()).join() === '21,20,22,23', 'Alt+→');
      await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? '')).toMatch(/^Map 020/);
      await page.keyboard.press('Alt+End');
      await waitFor(async () => (await order()).join() === '21,22,23,20', 'Alt+End');

      // Drag the last card onto the first.
      const from = await card(page, 20).boundingBox();
      const to = await card(page, 21).boundingBox();
      await page.mouse.move(from!.x + 40, from!.y + 40);
      await page.mouse.down();
      await page.mouse.move(from!.x + 60, from!.y + 60, { steps: 3 });
      await page.mouse.move(to!.x + 30, to!.y + 30, { steps: 8 });
      await page.getByText(/Loslassen setzt „Map 020.*“ auf Platz 1/).waitFor();
      // The dragged card follows the pointer.
      const lifted = (await card(page, 20).boundingBox())!;
      expect(Math.abs(lifted.x - (to!.x + 30 - 40))).toBeLessThan(3);
      expect(Math.abs(lifted.y - (to!.y + 30 - 40))).toBeLessThan(3);
      await shot(page, 'library-card-drag-de');
      await page.mouse.up();
      await waitFor(async () => (await order()).join() === '20,21,22,23', 'drag');

      // The sidebar's playlists reorder by a drag with the mouse.
      await page.getByRole('button', { name: 'Neue Playlist' }).click();
      const second = page.getByRole('textbox', { name: 'Name der neuen Playlist' });
      await second.fill('Zweite');
      await second.press('Enter');
      await waitFor(async () => (await lists()).some((p) => p.name === 'Zweite'), 'second playlist');
      const own = async () => (await lists()).filter((p) => p.name === 'Zweite' || p.name === 'Turnier Finale').map((p) => p.name);
      expect(await own()).toEqual(['Turnier Finale', 'Zweite']);
      const top = (await page.locator('.side-entry', { hasText: 'Turnier Finale' }).boundingBox())!;
      const low = (await page.locator('.side-entry', { hasText: 'Zweite' }).boundingBox())!;
      await page.mouse.move(low.x + 20, low.y + low.height / 2);
      await page.mouse.down();
      await page.mouse.move(low.x + 20, low.y + low.height / 2 - 8, { steps: 2 });
      await page.mouse.move(top.x + 20, top.y + 3, { steps: 6 });
      await page.locator('.side-drop-line').first().waitFor();
      await shot(page, 'library-playlist-drag-de');
      await page.mouse.up();
      await waitFor(async () => (await own()).join() === 'Zweite,Turnier Finale', 'playlist drag');
      await page.locator('.side-entry', { hasText: 'Turnier Finale' }).click();
      await page.getByText('Reihenfolge der Playlist').waitFor();
      // Collapsed, the section's head offers to show the playlists again.
      await page.getByRole('button', { name: /^Playlists\s*\d/ }).click();
      expect(await page.getByRole('button', { name: /^Playlists\s*\d/ }).getAttribute('title')).toBe('Playlists anzeigen');
      await page.getByRole('button', { name: /^Playlists\s*\d/ }).click();

      // Remove from the shown playlist.
      await card(page, 22).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Aus „Turnier Finale“ entfernen' }).click();
      await waitFor(async () => (await order()).join() === '20,21,23', 'remove');
    } finally {
      await context.close();
    }
  });

  it('choosing a category for the game from the sidebar moves the files', async () => {
    const { context, page } = await openPage(browser, core, 'en-US', WIDE);
    try {
      await card(page, 1).waitFor();
      const cat = ((await callCore(core, 'list_categories')).body as { name: string }[])[0].name;
      // Maps 1, 3 and 4 carry the category from the first test.
      const entry = page.locator('.side-cat', { hasText: cat }).locator('.side-entry');
      await entry.click();
      await page.getByText('3 maps · ', { exact: false }).waitFor();
      await entry.click({ button: 'right' });
      await page.getByRole('menuitem', { name: `▶ Activate “${cat}” in PUBG` }).click();
      const dialog = page.getByRole('dialog', { name: `Activate “${cat}” in PUBG?` });
      await dialog.getByText('Afterwards PUBG only sees the 3 maps of this category.', { exact: false }).waitFor();
      await dialog.getByRole('button', { name: `Activate “${cat}” in PUBG` }).click();
      await dialog.waitFor({ state: 'detached' });
      await waitFor(async () => readdirSync(core.ugc).filter((f) => f.endsWith('.pugc')).length === 3, 'files moved');
      expect(readdirSync(join(core.ugc, '_Standby')).length).toBeGreaterThan(200);
      await page.locator('.side-cat', { hasText: cat }).getByText('IN PUBG', { exact: true }).waitFor();
      await shot(page, 'library-en');
      await card(page, 1).click({ button: 'right' });
      await page.getByRole('menu', { name: /^Map 001/ }).waitFor();
      await shot(page, 'library-menu-en');
      await page.keyboard.press('Escape');
      // Back to all maps for the game.
      await page.getByRole('button', { name: /^All maps/ }).first().click({ button: 'right' });
      await page.getByRole('menuitem', { name: '▶ Activate in PUBG' }).click();
      await page.getByRole('dialog', { name: 'Activate all maps?' }).getByRole('button', { name: 'Activate all maps' }).click();
      await waitFor(async () => readdirSync(core.ugc).filter((f) => f.endsWith('.pugc')).length > 200, 'all back');
    } finally {
      await context.close();
    }
  });

  it("the sidebar's categories reorder by their grip", async () => {
    const cats = (await callCore(core, 'list_categories')).body as { id: number; name: string }[];
    const [a, b] = [cats[cats.length - 2], cats[cats.length - 1]];
    for (const [i, c] of [[40, a], [41, b]] as const) {
      const r = await callCore(core, 'set_map_category', { ids: [(await byFile(i)).id], choice: { mode: 'set', name: c.name } });
      expect(r.status).toBe(200);
    }
    const { context, page } = await openPage(browser, core, 'en-US', WIDE);
    try {
      await card(page, 1).waitFor();
      const row = (name: string) => page.locator('.side-cat', { has: page.locator('.side-name', { hasText: new RegExp(`^${name}$`) }) });
      await row(b.name).waitFor();
      const target = (await row(a.name).boundingBox())!;
      const grip = (await row(b.name).locator('.side-grip').boundingBox())!;
      await page.mouse.move(grip.x + 4, grip.y + 6);
      await page.mouse.down();
      await page.mouse.move(grip.x + 4, grip.y - 4, { steps: 2 });
      await page.mouse.move(grip.x + 4, target.y + 3, { steps: 6 });
      await page.locator('.side-drop-line').first().waitFor();
      await shot(page, 'library-category-drag-en');
      await page.mouse.up();
      const order = async () => ((await callCore(core, 'list_categories')).body as { name: string }[]).map((c) => c.name);
      await waitFor(async () => {
        const o = await order();
        return o.indexOf(b.name) === o.indexOf(a.name) - 1;
      }, 'category drag');
    } finally {
      await context.close();
    }
  });

  it('trash view and small windows in both languages', async () => {
    const ids = await Promise.all([30, 31].map(async (i) => (await byFile(i)).id));
    for (const id of ids) expect((await callCore(core, 'trash_map', { id })).status).toBe(200);
    for (const [locale, trash] of [
      ['en-US', 'Trash'],
      ['de-DE', 'Papierkorb'],
    ] as const) {
      const { context, page } = await openPage(browser, core, locale, { width: 800, height: 600 });
      try {
        await card(page, 1).waitFor();
        await shot(page, `library-800-${locale.slice(0, 2)}`);
        // The sidebar hides below 1300 px unless stored; open it and show the trash.
        await page.getByRole('button', { name: locale === 'de-DE' ? 'Seitenleiste einblenden' : 'Show sidebar' }).click();
        await page.getByRole('button', { name: new RegExp(`^${trash}\\s*2$`) }).click();
        await card(page, 30).waitFor();
        await shot(page, `library-trash-800-${locale.slice(0, 2)}`);
      } finally {
        await context.close();
      }
    }
  });
});

describe('the frame', () => {
  it('the header fits from 800 px with a long live playlist name, and a focus never scrolls it sideways', async () => {
    const name = 'Ein sehr langer Playlistname für Tests!'.padEnd(40, 'x').slice(0, 40);
    const created = await callCore(core, 'create_playlist', { name });
    const id = created.body as number;
    const m = await byFile(40);
    await callCore(core, 'add_to_playlist', { playlistId: id, mapIds: [m.id] });
    expect((await callCore(core, 'select_playlist', { selection: id })).status).toBe(200);
    for (const locale of ['de-DE', 'en-US']) {
      for (const width of [800, 1024, 1280, 1920]) {
        const { context, page } = await openPage(browser, core, locale, { width, height: 600 });
        try {
          await page.locator('.ingame-status', { hasText: name.slice(0, 10) }).waitFor();
          const fit = await page.evaluate(() => {
            const h = document.querySelector('.app-header') as HTMLElement;
            const right = Math.max(...[...h.querySelectorAll('button')].map((b) => b.getBoundingClientRect().right));
            return { scroll: h.scrollWidth - h.clientWidth, right, width: window.innerWidth };
          });
          expect(fit.scroll, `${locale} ${width}`).toBeLessThanOrEqual(0);
          expect(fit.right, `${locale} ${width}`).toBeLessThanOrEqual(fit.width);
          for (let i = 0; i < 14; i++) await page.keyboard.press('Tab');
          const moved = await page.evaluate(() => (document.querySelector('.app-header') as HTMLElement).scrollLeft + window.scrollX);
          expect(moved).toBe(0);
          if (width === 800) await shot(page, `frame-800-${locale.slice(0, 2)}`);
        } finally {
          await context.close();
        }
      }
    }
    await callCore(core, 'select_playlist', { selection: null });
  });

  it('a reload keeps the launch token; a refused token shows one clear message', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'en-US');
    try {
      await card(page, 1).waitFor();
      await page.reload();
      await card(page, 1).waitFor();
      expect(page.url()).not.toContain('token');
      expect(await page.evaluate(() => window.localStorage.getItem('vantrel.launchToken'))).toBeNull();
      await page.evaluate(() => window.sessionStorage.setItem('vantrel.launchToken', '0'.repeat(64)));
      await page.reload();
      await page.getByRole('alert').filter({ hasText: 'Open the address Vantrel printed at start again.' }).waitFor();
      consoleErrors.length = 0;
    } finally {
      await context.close();
    }
  });
});

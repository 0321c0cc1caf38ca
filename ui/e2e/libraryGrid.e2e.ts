// The library grid as a user meets it, on 300 generated maps: the page opened
// fresh scrolls and draws, its columns follow the window and the sidebar,
// the listing is fetched once, the cards and menus work by keyboard, and the
// dialogs keep the focus. Saves the screenshots of the grid, the edit dialog
// and a submenu near the window's edge in both languages and three sizes.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, coreWithMapFiles, launchBrowser, openPage, OUTPUT_DIR, unexpectedErrors, type Core } from './harness';

const COUNT = 300;
const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 800 },
  { width: 1920, height: 1080 },
] as const;
const fileOf = (i: number) => `Map ${String(i).padStart(3, '0')} by ${['Anna', 'Bert', 'Cleo'][i % 3]}.pugc`;

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await coreWithMapFiles(Array.from({ length: COUNT }, (_, i) => fileOf(i + 1)));
  // A playlist, so that the card menu's "Add to playlist" has a submenu of entries.
  const made = await callCore(core, 'create_playlist', { name: 'Evening' });
  expect(made.status).toBe(200);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
const card = (page: Page, i: number) => page.locator(`.map-card[aria-label^="Map ${String(i).padStart(3, '0')}"]`);

interface Rows {
  columns: number;
  /** The grid's width, the right edge of its last card in the first row to the grid's right edge, and the cards outside the grid. */
  width: number;
  strip: number;
  outside: number;
  /** Cards at least partly in view below the sticky toolbar, and the lowest index among them. */
  inView: number;
  firstInView: number;
  /** Rows of cards whose titles show in the window. */
  titledRows: number;
}

/** What the grid shows now, after two frames for the scroll or resize to be drawn. */
async function rows(page: Page): Promise<Rows> {
  return page.evaluate(async () => {
    for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(() => r(null)));
    const grid = document.querySelector('.map-grid') as HTMLElement;
    const g = grid.getBoundingClientRect();
    const sc = (document.querySelector('.lib-main') as HTMLElement).getBoundingClientRect();
    const sticky = (document.querySelector('.lib-sticky') as HTMLElement).getBoundingClientRect();
    const cells = [...grid.querySelectorAll<HTMLElement>('.grid-cell')].map((c) => ({ r: c.getBoundingClientRect(), i: Number(c.dataset.index), title: c.querySelector('.map-title')!.getBoundingClientRect() }));
    const top = Math.min(...cells.map((c) => c.r.top));
    const first = cells.filter((c) => Math.abs(c.r.top - top) < 1);
    const seen = cells.filter((c) => c.r.bottom > Math.max(sc.top, sticky.bottom) && c.r.top < sc.bottom);
    const titled = new Set(cells.filter((c) => c.title.bottom <= Math.min(sc.bottom, window.innerHeight)).map((c) => Math.round(c.r.top)));
    return {
      columns: first.length,
      width: g.width,
      strip: g.right - Math.max(...first.map((c) => c.r.right)),
      outside: cells.filter((c) => c.r.left < g.left - 0.5 || c.r.right > g.right + 0.5).length,
      inView: seen.length,
      firstInView: Math.min(...seen.map((c) => c.i)),
      titledRows: titled.size,
    };
  });
}

async function scrollTo(page: Page, top: number | 'end') {
  await page.evaluate((t) => {
    const sc = document.querySelector('.lib-main') as HTMLElement;
    sc.scrollTop = t === 'end' ? sc.scrollHeight : t;
  }, top);
}

describe('the library grid on a page opened fresh', () => {
  it('draws where it is scrolled, follows the window and the sidebar, and lists the library once', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'en-US', SIZES[1]);
    try {
      await card(page, 1).waitFor();

      await scrollTo(page, 2000);
      const down = await rows(page);
      expect(down.inView).toBeGreaterThanOrEqual(down.columns * 2);
      expect(down.firstInView).toBeGreaterThan(down.columns * 3);
      await scrollTo(page, 'end');
      const end = await rows(page);
      expect(end.inView).toBeGreaterThanOrEqual(1);
      await card(page, COUNT).waitFor();
      expect(await card(page, COUNT).isVisible()).toBe(true);
      await scrollTo(page, 0);

      // Columns at each size with the sidebar closed and opened by its button; the cards fill the row.
      const columns: Record<string, number> = {};
      for (const size of SIZES) {
        await page.setViewportSize(size);
        for (const side of ['closed', 'open'] as const) {
          const toggle = page.locator('.lib-toolbar .icon-btn[aria-pressed]');
          if ((await toggle.getAttribute('aria-pressed')) !== String(side === 'open')) await toggle.click();
          const r = await rows(page);
          columns[`${size.width} ${side}`] = r.columns;
          expect(r.strip, `${size.width} ${side}`).toBeLessThan(1);
          expect(r.outside, `${size.width} ${side}`).toBe(0);
          // The columns whose cards come nearest the 280 px tile.
          expect(Math.abs((r.width - (r.columns - 1) * 14) / r.columns - 280)).toBeLessThanOrEqual(147);
        }
      }
      expect(columns).toEqual({
        '800 closed': 3,
        '800 open': 2,
        '1280 closed': 4,
        '1280 open': 3,
        '1920 closed': 6,
        '1920 open': 6,
      });
      // A window made narrower while open: the row still fits.
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.setViewportSize({ width: 900, height: 800 });
      const narrow = await rows(page);
      expect(narrow.outside).toBe(0);
      expect(narrow.strip).toBeLessThan(1);

      // One listing at start; the inbox's poll (every 5 s) lists no maps.
      await page.waitForTimeout(5500);
      const listings = await page.evaluate(
        () => performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ipc/list_local_maps')).length,
      );
      expect(listings).toBe(1);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('at 800 × 600 shows two rows of cards of the default size', async () => {
    const { context, page } = await openPage(browser, core, 'de-DE', SIZES[0]);
    try {
      await card(page, 1).waitFor();
      const r = await rows(page);
      expect(r.titledRows).toBeGreaterThanOrEqual(2);
    } finally {
      await context.close();
    }
  });
});

describe('the grid and its dialogs by keyboard', () => {
  const inDialog = (page: Page) => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));
  const focusedCard = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? '');

  it('moves between cards, enters the card menu, and every dialog takes, keeps and gives back the focus', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'en-US', SIZES[1]);
    try {
      await card(page, 1).waitFor();
      const { columns } = await rows(page);
      await card(page, 1).focus();
      await page.keyboard.press('ArrowRight');
      expect(await focusedCard(page)).toMatch(/^Map 002/);
      await page.keyboard.press('ArrowDown');
      expect(await focusedCard(page)).toMatch(new RegExp(`^Map ${String(2 + columns).padStart(3, '0')}`));
      // Each card is one Tab stop: Tab goes on to the next card, not into the card's buttons.
      await page.keyboard.press('Tab');
      expect(await focusedCard(page)).toMatch(new RegExp(`^Map ${String(3 + columns).padStart(3, '0')}`));
      await page.keyboard.press('End');
      await card(page, COUNT).waitFor();
      expect(await focusedCard(page)).toMatch(/^Map 300/);
      await page.keyboard.press('Home');
      expect(await focusedCard(page)).toMatch(/^Map 001/);

      // The card menu: the focus stays on the card until ArrowDown enters the menu.
      await page.keyboard.press('Shift+F10');
      await page.getByRole('menu').first().waitFor();
      expect(await focusedCard(page)).toMatch(/^Map 001/);
      await page.keyboard.press('ArrowDown');
      expect(await page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('menuitem');
      await page.keyboard.press('Escape');
      expect(await focusedCard(page)).toMatch(/^Map 001/);

      // The fact sheet takes the focus, keeps it through Tabs, and gives it back to the card.
      await page.keyboard.press('Enter');
      await page.getByRole('dialog').waitFor();
      expect(await inDialog(page)).toBe(true);
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press('Tab');
        expect(await inDialog(page), `Tab ${i + 1}`).toBe(true);
      }
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      expect(await focusedCard(page)).toMatch(/^Map 001/);

      // The edit dialog starts in its first field.
      await page.keyboard.press('e');
      await page.getByRole('dialog').waitFor();
      expect(await page.evaluate(() => document.activeElement?.tagName)).toBe('INPUT');
      for (let i = 0; i < 30; i++) await page.keyboard.press('Shift+Tab');
      expect(await inDialog(page)).toBe(true);
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      expect(await focusedCard(page)).toMatch(/^Map 001/);

      // The settings from the header: in, kept, and back to the gear.
      const gear = page.getByRole('button', { name: 'Settings' });
      await gear.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('dialog').waitFor();
      expect(await inDialog(page)).toBe(true);
      for (let i = 0; i < 12; i++) await page.keyboard.press('Tab');
      expect(await inDialog(page)).toBe(true);
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Settings');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe('screenshots', () => {
  for (const locale of ['en-US', 'de-DE'] as const) {
    const lang = locale.slice(0, 2);
    it(`the library, the edit dialog and a submenu near the edge (${lang})`, async () => {
      const { context, page } = await openPage(browser, core, locale, SIZES[0]);
      const de = lang === 'de';
      try {
        await card(page, 1).waitFor();
        for (const size of SIZES) {
          await page.setViewportSize(size);
          for (const side of ['closed', 'open'] as const) {
            const toggle = page.locator('.lib-toolbar .icon-btn[aria-pressed]');
            if ((await toggle.getAttribute('aria-pressed')) !== String(side === 'open')) await toggle.click();
            await rows(page);
            await shot(page, `grid-${size.width}-${side}-${lang}`);
          }
          await card(page, 1).click({ button: 'right' });
          await page.getByRole('menuitem', { name: de ? 'Bearbeiten …' : 'Edit …' }).click();
          await page.getByRole('dialog').waitFor();
          await page.waitForTimeout(200);
          await shot(page, `edit-${size.width}-${lang}`);
          await page.keyboard.press('Escape');
          await page.getByRole('dialog').waitFor({ state: 'detached' });
        }

        // The last card of the first row at 800 px: its submenu opens to the left, inside the window.
        await page.setViewportSize(SIZES[0]);
        const toggle = page.locator('.lib-toolbar .icon-btn[aria-pressed]');
        if ((await toggle.getAttribute('aria-pressed')) === 'true') await toggle.click();
        const { columns } = await rows(page);
        const last = card(page, columns);
        const box = (await last.boundingBox())!;
        await last.click({ button: 'right', position: { x: box.width - 20, y: 40 } });
        await page.getByRole('menuitem', { name: de ? /Zu Playlist hinzufügen/ : /Add to playlist/ }).hover();
        const flyout = page.locator('.ctx-flyout');
        await flyout.waitFor();
        const f = (await flyout.boundingBox())!;
        expect(f.x).toBeGreaterThanOrEqual(0);
        expect(f.x + f.width).toBeLessThanOrEqual(SIZES[0].width);
        expect(f.y + f.height).toBeLessThanOrEqual(SIZES[0].height);
        await shot(page, `submenu-edge-800-${lang}`);
      } finally {
        await context.close();
      }
    });
  }
});

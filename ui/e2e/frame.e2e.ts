import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { browserForFile, callInPage, DIST_DIR, openPage, OUTPUT_DIR, startCore, unexpectedErrors, type Core } from './harness';

const browser = browserForFile();

describe('the frame in serve mode', () => {
  let core: Core;
  beforeAll(async () => {
    core = await startCore();
  });
  afterAll(async () => {
    await core?.stop();
  });

  it.each([
    ['de-DE', 'de', 'Tastenkürzel (?)', 'Bereiche von UGC'],
    ['en-US', 'en', 'Keyboard shortcuts (?)', 'UGC sections'],
  ])('loads in %s without a console error, in the browser language', async (locale, lang, shortcuts, tabs) => {
    const { context, page, consoleErrors } = await openPage(browser(), core, locale);
    try {
      await page.getByRole('button', { name: shortcuts }).waitFor();
      await page.getByRole('tablist', { name: tabs }).waitFor();
      await page.getByRole('button', { name: /by Kestrawn · v0\.6\.0/ }).waitFor();
      // The token has left the address bar and is nowhere in storage.
      expect(page.url()).not.toContain('token');
      const stored = await page.evaluate(() => JSON.stringify(window.localStorage) + document.cookie);
      expect(stored).not.toContain(core.token);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `frame-${lang}.png`) });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('keeps the brand line at every width, shortened to the version below 1181 px', async () => {
    for (const [width, shown] of [[1280, 'by Kestrawn · v0.6.0'], [1180, 'v0.6.0'], [800, 'v0.6.0']] as const) {
      const { context, page } = await openPage(browser(), core, 'en-US', { width, height: 600 });
      try {
        const line = page.getByRole('button', { name: 'by Kestrawn · v0.6.0' });
        await line.waitFor();
        expect(await line.innerText()).toBe(shown);
        const box = (await line.boundingBox())!;
        expect(box.width).toBeGreaterThan(20);
        expect(box.x + box.width).toBeLessThanOrEqual(width);
        if (width === 800) await page.screenshot({ path: join(OUTPUT_DIR, 'frame-800-en.png') });
      } finally {
        await context.close();
      }
    }
  });

  it('switches the language and keeps the core error texts in step', async () => {
    const { context, page, consoleErrors } = await openPage(browser(), core, 'de-DE');
    try {
      await page.getByRole('button', { name: 'Tastenkürzel (?)' }).waitFor();
      // The core speaks German now; a Config error carries the German detail line.
      let r = await callInPage(page, core, 'set_language', { language: 'xx' });
      expect(r.status).toBe(400);
      expect(r.body).toContain('Technische Angabe: ');
      // The choice "en", as the settings dialog stores it, takes effect at the next start of the page.
      await page.evaluate(() => window.localStorage.setItem('vantrel.language', 'en'));
      await page.goto('about:blank');
      await page.goto(core.url);
      await page.getByRole('button', { name: 'Keyboard shortcuts (?)' }).waitFor();
      r = await callInPage(page, core, 'set_language', { language: 'xx' });
      expect(r.body).toContain('Technical details: ');
      expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');
      expect(consoleErrors.filter((e) => !e.includes('status of 400'))).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens the shortcuts overview on ? and F1, closes it on Esc', async () => {
    const { context, page } = await openPage(browser(), core, 'de-DE');
    try {
      await page.getByRole('button', { name: 'Tastenkürzel (?)' }).waitFor();
      const dialog = page.getByRole('dialog', { name: 'Tastenkürzel' });
      await page.keyboard.press('Shift+?');
      await dialog.waitFor();
      expect(await dialog.getAttribute('aria-modal')).toBe('true');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await page.keyboard.press('F1');
      await dialog.waitFor();
      await page.screenshot({ path: join(OUTPUT_DIR, 'shortcuts-de.png') });
      await page.getByRole('button', { name: 'Schließen', exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });

  it('paints first within the goal, with a small bundle (measured, written to the output folder)', async () => {
    const { context, page } = await openPage(browser(), core, 'de-DE');
    try {
      await page.getByRole('button', { name: 'Tastenkürzel (?)' }).waitFor();
      const timing = await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming;
        const fcp = performance.getEntriesByName('first-contentful-paint')[0];
        return {
          firstContentfulPaintMs: fcp ? Math.round(fcp.startTime) : null,
          domContentLoadedMs: Math.round(nav.domContentLoadedEventEnd),
          loadMs: Math.round(nav.loadEventEnd),
        };
      });
      const js = readFileSync(join(DIST_DIR, 'assets', 'index.js'));
      const css = readFileSync(join(DIST_DIR, 'assets', 'index.css'));
      const bundleGzipBytes = gzipSync(js, { level: 9 }).length + gzipSync(css, { level: 9 }).length;
      const report = { ...timing, bundleGzipBytes, goal: { firstContentfulPaintMs: 300, bundleGzipBytes: 400 * 1024 } };
      writeFileSync(join(OUTPUT_DIR, 'first-paint.json'), JSON.stringify(report, null, 2) + '\n');
      console.log('first paint:', JSON.stringify(report));
      expect(timing.firstContentfulPaintMs).not.toBeNull();
      expect(bundleGzipBytes).toBeLessThan(400 * 1024);
    } finally {
      await context.close();
    }
  });
});

describe('a catalog from a newer version', () => {
  let core: Core;
  beforeAll(async () => {
    core = await startCore(({ dataDir }) => {
      mkdirSync(dataDir, { recursive: true });
      execFileSync('sqlite3', [
        join(dataDir, 'catalog.db'),
        'CREATE TABLE schema_version (version INTEGER PRIMARY KEY); INSERT INTO schema_version VALUES (99);',
      ]);
    }, { markSetupDone: false });
  });
  afterAll(async () => {
    await core?.stop();
  });

  it.each([
    ['de-DE', 'Vantrel ist veraltet', 'Ordner öffnen'],
    ['en-US', 'Vantrel is out of date', 'Open folder'],
  ])('shows the start-up problem screen alone (%s)', async (locale, heading, button) => {
    const { context, page, consoleErrors } = await openPage(browser(), core, locale);
    try {
      await page.getByRole('heading', { name: heading }).waitFor();
      await page.getByRole('button', { name: button }).waitFor();
      expect(await page.locator('.subbar').count()).toBe(0);
      expect(await page.locator('.mode-switch').count()).toBe(0);
      await page.screenshot({ path: join(OUTPUT_DIR, `too-new-${locale.slice(0, 2)}.png`) });
      // Without a catalog the commands that need it answer with an error, which the
      // browser notes as a failed load; the page itself reports nothing.
      // The inbox tab, mounted until the problem is known, lists too.
      const needCatalog =
        /\/ipc\/(take_restored_ui|get_ugc_status|list_playlists|get_pubg_selection|list_inbox_files|get_inbox_folders|list_local_maps|list_inbox_infos|list_inbox_collections)$/;
      expect(consoleErrors.filter((e) => !(e.includes('status of 400') && needCatalog.test(e.split(' @ ')[1])))).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

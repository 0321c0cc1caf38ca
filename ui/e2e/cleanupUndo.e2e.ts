// The undo of the last tidy-up in the settings dialog against the real
// binary: no link without a journal; with one, the link with its count, the
// question, and the report of a map back, one the user changed and one whose
// file name is taken, in German and English, photographed at the window's
// usual and smallest sizes. The journal is written into the catalog as a
// tidy-up pass leaves it (the apply commands come with the cleanup wizard).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, launchBrowser, mapBytes, openPage, OUTPUT_DIR, startCore, unexpectedErrors, type Core } from './harness';

const SMALL = { width: 800, height: 600 };

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await startCore(({ root }) => {
    mkdirSync(join(root, 'UGC'), { recursive: true });
    for (const m of ['Alpha.pugc', 'Bravo.pugc', 'Charlie.pugc']) writeFileSync(join(root, 'UGC', m), mapBytes(m));
  });
  const scanned = await callCore(core, 'rescan_library');
  if (scanned.status !== 200) throw new Error(`rescan_library: ${JSON.stringify(scanned.body)}`);
  execFileSync('sqlite3', [
    join(core.dataDir, 'catalog.db'),
    'UPDATE maps SET display_name = substr(filename, 1, length(filename) - 5)',
  ]);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

interface M {
  id: number;
  filename: string;
  displayName: string | null;
}

const entry = (m: M, displayName: string, filename: string, after: object | null) => ({
  mapId: m.id,
  displayName,
  version: null,
  creator: null,
  manualCategory: null,
  filename,
  categoryHint: null,
  variant: { label: null, fix: false, of: null, baseVersionId: null, hintDismissed: false },
  archived: false,
  after,
  numberKnown: true,
  pubgPrefix: null,
});

/**
 * A pass that renamed Alpha (from "Alpha Old.pugc"), Bravo (which the user
 * renamed since: it is neither as the pass left it nor as before) and
 * Charlie (whose earlier name Bravo holds now).
 */
async function writeJournal() {
  const maps = (await callCore(core, 'list_local_maps')).body as M[];
  const by = (f: string) => maps.find((m) => m.filename === f)!;
  const journal = {
    entries: [
      entry(by('Alpha.pugc'), 'Alpha', 'Alpha Old.pugc', null),
      entry(by('Bravo.pugc'), 'Bravo Old', 'Bravo Old.pugc', { displayName: 'Bravo New', archived: false }),
      entry(by('Charlie.pugc'), 'Charlie', 'Bravo.pugc', null),
    ],
    merges: [],
    favorites: null,
    duplicates: [],
  };
  const text = JSON.stringify(journal).replaceAll("'", "''");
  execFileSync('sqlite3', [
    join(core.dataDir, 'catalog.db'),
    `INSERT OR REPLACE INTO settings (key, value) VALUES ('cleanup.last', '${text}')`,
  ]);
}

async function openSettings(page: Page, title: string) {
  await page.getByRole('button', { name: title }).click();
  const dlg = page.getByRole('dialog', { name: title });
  await dlg.waitFor();
  return dlg;
}

/** Screenshots at the usual and at the smallest window size, with `shown` scrolled into view. */
async function shot(page: Page, name: string, shown: Locator) {
  await shown.scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
  await page.setViewportSize(SMALL);
  await page.waitForTimeout(150);
  await shown.scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}-small.png`) });
  await page.setViewportSize({ width: 1280, height: 800 });
}

describe('undo of the last tidy-up in the settings', () => {
  it.each([
    {
      locale: 'en-US',
      title: 'Settings',
      link: 'Undo last tidy-up',
      question: 'Reset 3 maps?',
      cancel: 'Cancel',
      report:
        '1 map is back the way it was.\n\nYou changed these maps yourself since tidying up – they stay as they are:\n' +
        "Bravo\n\nThese maps couldn't be reset (try again later):\nCharlie: Another map in the library is already called “Bravo.pugc”.",
      after: 'Undo last tidy-up',
    },
    {
      locale: 'de-DE',
      title: 'Einstellungen',
      link: 'Letztes Aufräumen rückgängig',
      question: '3 Maps zurücksetzen?',
      cancel: 'Abbrechen',
      report:
        '1 Map ist wieder wie vorher.\n\nDiese Maps hast du seit dem Aufräumen selbst geändert – sie bleiben so:\n' +
        'Bravo\n\nDiese Maps ließen sich nicht zurücksetzen (später noch einmal versuchen):\n' +
        'Charlie: Eine andere Map in der Library heißt schon „Bravo.pugc“.',
      after: 'Letztes Aufräumen rückgängig',
    },
  ])('shows the link with its count, asks and reports ($locale)', async (c) => {
    const { context, page, consoleErrors } = await openPage(browser, core, c.locale);
    try {
      // No journal: no link.
      let dlg = await openSettings(page, c.title);
      await dlg.locator('.settings-example').waitFor();
      await page.waitForTimeout(300);
      expect(await dlg.getByRole('button', { name: c.link }).count()).toBe(0);
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });

      await writeJournal();
      dlg = await openSettings(page, c.title);
      const link = dlg.getByRole('button', { name: c.link });
      await link.waitFor();
      await shot(page, `cleanup-undo-link-${c.locale.slice(0, 2)}`, link);
      // By keyboard: the link opens the question, whose cancel has the focus.
      await link.focus();
      await page.keyboard.press('Enter');
      const question = dlg.getByRole('group', { name: c.question });
      await question.waitFor();
      await shot(page, `cleanup-undo-confirm-${c.locale.slice(0, 2)}`, question);
      // The focus stayed on cancel through the screenshots.
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe(c.cancel);
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');

      const report = dlg.getByRole('status');
      await report.waitFor();
      expect(await report.innerText()).toBe(c.report);
      // Charlie's entry stays for a later try, so the link comes back with its count.
      await dlg.getByRole('button', { name: c.after }).waitFor();
      await shot(page, `cleanup-undo-report-${c.locale.slice(0, 2)}`, report);
      expect(existsSync(join(core.ugc, 'Alpha Old.pugc'))).toBe(true);
      expect((await callCore(core, 'get_cleanup_undo_count')).body).toBe(1);

      // Back for the next language: the journal goes, Alpha gets its name back.
      execFileSync('sqlite3', [join(core.dataDir, 'catalog.db'), "DELETE FROM settings WHERE key = 'cleanup.last'"]);
      const alpha = ((await callCore(core, 'list_local_maps')).body as M[]).find((m) => m.filename === 'Alpha Old.pugc')!;
      expect((await callCore(core, 'restore_filename', { mapId: alpha.id, filename: 'Alpha.pugc' })).status).toBe(200);
      await page.keyboard.press('Escape');
      await dlg.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

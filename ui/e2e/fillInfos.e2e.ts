// The fill-infos dialog against the real binary: the page opened through the
// opener, the waiting for a new info file, "Not this map", the take-over with
// its rename, a paste that equals an info file, maps set aside and brought
// back, and a take-over the core refuses.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { browserForFile, callCore, mapBytes, openPage, OUTPUT_DIR, pasteText, startCore, unexpectedErrors, type Core } from './harness';

const SMALL = { width: 800, height: 600 };
// One poll is 1,500 ms; the review must be there within one more.
const ONE_POLL = 3_500;
const SECTION = 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/';

interface Info {
  slug: string;
  title: string;
  creator?: string | null;
  summary?: string | null;
  description?: string | null;
  categories?: string[];
  mainFile?: { id: number; label: string; name: string | null } | null;
}

const infoText = (i: Info) =>
  JSON.stringify({
    pugcInfo: 1,
    site: 'curseforge',
    url: `${SECTION}${i.slug}`,
    title: i.title,
    creator: i.creator ?? null,
    categories: i.categories ?? [],
    fileIds: [],
    fileNames: [],
    summary: i.summary ?? null,
    description: i.description ?? null,
    mainFile: i.mainFile ?? null,
    savedAt: '2026-01-02T03:04:05.678Z',
  });

const TEXTS = {
  de: {
    locale: 'de-DE',
    tools: 'Werkzeuge',
    fillInfos: 'Infos ergänzen …',
    title: 'Infos ergänzen',
    progress: (n: number, total: number) => `Map ${n} von ${total}`,
    openPage: 'Seite auf CurseForge öffnen',
    search: 'Auf CurseForge suchen',
    helper: 'Browser-Helfer einrichten …',
    helperTitle: 'Browser-Helfer einrichten',
    waiting: (name: string) => `Warte auf das Lesezeichen für „${name}“ …`,
    review: /^Von CurseForge übernehmen · /,
    fromPage: (title: string) => `Von CurseForge: ${title}`,
    wrongPage: 'Nicht diese Map',
    apply: 'Übernehmen',
    notThere: 'Gibt es dort nicht',
    field: { sourceUrl: 'Quell-Link', summary: 'Kurzbeschreibung', description: 'Beschreibung', version: 'Version', creator: 'Creator', name: 'Name', category: 'Kategorie' },
    done: 'Fertig',
    doneLead: '2 Maps ergänzt.',
    bringBack: '2 Maps wieder anbieten, die du übersprungen hast',
    close: 'Schließen',
    unknownCategory: 'Unbekannte Kategorie „SKYFALL“.',
  },
  en: {
    locale: 'en-US',
    tools: 'Tools',
    fillInfos: 'Fill in infos …',
    title: 'Fill in infos',
    progress: (n: number, total: number) => `Map ${n} of ${total}`,
    openPage: 'Open page on CurseForge',
    search: 'Search on CurseForge',
    helper: 'Set up browser helper …',
    helperTitle: 'Set up browser helper',
    waiting: (name: string) => `Waiting for the bookmark for “${name}” …`,
    review: /^Take over from CurseForge · /,
    fromPage: (title: string) => `From CurseForge: ${title}`,
    wrongPage: 'Not this map',
    apply: 'Take over',
    notThere: 'Not on CurseForge',
    field: { sourceUrl: 'Source link', summary: 'Summary', description: 'Description', version: 'Version', creator: 'Creator', name: 'Name', category: 'Category' },
    done: 'Done',
    doneLead: '2 maps filled in.',
    bringBack: 'Offer 2 skipped maps again',
    close: 'Close',
    unknownCategory: 'Unknown category “SKYFALL”.',
  },
} as const;
type Lang = keyof typeof TEXTS;

interface Map {
  id: number;
  filename: string;
  displayName: string | null;
  creator: string | null;
  version: string | null;
  gameMode: string | null;
  sourceUrl: string | null;
  summary: string | null;
  description: string | null;
}
const listMaps = async (c: Core) => (await callCore(c, 'list_local_maps')).body as Map[];
const byFile = async (c: Core, name: string) => (await listMaps(c)).find((m) => m.filename === name)!;

const browser = browserForFile();

let core: Core | undefined;
afterEach(async () => {
  await core?.stop();
  core = undefined;
});

/** A core whose library holds the named maps, none with infos. */
async function coreWithMaps(names: string[]): Promise<Core> {
  const c = await startCore(({ root }) => {
    mkdirSync(join(root, 'inbox'));
    for (const m of names) writeFileSync(join(root, 'UGC', m), mapBytes(m));
  });
  const scanned = await callCore(c, 'rescan_library');
  if (scanned.status !== 200) throw new Error(`rescan_library: ${JSON.stringify(scanned.body)}`);
  return c;
}

async function setLink(c: Core, id: number, displayName: string, sourceUrl: string) {
  const update = { displayName, creator: null, version: null, notes: null, sourceUrl, summary: null, description: null, rating: null, tags: [] };
  const r = await callCore(c, 'update_map_metadata', { id, update });
  if (r.status !== 200) throw new Error(`update_map_metadata: ${JSON.stringify(r.body)}`);
}

async function openAssistant(page: Page, lang: Lang): Promise<Locator> {
  const tx = TEXTS[lang];
  await page.getByRole('button', { name: tx.tools, exact: true }).click();
  await page.getByRole('menuitem', { name: tx.fillInfos }).click();
  const dialog = page.getByRole('dialog', { name: tx.title, exact: true });
  await dialog.waitFor();
  return dialog;
}

const checked = (dialog: Locator, name: string) => dialog.getByRole('checkbox', { name, exact: true }).isChecked();

describe('the fill-infos dialog', () => {
  it.each(['de', 'en'] as const)('fills maps from new info files and pastes, sets maps aside and brings them back (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithMaps(['Alpha.pugc', 'Bravo.pugc', 'Charlie.pugc']);
    const alpha = await byFile(core, 'Alpha.pugc');
    const alphaLink = `${SECTION}alpha`;
    await setLink(core, alpha.id, 'Alpha', alphaLink);
    const inbox = (name: string) => join(core!.inbox, name);
    writeFileSync(inbox('pugc-info-old.json'), infoText({ slug: 'old', title: 'Old Map' }));

    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    const opened: string[] = [];
    await context.route(/curseforge\.com/, async (route) => {
      opened.push(route.request().url());
      await route.fulfill({ status: 200, body: '' });
    });
    const shot = async (name: string) => {
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `fill-infos-${name}-${lang}.png`) });
    };
    try {
      const dialog = await openAssistant(page, lang);
      await dialog.getByText(tx.progress(1, 3)).waitFor();
      expect(await dialog.getByRole('heading', { name: 'Alpha', exact: true }).count()).toBe(1);
      await shot('map');

      // The helper dialog opens over this one; Escape closes it alone.
      await dialog.getByRole('button', { name: tx.helper }).click();
      const helper = page.getByRole('dialog', { name: tx.helperTitle });
      await helper.waitFor();
      await page.keyboard.press('Escape');
      await helper.waitFor({ state: 'detached' });
      expect(await dialog.isVisible()).toBe(true);

      // Open: the map's own page, then the dialog waits. The info file already there is never taken.
      await dialog.getByRole('button', { name: tx.openPage, exact: true }).click();
      await dialog.getByRole('status').getByText(tx.waiting('Alpha')).waitFor();
      await expect.poll(() => opened).toEqual([alphaLink]);
      await shot('waiting');
      writeFileSync(inbox('pugc-info-wrong.json'), infoText({ slug: 'wrong', title: 'Wrong Map', summary: 'Not it.' }));
      await dialog.getByText(tx.fromPage('Wrong Map'), { exact: true }).waitFor({ timeout: ONE_POLL });

      // Not this map: it waits again, and takes the next new file.
      await dialog.getByRole('button', { name: tx.wrongPage }).click();
      await dialog.getByRole('status').waitFor();
      writeFileSync(
        inbox('pugc-info-zalpha.json'),
        infoText({
          slug: 'alpha-tower', title: 'Alpha Tower by Kestrel', creator: 'Kestrel', summary: 'Climb it.',
          description: 'First part.\n\nSecond part.\n\n| a | b |\n| --- | --- |', categories: ['Zombie', 'Survival'],
          mainFile: { id: 7, label: 'v1.2', name: 'Alpha.pugc' },
        }),
      );
      await dialog.getByRole('heading', { name: tx.review }).waitFor({ timeout: ONE_POLL });
      await dialog.getByText(tx.fromPage('Alpha Tower by Kestrel'), { exact: true }).waitFor();
      for (const key of ['summary', 'description', 'version', 'creator', 'category'] as const) {
        expect(await checked(dialog, tx.field[key]), key).toBe(true);
      }
      // What the map has of its own is offered, not ticked; the label ticks it.
      expect(await checked(dialog, tx.field.sourceUrl)).toBe(false);
      expect(await checked(dialog, tx.field.name)).toBe(false);
      await dialog.locator('label', { hasText: tx.field.name }).click();
      expect(await checked(dialog, tx.field.name)).toBe(true);
      await shot('review');
      await dialog.getByRole('button', { name: tx.apply, exact: true }).click();
      await dialog.getByText(tx.progress(2, 3)).waitFor();

      const filled = (await listMaps(core)).find((m) => m.id === alpha.id)!;
      expect(filled).toMatchObject({
        displayName: 'Alpha Tower', creator: 'Kestrel', version: '1.2', gameMode: 'ZOMBIE', sourceUrl: alphaLink,
        summary: 'Climb it.', description: 'First part.\n\nSecond part.\n\n| a | b |\n| --- | --- |',
      });
      expect(filled.filename).not.toBe('Alpha.pugc');
      expect(existsSync(join(core.ugc, filled.filename))).toBe(true);
      expect(existsSync(join(core.ugc, 'Alpha.pugc'))).toBe(false);
      expect(existsSync(inbox('pugc-info-zalpha.json'))).toBe(false);
      expect(existsSync(inbox('pugc-info-wrong.json'))).toBe(true);
      expect(existsSync(inbox('pugc-info-old.json'))).toBe(true);

      // Bravo: a pasted text equal to an info file; the file goes after the take-over,
      // and the map, still without a text, is set aside.
      const bravoText = infoText({ slug: 'bravo', title: 'Bravo' });
      writeFileSync(inbox('pugc-info-bravo.json'), bravoText);
      expect(await pasteText(page, bravoText)).toBe(true);
      await dialog.getByText(tx.fromPage('Bravo'), { exact: true }).waitFor();
      expect(await checked(dialog, tx.field.sourceUrl)).toBe(true);
      await dialog.getByRole('button', { name: tx.apply, exact: true }).click();
      await dialog.getByText(tx.progress(3, 3)).waitFor();
      expect(existsSync(inbox('pugc-info-bravo.json'))).toBe(false);
      expect((await byFile(core, 'Bravo.pugc')).sourceUrl).toBe(`${SECTION}bravo`);

      // Charlie: a paste without bookmarklet text is left alone; then it is not on CurseForge.
      expect(await pasteText(page, 'just words')).toBe(false);
      expect(await dialog.getByRole('alert').count()).toBe(0);
      await dialog.getByRole('button', { name: tx.search, exact: true }).waitFor();
      await shot('search');
      await dialog.getByRole('button', { name: tx.notThere }).click();
      await dialog.getByRole('heading', { name: tx.done, exact: true }).waitFor();
      await dialog.getByText(tx.doneLead, { exact: true }).waitFor();
      const charlie = await byFile(core, 'Charlie.pugc');
      const bravo = await byFile(core, 'Bravo.pugc');
      const marked = (await callCore(core, 'get_fill_infos_not_found')).body as number[];
      expect([...marked].sort()).toEqual([bravo.id, charlie.id].sort());
      await shot('done');

      // Offered again: both come back, the not-found list is empty.
      await dialog.getByRole('button', { name: tx.bringBack }).click();
      await dialog.getByText(tx.progress(1, 2)).waitFor();
      expect((await callCore(core, 'get_fill_infos_not_found')).body).toEqual([]);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each(['de', 'en'] as const)('ignores a failing poll and keeps the review when the core refuses the take-over (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithMaps(['Delta.pugc']);
    const made = await callCore(core, 'create_category', { name: 'SKYFALL', keywords: ['skyfall'] });
    expect(made.status).toBe(200);
    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    await context.route(/curseforge\.com/, (route) => route.fulfill({ status: 200, body: '' }));
    try {
      const dialog = await openAssistant(page, lang);
      // The listing fails for a while: the dialog keeps waiting and says nothing.
      let failed = 0;
      await page.route(/\/ipc\/list_inbox_infos$/, async (route) => {
        failed++;
        await route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify('The inbox could not be read.') });
      });
      await dialog.getByRole('button', { name: tx.search, exact: true }).click();
      await expect.poll(() => failed, { timeout: 2 * ONE_POLL }).toBeGreaterThanOrEqual(2);
      expect(await dialog.getByRole('alert').count()).toBe(0);
      expect(await dialog.getByRole('status').isVisible()).toBe(true);
      await page.unroute(/\/ipc\/list_inbox_infos$/);

      writeFileSync(join(core.inbox, 'pugc-info-delta.json'), infoText({ slug: 'delta', title: 'Delta', summary: 'Fall.', categories: ['Skyfall'] }));
      await dialog.getByRole('heading', { name: tx.review }).waitFor({ timeout: ONE_POLL });
      expect(await checked(dialog, tx.field.category)).toBe(true);
      // The category goes before the take-over: the core refuses it.
      const skyfall = ((await callCore(core, 'list_categories')).body as { id: number; name: string }[]).find((c) => c.name === 'SKYFALL')!;
      expect((await callCore(core, 'delete_category', { id: skyfall.id })).status).toBe(200);
      await dialog.getByRole('button', { name: tx.apply, exact: true }).click();
      await dialog.getByRole('alert').getByText(tx.unknownCategory, { exact: true }).waitFor();
      expect(await dialog.getByRole('heading', { name: tx.review }).isVisible()).toBe(true);
      expect(existsSync(join(core.inbox, 'pugc-info-delta.json'))).toBe(true);
      expect((await byFile(core, 'Delta.pugc')).summary).toBeNull();
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `fill-infos-refused-${lang}.png`) });
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors, ['list_inbox_infos', 'update_map_metadata'])).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

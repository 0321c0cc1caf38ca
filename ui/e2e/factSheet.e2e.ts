// The map fact sheet against the real binary: pictures added as bytes, a
// description with a table, a list and code; the fit switch stored and shown
// on the library card; sorting by drag and "Move to front"; full screen;
// pasting two images and the browser helper's text, which opens the
// fill-infos dialog over the sheet; the dialog for a map set aside; the
// playlists menu; the family row; a trashed map read-only, restored and
// deleted for good; the Escape cascade. Photographed in German and English at 800×600, and the
// time to open a sheet of 20 pictures of 3840×2160 is printed.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, launchBrowser, openPage, OUTPUT_DIR, startCore, unexpectedErrors, waitFor, type Core } from './harness';

// Wide enough for the sidebar to start open.
const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 600 };
const FILES = ['Sky Arena.pugc', 'Sky Arena Night.pugc', 'Knife Party.pugc', 'Big Gallery.pugc', 'Lone Tower.pugc'];

const DESCRIPTION = [
  '## Rules',
  'Two teams, **one** arena. <b>No</b> tags here.',
  '',
  '- Spawn on the roof',
  '  - jump down',
  '- Win *fast*',
  '',
  '| Mode | Players |',
  '|---|---:|',
  '| TDM | 8 |',
  '| FFA \\| solo | 12 |',
  '',
  '```',
  'bind F "jump"',
  '```',
].join('\n');

interface M {
  id: number;
  filename: string;
  status: string;
  thumbnailPath: string | null;
  thumbnailFit: string | null;
  favorite: boolean;
  summary: string | null;
}
interface Shot {
  id: number;
  path: string;
  isPrimary: boolean;
  fit: string | null;
}

// ---- a small PNG writer: one colour, any size

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(b: Buffer): number {
  let c = 0xffffffff;
  for (const x of b) c = CRC_TABLE[(c ^ x) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
function png(width: number, height: number, [r, g, b]: [number, number, number]): Buffer {
  const head = Buffer.alloc(13);
  head.writeUInt32BE(width, 0);
  head.writeUInt32BE(height, 4);
  head.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', head),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- the core

let browser: Browser;
let core: Core;
const ids: Record<string, number> = {};

async function call<T>(name: string, args: unknown = {}): Promise<T> {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body as T;
}
async function addPicture(mapId: number, bytes: Buffer): Promise<number> {
  const res = await fetch(`${core.origin}/ipc/add_screenshot_bytes`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream', 'X-Vantrel-Token': core.token, 'map-id': String(mapId), 'image-origin': 'external' },
    body: new Uint8Array(bytes),
  });
  if (!res.ok) throw new Error(`add_screenshot_bytes: ${await res.text()}`);
  return (await res.json()) as number;
}
const shots = (mapId: number) => call<Shot[]>('list_screenshots', { mapId });
const maps = () => call<M[]>('list_local_maps');
const byId = async (id: number) => (await maps()).find((m) => m.id === id);

beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    FILES.forEach((f, i) => writeFileSync(join(ugc, f), Buffer.from(`map ${i}\n`.repeat(40 + i))));
  });
  browser = await launchBrowser();
  await call('rescan_library');
  for (const m of await maps()) ids[m.filename.replace('.pugc', '')] = m.id;
  await call('update_map_metadata', {
    id: ids['Sky Arena'],
    update: {
      displayName: 'Sky Arena',
      creator: 'Bob',
      version: '1.2',
      notes: 'Play it at night.',
      sourceUrl: 'https://www.curseforge.com/pubg/maps/sky-arena',
      summary: 'A small arena above the clouds.',
      description: DESCRIPTION,
      rating: 4,
      tags: ['arena', 'night'],
    },
  });
  await call('set_map_variant', { id: ids['Sky Arena Night'], variant: { label: 'Night', fix: false, of: ids['Sky Arena'] } });
  await call('create_playlist', { name: 'Evening' });
  // Set aside in the assistant: the fact sheet still opens the dialog for it.
  await call('set_fill_infos_not_found', { mapId: ids['Lone Tower'], on: true });
  // 16:9 fills, the square and 4:3 show whole without a chosen fit.
  await addPicture(ids['Sky Arena'], png(1600, 900, [200, 60, 60]));
  await addPicture(ids['Sky Arena'], png(1000, 1000, [60, 200, 60]));
  await addPicture(ids['Sky Arena'], png(1024, 768, [60, 60, 200]));
  for (let i = 0; i < 20; i++) await addPicture(ids['Big Gallery'], png(3840, 2160, [i * 12, 100, 255 - i * 12]));
}, 180_000);
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

const card = (page: Page, title: string) => page.locator(`.map-card[aria-label="${title}"]`);
const sheetOf = (page: Page) => page.locator('.fact-sheet');
const thumbs = (page: Page) => page.locator('.picture-strip .strip-thumb');

async function shotSmall(page: Page, name: string) {
  await page.setViewportSize(SMALL);
  await page.waitForTimeout(200);
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
  await page.setViewportSize(WIDE);
}

/** A paste on the window as the browser dispatches it: image files, or text. */
async function paste(page: Page, data: { images?: string[]; text?: string }) {
  return page.evaluate(({ images, text }) => {
    const dt = new DataTransfer();
    (images ?? []).forEach((b64, i) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      dt.items.add(new File([bytes], `pasted-${i}.png`, { type: 'image/png' }));
    });
    if (text) dt.setData('text/plain', text);
    const e = new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true });
    document.body.dispatchEvent(e);
    return e.defaultPrevented;
  }, data);
}

const TEXTS = {
  en: {
    locale: 'en-US', fillTitle: 'Fill in infos', addInfo: 'Add info', missingBoth: 'No source link · no description', skip: 'Skip',
    search: 'Search on CurseForge', notThere: 'Not on CurseForge', later: 'Later', progress: /Map \d+ of \d+/, sheet: 'Fact sheet', whole: 'Show whole', front: /Move to front/, full: /Show image full screen/, overlay: 'Full screen', playlists: /^Playlists/, family: 'Original and variants', trash: /^Trash\s*1$/, restore: 'Restore', del: 'Delete permanently', close: 'Close', all: /^All maps/ },
  de: {
    locale: 'de-DE', fillTitle: 'Infos ergänzen', addInfo: 'Infos ergänzen', missingBoth: 'Kein Quell-Link · keine Beschreibung', skip: 'Überspringen',
    search: 'Auf CurseForge suchen', notThere: 'Gibt es dort nicht', later: 'Später', progress: /Map \d+ von \d+/, sheet: 'Steckbrief', whole: 'Ganz zeigen', front: /Nach ganz vorn/, full: /Bild im Vollbild zeigen/, overlay: 'Vollbild', playlists: /^Playlists/, family: 'Fassungen', trash: /^Papierkorb\s*1$/, restore: 'Wiederherstellen', del: 'Endgültig löschen', close: 'Schließen', all: /^Alle Maps/ },
};

describe('map fact sheet', () => {
  it('shows pictures and the description; fits, sorts, pastes, lists and switches to a variant', async () => {
    const L = TEXTS.en;
    const { context, page, consoleErrors } = await openPage(browser, core, L.locale, WIDE);
    try {
      const arena = ids['Sky Arena'];
      await card(page, 'Sky Arena').click();
      const sheet = sheetOf(page);
      await sheet.getByRole('heading', { name: 'Sky Arena' }).waitFor();
      await expect.poll(() => thumbs(page).count()).toBe(3);
      // The description in its own elements, markup shown as text.
      const desc = sheet.locator('.rich-text.map-view-description');
      await desc.locator('h4', { hasText: 'Rules' }).waitFor();
      expect(await desc.locator('strong').textContent()).toBe('one');
      expect(await desc.locator('b').count()).toBe(0);
      expect(await desc.textContent()).toContain('<b>No</b> tags here.');
      expect(await desc.locator('ul > li > ul > li').textContent()).toBe('jump down');
      expect(await desc.locator('.rich-table tbody tr').nth(1).locator('td').first().textContent()).toBe('FFA | solo');
      expect(await desc.locator('pre > code').textContent()).toBe('bind F "jump"');
      await page.waitForFunction(() => (document.querySelector('.sheet-stage .fit-main') as HTMLImageElement | null)?.complete === true);
      await shotSmall(page, 'factsheet-en');
      await sheet.getByText('File details').click();
      await sheet.locator('.version-list').waitFor();
      await page.setViewportSize(SMALL);
      await sheet.locator('.version-list').scrollIntoViewIfNeeded();
      await shotSmall(page, 'factsheet-details-en');
      await sheet.getByText('File details').click();

      // The square second picture shows whole by itself; the fit switch stores a choice.
      await thumbs(page).nth(1).click();
      await expect.poll(() => sheet.locator('.sheet-stage .fit-main').getAttribute('class')).toContain('is-whole');
      await thumbs(page).nth(0).click();
      await expect.poll(() => sheet.locator('.sheet-stage .fit-main').getAttribute('class')).toContain('is-fill');
      await sheet.getByRole('group', { name: 'Image view' }).getByRole('button', { name: L.whole }).click();
      await waitFor(async () => (await shots(arena))[0].fit === 'whole', 'the stored fit');
      await sheet.locator('.sheet-stage .fit-bg').waitFor();
      await card(page, 'Sky Arena').locator('.fit-main.is-whole').waitFor();

      // Drag the third thumbnail to the front: it becomes the title picture.
      const before = (await shots(arena)).map((s) => s.id);
      const from = (await thumbs(page).nth(2).boundingBox())!;
      const to = (await thumbs(page).nth(0).boundingBox())!;
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(from.x + from.width / 2 - 20, from.y + from.height / 2, { steps: 3 });
      await page.mouse.move(to.x + 4, to.y + to.height / 2, { steps: 5 });
      await page.mouse.up();
      await waitFor(async () => (await shots(arena))[0].id === before[2], 'the new order');
      const sorted = await shots(arena);
      expect(sorted.map((s) => s.id)).toEqual([before[2], before[0], before[1]]);
      expect(sorted[0].isPrimary).toBe(true);
      await waitFor(async () => (await byId(arena))?.thumbnailPath === sorted[0].path, 'the title picture');
      await expect.poll(() => thumbs(page).nth(0).locator('.strip-badge').count()).toBe(1);

      // The picture menu: "Move to front", then full screen, which Escape leaves alone.
      await thumbs(page).nth(1).click({ button: 'right' });
      await page.getByRole('menuitem', { name: L.front }).click();
      await waitFor(async () => (await shots(arena))[0].id === before[0], 'moved to the front');
      await thumbs(page).nth(2).click({ button: 'right' });
      await page.getByRole('menuitem', { name: L.full }).click();
      await page.getByRole('dialog', { name: L.overlay }).waitFor();
      await page.keyboard.press('Escape');
      await page.getByRole('dialog', { name: L.overlay }).waitFor({ state: 'detached' });
      await sheet.waitFor();

      // Two pasted images are both added, and the second is shown.
      const pasted = [png(1920, 1080, [240, 200, 10]), png(1280, 720, [10, 200, 240])].map((b) => b.toString('base64'));
      expect(await paste(page, { images: pasted })).toBe(true);
      await expect.poll(() => thumbs(page).count()).toBe(5);
      await expect.poll(() => thumbs(page).nth(4).getAttribute('aria-current')).toBe('true');
      expect((await shots(arena)).length).toBe(5);
      // Text without the helper's mark is left alone.
      expect(await paste(page, { text: 'just some words' })).toBe(false);

      // The playlists menu adds and removes.
      const evening = async () => (await call<{ name: string; mapIds: number[] }[]>('list_playlists')).find((p) => p.name === 'Evening')!;
      await sheet.getByRole('button', { name: L.playlists }).click();
      await page.getByRole('menuitemcheckbox', { name: 'Evening' }).click();
      await waitFor(async () => (await evening()).mapIds.includes(arena), 'added to the playlist');
      await sheet.getByRole('button', { name: 'Show playlist “Evening”' }).waitFor();
      await sheet.getByRole('button', { name: L.playlists }).click();
      await expect.poll(() => page.getByRole('menuitemcheckbox', { name: 'Evening' }).getAttribute('aria-checked')).toBe('true');
      await page.getByRole('menuitemcheckbox', { name: 'Evening' }).click();
      await waitFor(async () => !(await evening()).mapIds.includes(arena), 'removed from the playlist');

      // The family row opens the variant's sheet.
      const family = sheet.getByRole('group', { name: L.family });
      await family.getByRole('button', { name: /Night/ }).click();
      await expect.poll(() => family.getByRole('button', { name: /Night/ }).getAttribute('aria-pressed')).toBe('true');
      await expect.poll(() => thumbs(page).count()).toBe(0);
      await family.getByRole('button', { name: /Original/ }).click();
      await expect.poll(() => thumbs(page).count()).toBe(5);

      // The helper's text opens the fill-infos dialog over the sheet, for this map alone, with the pasted info for review.
      const info = JSON.stringify({
        pugcInfo: 1,
        site: 'curseforge',
        url: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-arena',
        title: 'Sky Arena (site)',
        creator: 'Bob',
        categories: [],
        fileIds: [],
        fileNames: [],
        summary: 'From the page.',
        description: 'From the page.',
        mainFile: null,
        savedAt: '2026-01-02T03:04:05.678Z',
      });
      const fill = page.getByRole('dialog', { name: L.fillTitle, exact: true });
      const review = fill.getByRole('heading', { name: 'Take over from CurseForge · Sky Arena' });
      expect(await paste(page, { text: info })).toBe(true);
      await review.waitFor();
      await fill.getByText('From CurseForge: Sky Arena (site)', { exact: true }).waitFor();
      expect(await fill.getByText(L.progress).count()).toBe(0);
      expect(await fill.getByRole('alert').count()).toBe(0);
      await shotSmall(page, 'factsheet-fill-review-en');
      // Meanwhile the sheet's keys rest; Escape closes the dialog first and leaves the sheet.
      await page.keyboard.press('f');
      await page.keyboard.press('Escape');
      await fill.waitFor({ state: 'detached' });
      await sheet.getByRole('heading', { name: 'Sky Arena' }).waitFor();
      expect((await byId(arena))?.favorite).toBe(false);
      // Then its keys and pastes work again.
      await page.keyboard.press('f');
      await waitFor(async () => (await byId(arena))?.favorite === true, 'the favourite by F');
      await sheet.locator('.sheet-head .pin[aria-pressed="true"]').waitFor();
      await page.keyboard.press('f');
      await waitFor(async () => (await byId(arena))?.favorite === false, 'the favourite off by F');
      expect(await paste(page, { text: info })).toBe(true);
      await review.waitFor();
      // Nothing is ticked where the map has values: the take-over writes nothing, and one map's dialog closes.
      await fill.getByRole('button', { name: 'Take over', exact: true }).click();
      await fill.waitFor({ state: 'detached' });
      expect((await byId(arena))?.summary).toBe('A small arena above the clouds.');
      expect(await call<number[]>('get_fill_infos_not_found')).not.toContain(arena);
      // The source fact's "Add info →" opens it with nothing pasted.
      await sheet.getByRole('button', { name: `${L.addInfo} →` }).click();
      await fill.getByRole('button', { name: 'Open page on CurseForge', exact: true }).waitFor();
      expect(await review.count()).toBe(0);
      await page.keyboard.press('Escape');
      await fill.waitFor({ state: 'detached' });
      // Escape now closes the sheet.
      await page.keyboard.press('Escape');
      await sheet.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } catch (e) {
      await page.screenshot({ path: join(OUTPUT_DIR, 'factsheet-failed.png') });
      throw e;
    } finally {
      await context.close();
    }
  }, 120_000);

  it.each(['de', 'en'] as const)('opens the dialog for a map set aside, from its fill notice and its source fact (%s)', async (key) => {
    const L = TEXTS[key];
    const lone = ids['Lone Tower'];
    const { context, page, consoleErrors } = await openPage(browser, core, L.locale, SMALL);
    try {
      await card(page, 'Lone Tower').click();
      const sheet = sheetOf(page);
      await sheet.getByRole('heading', { name: 'Lone Tower' }).waitFor();
      const notice = sheet.locator('.sheet-fill-notice').getByRole('button', { name: L.addInfo, exact: true });
      const fact = sheet.getByRole('button', { name: `${L.addInfo} →`, exact: true });
      const fill = page.getByRole('dialog', { name: L.fillTitle, exact: true });
      for (const [from, opener] of [['notice', notice], ['fact', fact]] as const) {
        await opener.click();
        // This map alone, though set aside: its card with what it lacks, no progress, no "Skip", nothing pasted.
        await fill.getByText(L.missingBoth, { exact: true }).waitFor();
        await fill.getByRole('heading', { name: 'Lone Tower', exact: true }).waitFor();
        expect(await fill.getByRole('button', { name: L.search, exact: true }).isVisible()).toBe(true);
        expect(await fill.getByRole('button', { name: L.notThere, exact: true }).isVisible()).toBe(true);
        expect(await fill.getByRole('button', { name: L.skip, exact: true }).count()).toBe(0);
        expect(await fill.getByText(L.progress).count()).toBe(0);
        if (from === 'notice') {
          await page.evaluate(() => document.fonts.ready);
          await page.screenshot({ path: join(OUTPUT_DIR, `factsheet-fill-set-aside-${key}.png`) });
          await page.keyboard.press('Escape');
        } else {
          await fill.getByRole('button', { name: L.later, exact: true }).click();
        }
        await fill.waitFor({ state: 'detached' });
        await sheet.getByRole('heading', { name: 'Lone Tower' }).waitFor();
      }
      expect(await call<number[]>('get_fill_infos_not_found')).toContain(lone);
      await page.keyboard.press('Escape');
      await sheet.waitFor({ state: 'detached' });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('a trashed map reads only, restores and is deleted for good; Escape closes the sheet last', async () => {
    const knife = ids['Knife Party'];
    for (const key of ['de', 'en'] as const) {
      const L = TEXTS[key];
      await call('trash_map', { id: knife });
      const { context, page, consoleErrors } = await openPage(browser, core, L.locale, WIDE);
      try {
        await page.locator('.map-card').first().waitFor();
        await page.getByRole('button', { name: L.trash }).click();
        await card(page, 'Knife Party').click();
        const sheet = sheetOf(page);
        await sheet.locator('.sheet-trash-band').waitFor();
        expect(await sheet.locator('.sheet-head button').count()).toBe(2);
        await shotSmall(page, `factsheet-trashed-${key}`);
        if (key === 'de') {
          await sheet.getByRole('button', { name: L.restore }).click();
          await waitFor(async () => (await byId(knife))?.status === 'installed', 'restored');
          await sheet.locator('.sheet-trash-band').waitFor({ state: 'detached' });
          // Escape: the sheet closes.
          await page.keyboard.press('Escape');
          await sheet.waitFor({ state: 'detached' });
        } else {
          await sheet.getByRole('button', { name: L.del }).click();
          const ask = page.getByRole('dialog', { name: /permanently\?$/ });
          // Escape closes the confirmation alone.
          await page.keyboard.press('Escape');
          await ask.waitFor({ state: 'detached' });
          await sheet.waitFor();
          await sheet.getByRole('button', { name: L.del }).click();
          await ask.getByRole('button', { name: L.del }).click();
          await sheet.waitFor({ state: 'detached' });
          await waitFor(async () => (await byId(knife)) === undefined, 'deleted for good');
        }
        expect(unexpectedErrors(consoleErrors)).toEqual([]);
      } finally {
        await context.close();
      }
    }
  });

  it('shows the German sheet and opens 20 pictures of 3840×2160 quickly', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'de-DE', WIDE);
    try {
      await card(page, 'Sky Arena').click();
      await sheetOf(page).getByRole('heading', { name: 'Sky Arena' }).waitFor();
      await page.waitForFunction(() => (document.querySelector('.sheet-stage .fit-main') as HTMLImageElement | null)?.complete === true);
      await shotSmall(page, 'factsheet-de');
      await sheetOf(page).getByText('Details zur Datei').click();
      await sheetOf(page).locator('.version-list').waitFor();
      await page.setViewportSize(SMALL);
      await sheetOf(page).locator('.version-list').scrollIntoViewIfNeeded();
      await shotSmall(page, 'factsheet-details-de');
      await page.setViewportSize(SMALL);
      await page.locator('.picture-strip .strip-thumb').nth(1).click({ button: 'right' });
      await page.getByRole('menu').waitFor();
      await page.screenshot({ path: join(OUTPUT_DIR, 'factsheet-menu-de.png') });
      await page.keyboard.press('Escape');
      await page.setViewportSize(WIDE);
      await page.keyboard.press('Escape');
      await sheetOf(page).waitFor({ state: 'detached' });

      await page.evaluate(() => performance.clearResourceTimings());
      const opened = await page.evaluate(async () => {
        const cardEl = document.querySelector<HTMLElement>('.map-card[aria-label="Big Gallery"]')!;
        cardEl.click();
        const ready = () => {
          const main = document.querySelector('.sheet-stage .fit-main') as HTMLImageElement | null;
          return !!main && main.complete && main.naturalWidth > 0 && document.querySelectorAll('.picture-strip .strip-thumb').length === 20;
        };
        await new Promise<void>((resolve) => {
          const tick = () => (ready() ? resolve() : requestAnimationFrame(tick));
          tick();
        });
        const done = performance.now();
        const answers = performance
          .getEntriesByType('resource')
          .filter((e) => /\/ipc\/(list_screenshots|list_map_versions)$/.test(e.name))
          .map((e) => (e as PerformanceResourceTiming).responseEnd);
        return done - Math.max(...answers);
      });
      console.log(`fact sheet with 20 pictures of 3840×2160: shown ${opened.toFixed(0)} ms after the answers (goal under 200 ms)`);
      writeFileSync(join(OUTPUT_DIR, 'factsheet-open.txt'), `${opened.toFixed(1)} ms\n`);
      expect(await page.locator('.picture-strip .strip-thumb').count()).toBe(20);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

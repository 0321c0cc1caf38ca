// The pictures strip of the edit dialog and the Steam screenshot picker
// against the real binary: adding by the file dialog, by drops and by paste;
// the title star, the origin switch and the removal with its second click;
// the picker over a Steam tree under the core's HOME with shots on three
// days, its queued previews, the import in selection order, a chosen folder
// that is gone, a refused folder and Escape. The picker on 5,000 shots prints
// its timings. Photographed in German and English at 800×600.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import type { Browser, Locator, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dayLabel } from '../src/pictures/steamDays';
import {
  callCore,
  drag,
  launchBrowser,
  mapBytes,
  openPage,
  OUTPUT_DIR,
  scriptFolderDialog,
  startCore,
  unexpectedErrors,
  waitFor,
  type Core,
} from './harness';

const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 600 };
const MAPS = ['Alpha.pugc', 'Bravo.pugc', 'Charlie.pugc'];
const PERF_SHOTS = 5000;

// A small PNG of one colour: distinct colours give distinct bytes, so every
// shot is a picture of its own.
function crc32(buf: Buffer): number {
  let crc = 0xffffffff;
  for (const b of buf) {
    let c = (crc ^ b) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png([r, g, b]: [number, number, number], w = 64, h = 36): Buffer {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) raw.set([r, g, (b + x * 2) & 255], y * (w * 3 + 1) + 1 + x * 3);
  }
  const sig = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  return Buffer.concat([sig, chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

const two = (n: number) => String(n).padStart(2, '0');
/** Steam's file name for a shot taken at `d` (local time), the n-th of its second. */
const shotName = (d: Date, n = 1) =>
  `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}_${n}.png`;

/** Shots on three days: today (3), yesterday (3), ten days ago (4); times well inside each day. */
function steamDays() {
  const now = new Date();
  const day = (back: number, hour: number, minute: number) =>
    new Date(now.getFullYear(), now.getMonth(), now.getDate() - back, hour, minute, 5);
  const shots: { name: string; bytes: Buffer; day: Date }[] = [];
  const plan: [number, number][] = [
    [0, 3],
    [1, 3],
    [10, 4],
  ];
  let i = 0;
  for (const [back, count] of plan) {
    for (let k = 0; k < count; k++) {
      const d = day(back, 8 + k, 10 + i);
      // Today's shots lie before the present hour so they are never "in the future".
      if (back === 0) d.setHours(0, 5 + k, 0);
      shots.push({ name: shotName(d), bytes: png([40 + i * 20, 90 + i * 12, 160 - i * 10]), day: d });
      i++;
    }
  }
  return { now, shots };
}

let browser: Browser;
let core: Core;
let steamShots: string;
let plan: ReturnType<typeof steamDays>;
let images: string;

beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  plan = steamDays();
  core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (const m of MAPS) writeFileSync(join(ugc, m), mapBytes(m));
    steamShots = join(root, 'home', '.steam', 'root', 'userdata', '4711', '760', 'remote', '578080', 'screenshots');
    mkdirSync(join(steamShots, 'thumbnails'), { recursive: true });
    for (const s of plan.shots) {
      writeFileSync(join(steamShots, s.name), s.bytes);
      writeFileSync(join(steamShots, 'thumbnails', s.name), s.bytes);
    }
    images = join(root, 'images');
    mkdirSync(images);
    writeFileSync(join(images, 'one.png'), png([200, 60, 60]));
    writeFileSync(join(images, 'two.jpg'), png([60, 200, 60]));
    writeFileSync(join(images, 'Three.PNG'), png([60, 60, 200]));
    writeFileSync(join(images, 'notes.txt'), 'not a picture\n');
  });
  const scanned = await callCore(core, 'rescan_library');
  if (scanned.status !== 200) throw new Error(`rescan_library: ${JSON.stringify(scanned.body)}`);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

interface Shot {
  id: number;
  path: string;
  isPrimary: boolean;
  origin: string;
}
const mapId = async (file: string) =>
  ((await callCore(core, 'list_local_maps')).body as { id: number; filename: string }[]).find((m) => m.filename === file)!.id;
const pictures = async (id: number) => (await callCore(core, 'list_screenshots', { mapId: id })).body as Shot[];

async function shotSmall(page: Page, name: string) {
  await page.setViewportSize(SMALL);
  await page.waitForTimeout(250);
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
  await page.setViewportSize(WIDE);
}

/** Holds each preview request a little and notes how many were under way at once. */
async function countPreviews(page: Page) {
  const seen = { running: 0, most: 0, total: 0 };
  await page.route(
    (url) => url.pathname.endsWith('/ipc/get_steam_preview'),
    async (route: Route) => {
      seen.running++;
      seen.total++;
      seen.most = Math.max(seen.most, seen.running);
      try {
        await new Promise((r) => setTimeout(r, 60));
        const response = await route.fetch();
        await route.fulfill({ response });
      } catch {
        // the page went away
      } finally {
        seen.running--;
      }
    },
  );
  return seen;
}

/** A paste as the browser dispatches it: an image file or a text, on the focused element. */
async function paste(page: Page, what: { image?: number[]; text?: string }) {
  return page.evaluate(({ image, text }) => {
    const data = new DataTransfer();
    if (text !== undefined) data.setData('text/plain', text);
    if (image) data.items.add(new File([new Uint8Array(image)], 'image.png', { type: 'image/png' }));
    const e = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    (document.activeElement ?? document.body).dispatchEvent(e);
    return e.defaultPrevented;
  }, what);
}

async function openEdit(page: Page, title: string, entry: string) {
  await page.locator(`.map-card[aria-label^="${title}"]`).first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: entry }).click();
}

const stageSrc = (dlg: Locator) => dlg.locator('.map-pic img').getAttribute('src');
const encoded = (path: string) => encodeURIComponent(path);

describe('the pictures strip', () => {
  it('adds by dialog, drop and paste, moves the star, switches the origin and removes on the second click', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'en-GB', WIDE);
    try {
      const id = await mapId('Alpha.pugc');
      const asked = await scriptFolderDialog(page, [[join(images, 'one.png'), join(images, 'two.jpg')]]);
      await openEdit(page, 'Alpha', 'Edit …');
      const dlg = page.getByRole('dialog', { name: /^Edit: / });
      const strip = dlg.getByRole('region', { name: 'Images' });
      await strip.getByText('or drag image files here', { exact: false }).waitFor();
      // The add buttons lie on the stage.
      await dlg.locator('.map-pic').getByRole('button', { name: 'Choose image …' }).click();
      await waitFor(async () => (await pictures(id)).length === 2, 'two pictures');
      expect(asked[0]).toEqual({
        options: { multiple: true, directory: false, filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp'] }] },
      });
      await expect.poll(() => strip.locator('.screenshot').count()).toBe(2);
      let list = await pictures(id);
      expect(list.map((s) => s.origin)).toEqual(['external', 'external']);
      expect(await stageSrc(dlg)).toContain(encoded(list[0].path));

      await drag(page, 'enter', [join(images, 'notes.txt'), join(images, 'Three.PNG')]);
      await strip.getByText('Drop to add images').waitFor();
      await drag(page, 'drop', [join(images, 'notes.txt'), join(images, 'Three.PNG')]);
      await waitFor(async () => (await pictures(id)).length === 3, 'the dropped PNG');
      await drag(page, 'drop', [join(images, 'notes.txt')]);
      await strip.getByText('Drop images only: PNG, JPEG or WebP.').waitFor();
      expect(await pictures(id)).toHaveLength(3);

      // Text pasted into the name field stays there; an image pasted elsewhere is added as external.
      await dlg.getByLabel('Name', { exact: true }).focus();
      expect(await paste(page, { text: 'Alpha Arena' })).toBe(false);
      await page.waitForTimeout(300);
      expect(await pictures(id)).toHaveLength(3);
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      expect(await paste(page, { image: [...png([250, 200, 20])] })).toBe(true);
      await waitFor(async () => (await pictures(id)).length === 4, 'the pasted image');
      await expect.poll(() => strip.locator('.screenshot').count()).toBe(4);
      list = await pictures(id);
      expect(list.every((s) => s.origin === 'external')).toBe(true);
      await shotSmall(page, 'pictures-strip-en');

      // The star moves to the third picture, and the stage follows.
      const third = strip.locator('.screenshot').nth(2);
      await third.getByRole('button', { name: 'Title image' }).click();
      await waitFor(async () => (await pictures(id)).find((s) => s.isPrimary)?.id === list[2].id, 'the new title picture');
      await expect.poll(() => third.getByRole('button', { name: 'Title image' }).textContent()).toBe('★');
      await expect.poll(() => stageSrc(dlg)).toContain(encoded(list[2].path));

      const first = strip.locator('.screenshot').first();
      await first.getByRole('button', { name: 'External' }).click();
      await first.getByRole('button', { name: 'Own' }).waitFor();
      expect((await pictures(id)).find((s) => s.id === list[0].id)!.origin).toBe('own');

      // A double click only marks; the next click removes.
      await first.getByRole('button', { name: 'Remove image' }).dblclick();
      await first.getByRole('button', { name: 'Really remove?' }).waitFor();
      await page.waitForTimeout(200);
      expect(await pictures(id)).toHaveLength(4);
      await first.getByRole('button', { name: 'Really remove?' }).click();
      await waitFor(async () => (await pictures(id)).length === 3, 'the removal');
      expect((await pictures(id)).map((s) => s.id)).not.toContain(list[0].id);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe('the Steam picker', () => {
  it('shows three days with queued previews, adds three shots in selection order, and closes alone on Escape', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'en-GB', WIDE);
    try {
      const id = await mapId('Bravo.pugc');
      const previews = await countPreviews(page);
      await openEdit(page, 'Bravo', 'Edit …');
      const dlg = page.getByRole('dialog', { name: /^Edit: / });
      await dlg.getByRole('button', { name: 'Choose from Steam' }).click();
      const picker = page.getByRole('dialog', { name: 'Choose from Steam' });
      await picker.getByRole('group', { name: 'Today' }).waitFor();
      const older = dayLabel(plan.shots[6].day, plan.now, 'en');
      expect(await picker.getByRole('group').evaluateAll((gs) => gs.map((g) => g.getAttribute('aria-label')))).toEqual([
        'Today',
        'Yesterday',
        older,
      ]);
      await expect.poll(() => picker.locator('.steam-thumb img').count()).toBe(plan.shots.length);
      expect(previews.most).toBeLessThanOrEqual(4);
      expect(previews.most).toBeGreaterThan(1);
      await shotSmall(page, 'steam-picker-en');

      // Newest first: today's last shot heads the list. Pick three across the days.
      const newestFirst = [...plan.shots].sort((a, b) => b.day.getTime() - a.day.getTime());
      const picks = [newestFirst[4], newestFirst[0], newestFirst[8]];
      for (const s of picks) await picker.getByRole('button', { name: new RegExp(`^${s.name}, `) }).click();
      expect(
        await Promise.all(picks.map((s) => picker.getByRole('button', { name: new RegExp(`^${s.name}, `) }).locator('.steam-tile-number').textContent())),
      ).toEqual(['1', '2', '3']);
      await picker.getByRole('button', { name: 'Add (3)' }).click();
      await picker.waitFor({ state: 'detached' });
      const list = await pictures(id);
      expect(list.map((s) => readFileSync(s.path).equals(picks[list.indexOf(s)].bytes))).toEqual([true, true, true]);
      expect(list.every((s) => s.origin === 'own')).toBe(true);
      await expect.poll(() => dlg.locator('.screenshot').count()).toBe(3);

      // The next opening dims the added shots.
      await dlg.getByRole('button', { name: 'Choose from Steam' }).click();
      await picker.getByRole('group', { name: 'Today' }).waitFor();
      const added = picker.getByRole('button', { name: new RegExp(`^${picks[0].name}, .*, already with this map$`) });
      await added.waitFor();
      expect(await added.isDisabled()).toBe(true);
      expect(await picker.getByText('already with this map', { exact: true }).count()).toBe(3);
      await picker.getByRole('button', { name: new RegExp(`^${newestFirst[1].name}, `) }).click();
      await expect.poll(() => picker.locator('.steam-thumb img').count()).toBe(plan.shots.length);
      await shotSmall(page, 'steam-picker-added-en');

      // Escape closes the picker, not the edit dialog below it.
      await page.keyboard.press('Escape');
      await picker.waitFor({ state: 'detached' });
      expect(await dlg.isVisible()).toBe(true);
      expect(previews.most).toBeLessThanOrEqual(4);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('refuses a folder with the core text, and offers the way back when a chosen folder is gone (de)', async () => {
    const chosen = join(core.root, 'chosen');
    const empty = join(core.root, 'empty');
    mkdirSync(chosen);
    mkdirSync(empty);
    writeFileSync(join(chosen, 'elsewhere.png'), png([10, 10, 10]));
    const charlie = await mapId('Charlie.pugc');
    for (const f of ['one.png', 'two.jpg']) await callCore(core, 'add_screenshot_file', { mapId: charlie, path: join(images, f), origin: 'external' });
    const { context, page, consoleErrors } = await openPage(browser, core, 'de-DE', WIDE);
    try {
      await scriptFolderDialog(page, [empty, chosen]);
      await openEdit(page, 'Charlie', 'Bearbeiten …');
      const dlg = page.getByRole('dialog', { name: /^Bearbeiten: / });
      await dlg.getByRole('button', { name: 'Aus Steam wählen' }).click();
      const picker = page.getByRole('dialog', { name: 'Aus Steam wählen' });
      await picker.getByRole('group', { name: 'Heute' }).waitFor();
      await picker.getByRole('group', { name: 'Gestern' }).waitFor();
      await shotSmall(page, 'steam-picker-de');

      await picker.getByRole('button', { name: 'Anderer Ordner …' }).click();
      await picker.getByText('In diesem Ordner liegen weder Steam-Daten („userdata“) noch Bilder.', { exact: false }).waitFor();
      // The listing stays.
      expect(await picker.getByRole('group', { name: 'Heute' }).isVisible()).toBe(true);

      await picker.getByRole('button', { name: 'Anderer Ordner …' }).click();
      await picker.getByRole('button', { name: /^elsewhere\.png, / }).waitFor();
      await picker.getByRole('button', { name: 'Zurück zur automatischen Suche' }).waitFor();
      await picker.getByRole('button', { name: 'Schließen' }).click();
      await picker.waitFor({ state: 'detached' });

      rmSync(chosen, { recursive: true });
      await dlg.getByRole('button', { name: 'Aus Steam wählen' }).click();
      await picker.getByText('Der gewählte Ordner ist nicht mehr da').waitFor();
      await picker.getByRole('button', { name: 'Ordner wählen …' }).waitFor();
      await shotSmall(page, 'steam-chosen-gone-de');
      await picker.getByRole('button', { name: 'Zurück zur automatischen Suche' }).click();
      await picker.getByRole('group', { name: 'Heute' }).waitFor();
      expect(await picker.getByRole('button', { name: 'Zurück zur automatischen Suche' }).count()).toBe(0);
      await page.keyboard.press('Escape');
      await picker.waitFor({ state: 'detached' });
      await dlg.getByRole('region', { name: 'Bilder' }).waitFor();
      await shotSmall(page, 'pictures-strip-de');
      expect(unexpectedErrors(consoleErrors, ['set_steam_folder'])).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens on 5,000 shots and prints the time to the first tiles and the longest task while scrolling', async () => {
    const many = join(core.root, 'many');
    mkdirSync(many);
    const base = new Date(2024, 0, 1, 12, 0, 0).getTime();
    // One more than the listing keeps: the oldest is left out.
    for (let i = 0; i <= PERF_SHOTS; i++) {
      const d = new Date(base - i * 41 * 60_000);
      writeFileSync(join(many, shotName(d, 1 + (i % 9))), png([i & 255, (i >> 8) & 255, 128], 32, 18));
    }
    expect((await callCore(core, 'set_steam_folder', { path: many })).status).toBe(200);
    const { context, page } = await openPage(browser, core, 'en-GB', WIDE);
    try {
      const previews = await countPreviews(page);
      await openEdit(page, 'Charlie', 'Edit …');
      const dlg = page.getByRole('dialog', { name: /^Edit: / });
      await dlg.getByRole('region', { name: 'Images' }).waitFor();
      // When the listing's answer is in, and when the first tile is on screen.
      await page.evaluate(() => {
        const w = window as unknown as { listed?: number; firstTile?: number; longest: number; scrolling: boolean };
        w.longest = 0;
        w.scrolling = false;
        const original = window.fetch.bind(window);
        window.fetch = async (...args: Parameters<typeof fetch>) => {
          const res = await original(...args);
          if (String(args[0]).endsWith('/list_steam_screenshots')) {
            const body = await res.clone().text();
            w.listed = performance.now();
            return new Response(body, { status: res.status, headers: res.headers });
          }
          return res;
        };
        new MutationObserver((_, obs) => {
          if (!document.querySelector('.steam-tile')) return;
          obs.disconnect();
          requestAnimationFrame(() => setTimeout(() => (w.firstTile = performance.now()), 0));
        }).observe(document.body, { childList: true, subtree: true });
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) if (w.scrolling) w.longest = Math.max(w.longest, e.duration);
        }).observe({ type: 'longtask', buffered: false });
      });
      await dlg.getByRole('button', { name: 'Choose from Steam' }).click();
      const picker = page.getByRole('dialog', { name: 'Choose from Steam' });
      await picker.getByText('Showing the newest 5000 images.', { exact: false }).waitFor({ timeout: 30_000 });
      await page.waitForFunction(() => (window as unknown as { firstTile?: number }).firstTile !== undefined);
      const first = await page.evaluate(() => {
        const w = window as unknown as { listed: number; firstTile: number };
        return w.firstTile - w.listed;
      });

      // Each day holds its estimated height before its tiles come: the scroll height hardly moves as they are drawn.
      const body = picker.locator('.steam-body');
      const heightAtFirst = await body.evaluate((el) => el.scrollHeight);
      await page.evaluate(() => ((window as unknown as { scrolling: boolean }).scrolling = true));
      await body.hover();
      for (let i = 0; i < 40; i++) {
        await page.mouse.wheel(0, 900);
        await page.waitForTimeout(30);
      }
      await page.waitForTimeout(500);
      const longest = await page.evaluate(() => {
        const w = window as unknown as { longest: number; scrolling: boolean };
        w.scrolling = false;
        return w.longest;
      });
      // Every tile is drawn by now, a slice at a time.
      await expect.poll(() => picker.locator('.steam-tile').count(), { timeout: 20_000 }).toBe(PERF_SHOTS);
      const heightDrawn = await body.evaluate((el) => el.scrollHeight);
      expect(Math.abs(heightDrawn - heightAtFirst) / heightDrawn).toBeLessThan(0.02);
      // "To the end" lands at the oldest day.
      await body.evaluate((el) => (el.scrollTop = el.scrollHeight));
      await page.waitForTimeout(100);
      const lastDay = picker.getByRole('group').last();
      const [dayBox, bodyBox] = [(await lastDay.boundingBox())!, (await body.boundingBox())!];
      expect(dayBox.y + dayBox.height).toBeLessThanOrEqual(bodyBox.y + bodyBox.height + 2);
      expect(dayBox.y + dayBox.height).toBeGreaterThan(bodyBox.y);
      console.log(
        `steam picker, ${PERF_SHOTS} shots: first tiles ${first.toFixed(0)} ms after the listing (goal < 300 ms); ` +
          `longest task while scrolling ${longest > 0 ? `${longest.toFixed(0)} ms` : 'under 50 ms (no long task)'} (goal < 50 ms); ` +
          `previews asked ${previews.total}, at most ${previews.most} at once`,
      );
      expect(previews.most).toBeLessThanOrEqual(4);
      await page.keyboard.press('Escape');
    } finally {
      await context.close();
      await callCore(core, 'set_steam_folder', { path: null });
    }
  });
});

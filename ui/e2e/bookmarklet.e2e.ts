// The browser helper in chromium: the bookmark copied from the helper dialog
// runs on fixture pages served under the mod site's PUBG section by request
// interception (nothing reaches the network); what it copies and saves is
// compared with the document each page must give, and the core reads the
// saved file back as the same record.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildBookmarklet } from '../src/inbox/bookmarklet/build';
import { CASES, expectedDocument, pageOf } from './fixtures/bookmarklet/cases';
import { callCore, launchBrowser, openPage, OUTPUT_DIR, startCore, type Core } from './harness';

const SECTION = 'https://www.curseforge.com/pubg-battlegrounds/';

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  browser = await launchBrowser();
  core = await startCore(undefined, { markSetupDone: false });
  mkdirSync(core.inbox, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

/** A browser with the mod site's pages answered from `pages`; every other request is refused and noted. */
async function siteBrowser(pages: Map<string, string>) {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'de-DE' });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: 'https://www.curseforge.com' });
  const refused: string[] = [];
  await context.route('**/*', async (route) => {
    const html = pages.get(route.request().url());
    if (html !== undefined && route.request().resourceType() === 'document') {
      await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
    } else {
      refused.push(route.request().url());
      await route.abort();
    }
  });
  // The saved document's type: noted when the page makes its download address.
  await context.addInitScript(() => {
    const make = URL.createObjectURL.bind(URL);
    (window as unknown as { blobTypes: string[] }).blobTypes = [];
    URL.createObjectURL = (b: Blob | MediaSource) => {
      (window as unknown as { blobTypes: string[] }).blobTypes.push((b as Blob).type);
      return make(b);
    };
  });
  return { context, refused };
}

/** Runs a bookmark as a click on it does: the page navigates to its javascript: address. */
async function click(page: Page, address: string) {
  await page.evaluate((a) => {
    window.location.href = a;
  }, address);
}

async function runSaving(page: Page, address: string) {
  const [download] = await Promise.all([page.waitForEvent('download'), click(page, address)]);
  const text = readFileSync((await download.path())!, 'utf8');
  await page.locator('[data-pugc-info]').waitFor();
  return {
    name: download.suggestedFilename(),
    text,
    types: await page.evaluate(() => (window as unknown as { blobTypes: string[] }).blobTypes),
    copied: await page.evaluate(() => navigator.clipboard.readText()),
    notice: await page.locator('[data-pugc-info]').textContent(),
  };
}

const withoutSavedAt = (text: string) => {
  const doc = JSON.parse(text) as Record<string, unknown>;
  expect(doc.savedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  delete doc.savedAt;
  return doc;
};

describe('the browser helper', () => {
  let offered: { file: string; clipboard: string } = { file: '', clipboard: '' };

  it.each([
    ['de-DE', 'de'],
    ['en-US', 'en'],
  ] as const)('offers its bookmarks for copying in the helper dialog (%s)', async (locale, lang) => {
    const { context, page } = await openPage(browser, core, locale, { width: 800, height: 600 });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: core.origin });
    try {
      const wizard = page.getByRole('dialog', { name: lang === 'de' ? 'Einrichtung' : 'Setup', exact: true });
      await wizard.waitFor();
      const steps = lang === 'de' ? ['Los geht’s', 'Weiter', 'Weiter', 'Browser-Helfer einrichten …'] : ["Let's go", 'Next', 'Next', 'Set up browser helper …'];
      for (const s of steps) await wizard.getByRole('button', { name: s, exact: true }).click();
      const helper = page.getByRole('dialog', { name: lang === 'de' ? 'Browser-Helfer einrichten' : 'Set up browser helper' });
      const copy = helper.getByRole('button', { name: lang === 'de' ? 'Code kopieren' : 'Copy code' });
      await copy.nth(1).click();
      const notice = helper.getByRole('status');
      await notice.waitFor();
      expect(await notice.textContent()).toBe(
        lang === 'de' ? 'Kopiert – jetzt als Adresse eines neuen Lesezeichens einfügen.' : 'Copied – now paste it as the address of a new bookmark.',
      );
      const file = await page.evaluate(() => navigator.clipboard.readText());
      expect(file).toBe(buildBookmarklet({ language: lang }));
      await copy.nth(0).click();
      const clipboard = await page.evaluate(() => navigator.clipboard.readText());
      expect(clipboard).toBe(buildBookmarklet({ language: lang, kind: 'clipboard' }));
      if (lang === 'de') offered = { file, clipboard };
      await notice.scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(OUTPUT_DIR, `browser-helper-copied-${lang}.png`) });
    } finally {
      await context.close();
    }
  });

  it.each(CASES.filter((c) => c.file).map((c) => [c.name, c] as const))(
    '%s: copies and saves its document, which the core reads back as the same record',
    async (_n, c) => {
      const { context, refused } = await siteBrowser(new Map([[c.url.split('#')[0], pageOf(c)]]));
      try {
        const page = await context.newPage();
        await page.goto(c.url);
        await page.waitForLoadState('networkidle');
        const loadedByPage = refused.length;
        // The private build is off, so the offered bookmarks never note the gallery; this one is built with it.
        const address = c.gallery ? buildBookmarklet({ gallery: true }) : offered.file;
        expect(address).not.toBe('');
        const out = await runSaving(page, address);
        expect(out.name).toBe(c.file);
        expect(out.types).toEqual(['application/json']);
        expect(out.copied).toBe(out.text);
        expect(out.notice).toBe('PUGC-Info gespeichert – in Vantrel im Steckbrief Strg+V drücken');
        const doc = withoutSavedAt(out.text);
        expect(doc).toEqual(expectedDocument(c.name));
        expect(refused.slice(loadedByPage)).toEqual([]);

        // Saved into the inbox folder, the core finds the same record and names the file.
        writeFileSync(join(core.inbox, out.name), out.text);
        const r = await callCore(core, 'pugc_info_from_text', { text: out.copied });
        expect(r.status).toBe(200);
        const { pugcInfo: _v, site: _s, ...record } = doc;
        expect(r.body).toEqual({ path: join(core.inbox, out.name), ...record, images: record.images ?? [] });
      } finally {
        await context.close();
      }
    },
  );

  it.each(CASES.filter((c) => c.alert).map((c) => [c.name, c] as const))('%s: an alert, nothing copied or saved', async (_n, c) => {
    const { context } = await siteBrowser(new Map([[c.url, pageOf(c)]]));
    try {
      const page = await context.newPage();
      await page.goto(c.url);
      await page.evaluate(() => navigator.clipboard.writeText('before'));
      let downloads = 0;
      page.on('download', () => downloads++);
      const alert = page.waitForEvent('dialog');
      await click(page, offered.file);
      const dialog = await alert;
      expect(dialog.message()).toBe(c.alert!.de);
      await dialog.dismiss();
      await page.waitForTimeout(200);
      expect(downloads).toBe(0);
      expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('before');
      expect(await page.locator('[data-pugc-info]').count()).toBe(0);
    } finally {
      await context.close();
    }
  });

  it('the clipboard bookmark copies only', async () => {
    const c = CASES.find((x) => x.name === 'page-data')!;
    const { context } = await siteBrowser(new Map([[c.url, pageOf(c)]]));
    try {
      const page = await context.newPage();
      await page.goto(c.url);
      let downloads = 0;
      page.on('download', () => downloads++);
      await click(page, offered.clipboard);
      const notice = page.locator('[data-pugc-info]');
      await notice.waitFor();
      expect(await notice.textContent()).toBe('PUGC-Info kopiert – in Vantrel Strg+V drücken');
      expect(withoutSavedAt(await page.evaluate(() => navigator.clipboard.readText()))).toEqual(expectedDocument('page-data'));
      expect(downloads).toBe(0);
    } finally {
      await context.close();
    }
  });
});

describe('hostile pages', () => {
  const RUN = 'window.ran = (window.ran || 0) + 1';
  const HOSTILE =
    `<p>Hi <a href="javascript:${RUN}">there</a></p><script>${RUN}</script>` +
    `<img src="https://tracker.example/pixel.png" onerror="${RUN}"><iframe src="https://tracker.example/frame"></iframe>` +
    `<svg onload="${RUN}"></svg><video src="https://tracker.example/v.mp4" onerror="${RUN}"></video>` +
    `<link rel="stylesheet" href="https://tracker.example/s.css"><p style="background:url(https://tracker.example/bg.png)">end</p>`;

  async function hostileRun(context: BrowserContext, url: string) {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForLoadState('networkidle');
    const ranBefore = await page.evaluate(() => (window as unknown as { ran?: number }).ran ?? 0);
    const out = await runSaving(page, buildBookmarklet());
    await page.waitForTimeout(300);
    const ranAfter = await page.evaluate(() => (window as unknown as { ran?: number }).ran ?? 0);
    return { out, ranBefore, ranAfter };
  }

  it('a description in the page data with scripts, handlers, frames and javascript: links runs nothing and loads nothing', async () => {
    const url = `${SECTION}maps/hostile`;
    const bytes = Buffer.byteLength(HOSTILE, 'utf8').toString(16);
    const data = `7:{"description":"$8","showHeader":true}\n8:T${bytes},${HOSTILE}`;
    // As a real page writes it: "<" escaped, so that nothing in the data ends the script early.
    const push = JSON.stringify([1, data]).replace(/</g, '\\u003c');
    const html = `<!DOCTYPE html><html><head><title>Hostile - PUBG</title></head><body><script>self.__next_f.push(${push})</script></body></html>`;
    const { context, refused } = await siteBrowser(new Map([[url, html]]));
    try {
      const { out, ranBefore, ranAfter } = await hostileRun(context, url);
      expect([ranBefore, ranAfter]).toEqual([0, 0]);
      expect(refused).toEqual([]);
      expect(JSON.parse(out.text).description).toBe('Hi there\n\nend');
    } finally {
      await context.close();
    }
  });

  it('a shown description is read without running or loading anything again', async () => {
    const url = `${SECTION}maps/hostile-shown`;
    const html = `<!DOCTYPE html><html><head><title>Hostile - PUBG</title></head><body><div class="project-description">${HOSTILE}</div></body></html>`;
    const { context, refused } = await siteBrowser(new Map([[url, html]]));
    try {
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForLoadState('networkidle');
      const loadedByPage = refused.length;
      const ranBefore = await page.evaluate(() => (window as unknown as { ran?: number }).ran ?? 0);
      const out = await runSaving(page, buildBookmarklet());
      await page.waitForTimeout(300);
      expect(await page.evaluate(() => (window as unknown as { ran?: number }).ran ?? 0)).toBe(ranBefore);
      expect(refused.slice(loadedByPage)).toEqual([]);
      expect(JSON.parse(out.text).description).toBe('Hi there\n\nend');
    } finally {
      await context.close();
    }
  });

  it('a 5 MB description is cut to 20,000 characters', async () => {
    const url = `${SECTION}maps/huge`;
    const html = `<!DOCTYPE html><html><head><title>Huge - PUBG</title></head><body><div class="project-description"><p>${'word '.repeat(1_048_576)}</p></div></body></html>`;
    const { context } = await siteBrowser(new Map([[url, html]]));
    try {
      const page = await context.newPage();
      await page.goto(url);
      const out = await runSaving(page, buildBookmarklet());
      const description = JSON.parse(out.text).description as string;
      expect(description).toHaveLength(20_000);
      expect(description.startsWith('word word')).toBe(true);
    } finally {
      await context.close();
    }
  });
});

// The inbox tab's collection section against the real binary: a collection
// file written by the core's own export and a broken one, both lying in the
// inbox folder, appear within one poll; the broken one cannot be opened and
// names the reader's message as its tooltip.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { callCore, coreWithLibrary, launchBrowser, openPage, OUTPUT_DIR, unexpectedErrors, type Core } from './harness';

const SMALL = { width: 800, height: 600 };
const POLL_WAIT = 7_000;

const TEXTS = {
  de: {
    locale: 'de-DE',
    section: 'Sammlungen',
    good: 'Sammlung von Mara„Abend“ · 2 Maps · ansehen',
    broken: 'broken.vantrelDatei lässt sich nicht lesen',
    message: 'Das ist keine Vantrel-Sammlung, oder die Datei ist beschädigt.',
  },
  en: {
    locale: 'en-US',
    section: 'Collections',
    good: 'Collection from Mara“Abend” · 2 maps · view',
    broken: 'broken.vantrelFile cannot be read',
    message: 'This is not a Vantrel collection, or the file is damaged.',
  },
} as const;

let browser: Browser;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

let core: Core | undefined;
afterEach(async () => {
  await core?.stop();
  core = undefined;
});

describe('the collection files of the inbox', () => {
  it.each(['de', 'en'] as const)('lists a good and a broken file (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithLibrary();
    await callCore(core, 'set_language', { language: lang });
    const exported = await callCore(core, 'export_collection', {
      selection: { kind: 'library' },
      title: 'Abend',
      sender: 'Mara',
      dest: join(core.inbox, 'abend.vantrel'),
    });
    expect(exported.status, JSON.stringify(exported.body)).toBe(200);
    writeFileSync(join(core.inbox, 'broken.vantrel'), 'not a zip archive');

    const { context, page, consoleErrors } = await openPage(browser, core, tx.locale, SMALL);
    try {
      await page.getByRole('tab', { name: /^Inbox/ }).click();
      const section = page.locator('.inbox-collections');
      await section.getByRole('heading', { name: tx.section }).waitFor({ timeout: POLL_WAIT });
      const buttons = section.locator('.inbox-collection');
      await expect.poll(() => buttons.count(), { timeout: POLL_WAIT }).toBe(2);
      const good = section.getByRole('button', { name: /Mara/ });
      const broken = section.locator('.inbox-collection.is-broken');
      expect(await good.textContent()).toBe(tx.good);
      expect(await good.isDisabled()).toBe(false);
      expect(await good.getAttribute('title')).toBe(join(core.inbox, 'abend.vantrel'));
      expect(await broken.textContent()).toBe(tx.broken);
      expect(await broken.isDisabled()).toBe(true);
      expect(await broken.getAttribute('title')).toBe(tx.message);

      await page.evaluate(() => document.fonts.ready);
      await section.scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(OUTPUT_DIR, `inbox-collections-${lang}.png`) });
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

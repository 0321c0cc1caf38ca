// The about dialog from the header and from the settings, with the licence
// notices the program ships; the what's-new dialog once per version.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_VERSION, browserForFile, callCore, openPage, OUTPUT_DIR, startCore, unexpectedErrors, type Core } from './harness';

const browser = browserForFile();

const TEXTS = {
  de: {
    locale: 'de-DE',
    settings: 'Einstellungen',
    about: 'Über Vantrel',
    licenses: 'Lizenzen',
    all: 'Alle Lizenztexte',
    close: 'Schließen',
    whatsNew: 'Was ist neu in 0.6.0',
    ok: 'Alles klar',
    lead: 'Bibliothek:',
  },
  en: {
    locale: 'en-US',
    settings: 'Settings',
    about: 'About Vantrel',
    licenses: 'Licenses',
    all: 'All license texts',
    close: 'Close',
    whatsNew: "What's new in 0.6.0",
    ok: 'Got it',
    lead: 'Library:',
  },
};

describe.each(['de', 'en'] as const)('about and what is new (%s)', (lang) => {
  const t = TEXTS[lang];
  let core: Core;
  beforeAll(async () => {
    core = await startCore(undefined, { whatsNewSeen: false });
  });
  afterAll(async () => {
    await core?.stop();
  });

  it("shows this version's new things once, and not after a reload", async () => {
    const { context, page, consoleErrors } = await openPage(browser(), core, t.locale, { width: 800, height: 600 });
    try {
      const dialog = page.getByRole('dialog', { name: t.whatsNew });
      await dialog.waitFor();
      expect(await dialog.locator('li').count()).toBeGreaterThan(3);
      expect(await dialog.locator('li strong').first().innerText()).toBe(t.lead);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `whats-new-${lang}.png`) });
      await dialog.getByRole('button', { name: t.ok }).click();
      await dialog.waitFor({ state: 'detached' });
      expect((await callCore(core, 'get_whats_new_seen')).body).toBe(APP_VERSION);

      const asked = page.waitForResponse((r) => r.url().includes('/ipc/get_whats_new_seen'));
      await page.reload();
      await asked;
      await page.waitForTimeout(300);
      expect(await page.getByRole('dialog').count()).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens the about dialog from the header and the settings, with the notices the program ships', async () => {
    const { context, page, consoleErrors } = await openPage(browser(), core, t.locale, { width: 800, height: 600 });
    try {
      await page.getByRole('button', { name: /by Kestrawn · v0\.6\.0/ }).click();
      const about = page.getByRole('dialog', { name: t.about });
      await about.waitFor();
      expect(await about.locator('.about-version').innerText()).toMatch(/^VERSION 0\.6\.0 · /);
      // No address is known for the maker's links or downloads: none of their buttons shows.
      expect(await about.locator('.about-links').count()).toBe(0);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `about-${lang}.png`) });
      const toggle = about.getByRole('button', { name: t.licenses });
      await toggle.click();
      expect(await toggle.getAttribute('aria-expanded')).toBe('true');
      await about.getByText('SQLite – Public Domain').waitFor();
      await about.getByRole('button', { name: t.all }).click();
      const notices = about.locator('pre.about-notices');
      await notices.waitFor();
      expect(await notices.innerText()).toContain('Vantrel — third-party notices');
      // The notices scroll inside the dialog and take the focus by keyboard.
      await notices.focus();
      expect(await page.evaluate(() => document.activeElement?.className)).toContain('about-notices');
      await page.screenshot({ path: join(OUTPUT_DIR, `about-notices-${lang}.png`) });
      await page.keyboard.press('Escape');
      await about.waitFor({ state: 'detached' });

      await page.getByRole('button', { name: t.settings, exact: true }).click();
      const settings = page.getByRole('dialog', { name: t.settings });
      await settings.waitFor();
      await settings.getByRole('button', { name: t.about }).click();
      await page.getByRole('dialog', { name: t.about }).waitFor();
      expect(await page.getByRole('dialog').count()).toBe(1);
      await page.getByRole('dialog', { name: t.about }).getByRole('button', { name: t.close }).click();
      expect(await page.getByRole('dialog').count()).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

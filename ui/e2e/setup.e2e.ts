// The first-run wizard against the real binary: a first start opens it, the
// game folder is checked again once it exists, the inbox folder is chosen in
// the shell's folder dialog (answered here by request interception) and
// stored by the core, and every way out marks setup as done.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { browserForFile, callCore, openPage, OUTPUT_DIR, scriptFolderDialog, startCore, type Core } from './harness';

const SMALL = { width: 800, height: 600 };

const browser = browserForFile();

let core: Core | undefined;
afterEach(async () => {
  await core?.stop();
  core = undefined;
});

const TEXTS = {
  de: {
    locale: 'de-DE',
    wizard: 'Einrichtung',
    helper: 'Browser-Helfer einrichten',
    start: 'Los geht’s',
    next: 'Weiter',
    checkAgain: 'Erneut prüfen',
    missing: /^Noch nicht da\. PUBG legt diesen Ordner selbst an\./,
    found0: 'Gefunden – 0 Maps liegen darin.',
    pick: 'Anderen Ordner wählen …',
    pickTitle: 'Ordner, in den dein Browser Maps speichert',
    refused: 'Das ist der Map-Ordner von PUBG (oder ein Ordner darin). Wähle den Ordner, in den dein Browser speichert, z. B. Downloads.',
    helperOpen: 'Browser-Helfer einrichten …',
    step: (n: number) => `Einrichtung · Schritt ${n} von 3`,
  },
  en: {
    locale: 'en-US',
    wizard: 'Setup',
    helper: 'Set up browser helper',
    start: "Let's go",
    next: 'Next',
    checkAgain: 'Check again',
    missing: /^Not there yet\. PUBG creates this folder itself\./,
    found0: 'Found – 0 maps are in it.',
    pick: 'Choose another folder …',
    pickTitle: 'Folder your browser saves maps to',
    refused: "This is PUBG's map folder (or a folder inside it). Choose the folder your browser saves to, e.g. Downloads.",
    helperOpen: 'Set up browser helper …',
    step: (n: number) => `Setup · Step ${n} of 3`,
  },
} as const;

describe('the setup wizard', () => {
  it.each(['de', 'en'] as const)('leads a first start through its pages (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await startCore(undefined, { markSetupDone: false, inboxVar: false, ugcFolder: false });
    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    const shot = (name: string) => page.screenshot({ path: join(OUTPUT_DIR, `setup-${name}-${lang}.png`) });
    try {
      const asked = await scriptFolderDialog(page, [join(core.root, 'Browser Downloads'), core.ugc]);
      mkdirSync(join(core.root, 'Browser Downloads'));
      const wizard = page.getByRole('dialog', { name: tx.wizard, exact: true });
      await wizard.waitFor();
      await page.evaluate(() => document.fonts.ready);
      await shot('welcome');
      // The wizard holds the focus: Tabs never land in the header behind it.
      for (let i = 0; i < 8; i++) {
        await page.keyboard.press('Tab');
        expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]')), `Tab ${i + 1}`).toBe(true);
      }

      // The game folder is missing until the test creates it.
      await wizard.getByRole('button', { name: tx.start, exact: true }).click();
      await wizard.getByText(tx.missing).waitFor();
      expect(await wizard.locator('.setup-icon').textContent()).toBe('!');
      expect(await wizard.locator('.setup-title').textContent()).toBe(tx.step(1));
      expect(await wizard.locator('.setup-path').textContent()).toBe(core.ugc);
      await shot('ugc-missing');
      mkdirSync(core.ugc);
      await wizard.getByRole('button', { name: tx.checkAgain, exact: true }).click();
      await wizard.getByText(tx.found0).waitFor();
      expect(await wizard.locator('.setup-icon').textContent()).toBe('✓');
      await shot('ugc-found');

      // The inbox folder: the core's default first, then the chosen one, stored by the core.
      await wizard.getByRole('button', { name: tx.next, exact: true }).click();
      const before = (await callCore(core, 'get_inbox_folders')).body as { path: string }[];
      await wizard.locator('.setup-path').getByText(before[0].path, { exact: true }).waitFor();
      await wizard.getByRole('button', { name: tx.pick, exact: true }).click();
      const chosen = join(core.root, 'Browser Downloads');
      await wizard.locator('.setup-path').getByText(chosen, { exact: true }).waitFor();
      expect(asked[0]).toEqual({ options: { directory: true, multiple: false, defaultPath: before[0].path, title: tx.pickTitle } });
      expect((await callCore(core, 'get_inbox_folders')).body).toEqual([
        { kind: 'downloads', path: chosen, exists: true, custom: true },
      ]);
      await shot('downloads');

      // The UGC folder is refused in the interface's language; the shown folder stays.
      await wizard.getByRole('button', { name: tx.pick, exact: true }).click();
      expect(await wizard.getByRole('alert').textContent()).toBe(tx.refused);
      expect(await wizard.locator('.setup-path').textContent()).toBe(chosen);
      await shot('downloads-refused');
      await wizard.getByRole('button', { name: tx.next, exact: true }).click();
      expect(await wizard.getByRole('alert').count()).toBe(0);
      expect(await wizard.locator('.setup-title').textContent()).toBe(tx.step(3));
      await shot('helper');

      // The helper over the wizard: Escape closes it alone, a second Escape leaves the wizard.
      await wizard.getByRole('button', { name: tx.helperOpen, exact: true }).click();
      const helper = page.getByRole('dialog', { name: tx.helper, exact: true });
      await helper.waitFor();
      await shot('browser-helper');
      await page.keyboard.press('Escape');
      await helper.waitFor({ state: 'detached' });
      expect(await wizard.isVisible()).toBe(true);
      await page.keyboard.press('Escape');
      await wizard.waitFor({ state: 'detached' });
      expect((await callCore(core, 'get_setup_done')).body).toBe(true);
      expect(consoleErrors.filter((e) => !e.includes('status of 400'))).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('“Later” on the welcome page ends setup for good: no wizard after a restart', async () => {
    core = await startCore(undefined, { markSetupDone: false });
    let { context, page } = await openPage(browser(), core, 'de-DE', SMALL);
    try {
      const wizard = page.getByRole('dialog', { name: 'Einrichtung', exact: true });
      await wizard.waitFor();
      await wizard.getByRole('button', { name: 'Später', exact: true }).click();
      await wizard.waitFor({ state: 'detached' });
      expect((await callCore(core, 'get_setup_done')).body).toBe(true);
      await context.close();

      await core.restart();
      ({ context, page } = await openPage(browser(), core, 'de-DE', SMALL));
      // The header's status answers alongside the start decisions; a wizard would show within moments.
      await page.locator('.ingame-status').waitFor();
      await page.waitForTimeout(300);
      expect(await page.getByRole('dialog').count()).toBe(0);
    } finally {
      await context.close();
    }
  });
});

// The inbox file dialog against the real binary: a new map filled from the
// info paired by the download's file id, the proposal after typing, pasted
// bookmarklet text, new versions with the old-version choice, a refused name
// and the ways to close.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page, Request } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { browserForFile, callCore, coreWithLibrary, mapBytes, openPage, OUTPUT_DIR, pasteText, unexpectedErrors, type Core } from './harness';

const SMALL = { width: 800, height: 600 };
const POLL_WAIT = 7_000;

const bytes = mapBytes;
const sha = (b: Buffer) => createHash('sha256').update(b).digest('hex');

const infoText = (slug: string, title: string, creator: string, fileId: number, label: string) =>
  JSON.stringify({
    pugcInfo: 1,
    site: 'curseforge',
    url: `https://www.curseforge.com/pubg-battlegrounds/custom-maps/${slug}`,
    title,
    creator,
    categories: ['Zombie'],
    fileIds: [fileId],
    fileNames: ['elsewhere.pugc'],
    summary: 'Run.',
    description: 'Run from them.',
    mainFile: { id: fileId, label, name: 'elsewhere.pugc' },
    savedAt: '2026-01-02T03:04:05.678Z',
  });

/** Where the browser says it downloaded a file from, as it writes it on Linux. */
function setOrigin(path: string, url: string) {
  execFileSync('python3', ['-c', 'import os,sys; os.setxattr(sys.argv[1], "user.xdg.origin.url", sys.argv[2].encode())', path, url]);
}

const TEXTS = {
  de: {
    locale: 'de-DE',
    title: 'Inbox-File verarbeiten',
    matched: 'Zugeordnet über die CurseForge-Datei-ID des Downloads.',
    mapName: 'Map-Name',
    creator: 'Creator',
    category: 'Kategorie',
    version: 'Version',
    link: 'Quell-Link',
    target: 'Dateiname im UGC-Ordner',
    useProposal: /^Vorschlag übernehmen \(/,
    add: 'In Library übernehmen',
    addVersion: 'Als neue Version übernehmen',
    moving: 'Verschiebe ...',
    archiveOld: 'Alte Version archivieren',
    deleteOld: 'Alte Version löschen',
    remember: 'Entscheidung merken',
    remembered: 'Alte Version wird gelöscht (gemerkt) —',
    label: 'Versions-Kennung',
    search: 'Auf CurseForge suchen',
    info: 'Info vom Browser-Helfer',
    pasted: 'Pasted Map - Ana (aus der Zwischenablage)',
    cancel: 'Abbrechen',
    close: 'Schließen',
    refused: 'In der Library gibt es schon einen Eintrag „Alpha.pugc“. Anderen Namen waehlen — oder die Datei als neue Version dieser Map uebernehmen.',
  },
  en: {
    locale: 'en-US',
    title: 'Process Inbox file',
    matched: 'Matched via the CurseForge file ID of the download.',
    mapName: 'Map name',
    creator: 'Creator',
    category: 'Category',
    version: 'Version',
    link: 'Source link',
    target: 'File name in the UGC folder',
    useProposal: /^Use suggestion \(/,
    add: 'Add to library',
    addVersion: 'Add as new version',
    moving: 'Moving ...',
    archiveOld: 'Archive old version',
    deleteOld: 'Delete old version',
    remember: 'Remember choice',
    remembered: 'Old version will be deleted (remembered) —',
    label: 'Version label',
    search: 'Search on CurseForge',
    info: 'Info from the browser helper',
    pasted: 'Pasted Map - Ana (from the clipboard)',
    cancel: 'Cancel',
    close: 'Close',
    refused: 'The library already has an entry “Alpha.pugc”. Choose a different name — or import the file as a new version of this map.',
  },
} as const;
type Lang = keyof typeof TEXTS;

const browser = browserForFile();

let core: Core | undefined;
afterEach(async () => {
  await core?.stop();
  core = undefined;
});


interface Map {
  id: number;
  filename: string;
  displayName: string | null;
  creator: string | null;
  gameMode: string | null;
  version: string | null;
  sourceUrl: string | null;
  fileHash: string | null;
}
const listMaps = async (c: Core) => (await callCore(c, 'list_local_maps')).body as Map[];

async function openDialog(page: Page, lang: Lang, filename: string) {
  const card = page.locator('.inbox-card', { has: page.getByRole('heading', { name: filename, exact: true }) });
  await card.waitFor({ timeout: POLL_WAIT });
  await card.click();
  const dialog = page.getByRole('dialog', { name: TEXTS[lang].title });
  await dialog.waitFor();
  return dialog;
}

/** The take-over requests the page sends. */
function takeOvers(page: Page) {
  const sent: unknown[] = [];
  page.on('request', (r: Request) => {
    if (r.url().endsWith('/ipc/process_inbox_file')) sent.push((r.postDataJSON() as { request: unknown }).request);
  });
  return sent;
}

describe('the inbox file dialog', () => {
  it.each(['de', 'en'] as const)('takes a new map from its info, the proposal and pasted infos (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithLibrary();
    const file = join(core.inbox, 'Sky Tower v1.2.pugc');
    writeFileSync(file, bytes('Sky'));
    setOrigin(file, 'https://mediafilez.forgecdn.net/files/5123/456/Sky%20Tower%20v1.2.pugc');
    writeFileSync(join(core.inbox, 'pugc-info-sky-tower.json'), infoText('sky-tower', 'Sky Tower by Kestrel', 'Kestrel', 5123456, 'v1.3'));
    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    await context.route(/curseforge\.com/, (route) => route.fulfill({ status: 200, body: '' }));
    const shot = (name: string) => page.screenshot({ path: join(OUTPUT_DIR, `inbox-dialog-${name}-${lang}.png`) });
    try {
      await page.getByRole('tab', { name: /^Inbox/ }).click();
      const dialog = await openDialog(page, lang, 'Sky Tower v1.2.pugc');
      const field = (name: string) => dialog.getByLabel(name, { exact: true });
      await dialog.getByText(tx.matched, { exact: true }).waitFor();
      await expect.poll(() => field(tx.mapName).inputValue()).toBe('Sky Tower');
      expect(await field(tx.creator).inputValue()).toBe('Kestrel');
      expect(await field(tx.version).inputValue()).toBe('1.3');
      expect(await field(tx.category).inputValue()).toBe('ZOMBIE');
      expect(await field(tx.link).inputValue()).toBe('https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower');
      await page.evaluate(() => document.fonts.ready);
      await shot('info');

      // Typing a name: the proposal follows after the pause.
      await field(tx.mapName).fill('Cloud Castle');
      await expect.poll(() => field(tx.target).inputValue()).toContain('Cloud Castle');
      // A target name typed by hand stays; the suggestion brings the proposal back.
      await field(tx.target).fill('My Own.pugc');
      await field(tx.mapName).fill('Cloud Palace');
      const useProposal = dialog.getByRole('button', { name: tx.useProposal });
      await expect.poll(() => useProposal.textContent()).toContain('Cloud Palace');
      expect(await field(tx.target).inputValue()).toBe('My Own.pugc');
      await useProposal.click();
      expect(await field(tx.target).inputValue()).toContain('Cloud Palace');
      expect(await useProposal.count()).toBe(0);

      // A paste without bookmarklet text stays with the field; one with it fills the fields.
      await field(tx.creator).focus();
      expect(await pasteText(page, 'just words')).toBe(false);
      expect(await dialog.getByRole('alert').count()).toBe(0);
      expect(await pasteText(page, infoText('pasted', 'Pasted Map - Ana', 'Ana', 42, 'v9'))).toBe(true);
      await expect.poll(() => field(tx.mapName).inputValue()).toBe('Pasted Map');
      expect(await field(tx.creator).inputValue()).toBe('Ana');
      expect(await field(tx.info).locator('option:checked').textContent()).toBe(tx.pasted);
      await shot('pasted');

      // Back to the file's own info, then the search for a map without a link.
      await field(tx.info).selectOption('' + join(core.inbox, 'pugc-info-sky-tower.json'));
      await expect.poll(() => field(tx.mapName).inputValue()).toBe('Sky Tower');
      await field(tx.link).fill('');
      const popup = context.waitForEvent('page');
      await dialog.getByRole('button', { name: tx.search, exact: true }).click();
      expect((await popup).url()).toBe('https://www.curseforge.com/pubg-battlegrounds/search?search=Sky%20Tower');
      await field(tx.link).fill('https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower');

      await dialog.getByRole('button', { name: tx.add, exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.locator('.inbox-card').first().waitFor({ state: 'detached', timeout: POLL_WAIT });
      const sky = (await listMaps(core)).find((m) => m.displayName === 'Sky Tower');
      expect(sky).toMatchObject({
        creator: 'Kestrel',
        gameMode: 'ZOMBIE',
        version: '1.3',
        sourceUrl: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower',
        fileHash: sha(bytes('Sky')),
      });
      expect(existsSync(join(core.inbox, 'pugc-info-sky-tower.json'))).toBe(false);
      expect(existsSync(join(core.ugc, sky!.filename))).toBe(true);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each(['de', 'en'] as const)('takes new versions, remembers the choice and puts a deleted version back (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithLibrary();
    const bravo = (await listMaps(core)).find((m) => m.filename === 'Bravo.pugc')!;
    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    const sent = takeOvers(page);
    const shot = (name: string) => page.screenshot({ path: join(OUTPUT_DIR, `inbox-dialog-${name}-${lang}.png`) });
    const archived = () => (existsSync(join(core!.ugc, '_Archive')) ? readdirSync(join(core!.ugc, '_Archive')) : []);
    try {
      await page.getByRole('tab', { name: /^Inbox/ }).click();
      writeFileSync(join(core.inbox, 'Bravo v2.pugc'), bytes('Bravo 2'));
      let dialog = await openDialog(page, lang, 'Bravo v2.pugc');
      const field = (name: string) => dialog.getByLabel(name, { exact: true });
      expect(await dialog.getByRole('radio', { name: tx.archiveOld }).isChecked()).toBe(true);
      expect(await dialog.getByRole('combobox', { name: 'Map', exact: true }).inputValue()).toBe(String(bravo.id));
      await page.evaluate(() => document.fonts.ready);
      await shot('version');
      await dialog.getByRole('button', { name: tx.addVersion, exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      expect(archived()).toHaveLength(1);
      expect((await listMaps(core)).find((m) => m.id === bravo.id)!.fileHash).toBe(sha(bytes('Bravo 2')));

      // "Delete" and "Remember choice".
      writeFileSync(join(core.inbox, 'Bravo v3.pugc'), bytes('Bravo 3'));
      dialog = await openDialog(page, lang, 'Bravo v3.pugc');
      await dialog.getByRole('radio', { name: tx.deleteOld }).check();
      await dialog.getByRole('checkbox', { name: tx.remember }).check();
      await dialog.getByRole('button', { name: tx.addVersion, exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      expect(archived()).toHaveLength(1);
      expect(await page.evaluate(() => localStorage.getItem('pugc.oldVersionAction'))).toBe('delete');

      // The v2 file is gone now: the same bytes again open as a version with its label.
      writeFileSync(join(core.inbox, 'Bravo again.pugc'), bytes('Bravo 2'));
      dialog = await openDialog(page, lang, 'Bravo again.pugc');
      expect(await field(tx.label).inputValue()).toBe('2');
      await dialog.getByText(tx.remembered).waitFor();
      await shot('deleted-older');
      await dialog.getByRole('button', { name: tx.addVersion, exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      expect(sent).toHaveLength(3);
      expect(sent[2]).toMatchObject({ versionOf: bravo.id, versionLabel: null, oldVersion: 'delete', tags: [], displayName: null });
      expect((await listMaps(core)).find((m) => m.id === bravo.id)!.fileHash).toBe(sha(bytes('Bravo 2')));
      // Confirmed with the remembered choice, without "change": the choice is forgotten.
      expect(await page.evaluate(() => localStorage.getItem('pugc.oldVersionAction'))).toBeNull();
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each(['de', 'en'] as const)('keeps every field on a refusal and closes only when idle (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithLibrary();
    writeFileSync(join(core.inbox, 'Charlie.pugc'), bytes('Charlie'));
    const { context, page, consoleErrors } = await openPage(browser(), core, tx.locale, SMALL);
    try {
      await page.getByRole('tab', { name: /^Inbox/ }).click();
      let dialog = await openDialog(page, lang, 'Charlie.pugc');
      const field = (name: string) => dialog.getByLabel(name, { exact: true });
      await expect.poll(() => field(tx.target).inputValue()).not.toBe('');
      await field(tx.creator).fill('Dora');
      await field(tx.target).fill('Alpha.pugc');
      await dialog.getByRole('button', { name: tx.add, exact: true }).click();
      await dialog.getByRole('alert').getByText(tx.refused, { exact: true }).waitFor();
      expect(await field(tx.creator).inputValue()).toBe('Dora');
      expect(await field(tx.target).inputValue()).toBe('Alpha.pugc');
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(OUTPUT_DIR, `inbox-dialog-refused-${lang}.png`) });

      // Escape, ✕, Cancel and the backdrop close the dialog.
      const closers: ((d: typeof dialog) => Promise<void>)[] = [
        () => page.keyboard.press('Escape'),
        (d) => d.getByRole('button', { name: tx.close, exact: true }).click(),
        (d) => d.getByRole('button', { name: tx.cancel, exact: true }).click(),
        () => page.mouse.click(5, 5),
      ];
      for (const closeWith of closers) {
        await closeWith(dialog);
        await dialog.waitFor({ state: 'detached' });
        dialog = await openDialog(page, lang, 'Charlie.pugc');
      }

      // Not while it works: the take-over is held back until the test lets it go.
      let release!: () => void;
      const held = new Promise<void>((r) => (release = r));
      await page.route(/\/ipc\/process_inbox_file$/, async (route) => {
        await held;
        await route.continue();
      });
      await expect.poll(() => field(tx.target).inputValue()).not.toBe('');
      const target = await field(tx.target).inputValue();
      await dialog.getByRole('button', { name: tx.add, exact: true }).click();
      await dialog.getByRole('button', { name: tx.moving, exact: true }).waitFor();
      await page.keyboard.press('Escape');
      await dialog.getByRole('button', { name: tx.cancel, exact: true }).click();
      await page.mouse.click(5, 5);
      expect(await dialog.isVisible()).toBe(true);
      release();
      await dialog.waitFor({ state: 'detached' });
      expect(existsSync(join(core.ugc, target))).toBe(true);
      expect(unexpectedErrors(consoleErrors, ['process_inbox_file'])).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

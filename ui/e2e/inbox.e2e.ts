// The inbox tab against the real binary on temporary folders: files written
// into the inbox appear within one poll with what the library knows of them,
// files dropped on the window are copied in, the folder bar changes the
// folder through the shell's picker (answered here by request interception),
// and an info file without a map is deleted.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import {
  browserForFile,
  callCore,
  coreWithLibrary,
  drag,
  mapBytes,
  openPage,
  OUTPUT_DIR,
  scriptFolderDialog,
  startCore,
  unexpectedErrors,
  type Core,
} from './harness';

const SMALL = { width: 800, height: 600 };
// One poll and the time the listing takes.
const POLL_WAIT = 7_000;

const bytes = mapBytes;
const sha = (b: Buffer) => createHash('sha256').update(b).digest('hex');

const info = (slug: string, title: string, fileName: string) =>
  JSON.stringify({
    pugcInfo: 1,
    site: 'curseforge',
    url: `https://www.curseforge.com/pubg-battlegrounds/custom-maps/${slug}`,
    title,
    creator: 'Kestrel',
    categories: ['Zombie'],
    fileIds: [5123456],
    fileNames: [fileName],
    summary: 'Run.',
    description: 'Run from them.',
    mainFile: { id: 5123456, label: 'v1.2', name: fileName },
    savedAt: '2026-01-02T03:04:05.678Z',
  });

const TEXTS = {
  de: {
    locale: 'de-DE',
    empty: 'Inbox ist leer',
    known: 'In Library',
    old: 'Alte Version',
    newer: 'Neue Version?',
    copy: 'Duplikat',
    incoming: 'Eingehend',
    alreadyIn: 'Schon in Library',
    olderOf: /^Ältere Version von Alpha.* \(v0\.9\)$/,
    newerOf: /^Neue Version von Bravo.*\?$/,
    copyOf: 'Duplikat von Fresh.pugc',
    hasInfo: 'Info vom Browser-Helfer',
    orphans: 'Infos ohne Map',
    deleteInfo: 'Info löschen: Sky Tower',
    drop: 'Loslassen zum Übernehmen',
    dragHint: '3 Dateien: 2 Maps (.pugc), 1 andere wird ignoriert',
    copied: '2 Dateien in die Inbox kopiert · notes.txt: keine Map-Datei',
    already: 'Nichts kopiert · Fresh.pugc: liegt schon in der Inbox',
    copiedTwo: '2 Dateien in die Inbox kopiert',
    saveHere: 'Speichere Maps im Browser hierhin:',
    missing: 'gibt es nicht – bitte anderen Ordner wählen',
    open: 'Ordner öffnen',
    change: 'Ordner ändern …',
    useDownloads: 'Downloads-Ordner verwenden',
    pickTitle: 'Ordner, in den dein Browser Maps speichert',
    refused: 'Das ist der Map-Ordner von PUBG (oder ein Ordner darin). Wähle den Ordner, in den dein Browser speichert, z. B. Downloads.',
  },
  en: {
    locale: 'en-US',
    empty: 'Inbox is empty',
    known: 'In library',
    old: 'Old version',
    newer: 'New version?',
    copy: 'Duplicate',
    incoming: 'Incoming',
    alreadyIn: 'Already in library',
    olderOf: /^Older version of Alpha.* \(v0\.9\)$/,
    newerOf: /^New version of Bravo.*\?$/,
    copyOf: 'Duplicate of Fresh.pugc',
    hasInfo: 'Info from the browser helper',
    orphans: 'Page info without a map',
    deleteInfo: 'Delete info: Sky Tower',
    drop: 'Drop to add',
    dragHint: '3 files: 2 maps (.pugc), 1 other is ignored',
    copied: '2 files copied to the Inbox · notes.txt: not a map file',
    already: 'Nothing copied · Fresh.pugc: already in the Inbox',
    copiedTwo: '2 files copied to the Inbox',
    saveHere: 'Save maps in your browser to:',
    missing: "doesn't exist – please choose another folder",
    open: 'Open folder',
    change: 'Change folder …',
    useDownloads: 'Use Downloads folder',
    pickTitle: 'Folder your browser saves maps to',
    refused: "This is PUBG's map folder (or a folder inside it). Choose the folder your browser saves to, e.g. Downloads.",
  },
} as const;
type Lang = keyof typeof TEXTS;

const browser = browserForFile();

let core: Core | undefined;
afterEach(async () => {
  await core?.stop();
  core = undefined;
});


async function openInbox(c: Core, lang: Lang, viewport = SMALL) {
  const opened = await openPage(browser(), c, TEXTS[lang].locale, viewport);
  await opened.page.getByRole('tab', { name: /^Inbox/ }).click();
  await opened.page.evaluate(() => document.fonts.ready);
  return opened;
}

const card = (page: Page, filename: string) =>
  page.locator('.inbox-card', { has: page.getByRole('heading', { name: filename, exact: true }) });
const inboxCount = (page: Page) => page.getByRole('tab', { name: /^Inbox/ }).locator('.tab-count');

describe('the inbox tab', () => {
  it.each(['de', 'en'] as const)('lists, copies drops and deletes an orphan info (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await coreWithLibrary();
    const inbox = core.inbox;
    const { context, page, consoleErrors } = await openInbox(core, lang);
    const shot = (name: string) => page.screenshot({ path: join(OUTPUT_DIR, `inbox-${name}-${lang}.png`) });
    try {
      await page.getByRole('heading', { name: tx.empty }).waitFor();
      await inboxCount(page).getByText('0', { exact: true }).waitFor();
      await shot('empty');

      // An older version of Alpha on record, as a take-over leaves it.
      const maps = (await callCore(core, 'list_local_maps')).body as { id: number; filename: string }[];
      const alpha = maps.find((m) => m.filename === 'Alpha.pugc')!.id;
      const old = bytes('Alpha 0.9');
      execFileSync('sqlite3', [
        join(core.dataDir, 'catalog.db'),
        `INSERT INTO map_versions (map_id, file_hash, file_size, version_label, label_source, is_current) VALUES (${alpha}, '${sha(old)}', ${old.length}, 'v0.9', 'manual', 0);`,
      ]);
      writeFileSync(join(inbox, 'Alpha copy.pugc'), bytes('Alpha.pugc'));
      writeFileSync(join(inbox, 'Bravo v2.pugc'), bytes('Bravo 2'));
      writeFileSync(join(inbox, 'Old Alpha.pugc'), old);
      writeFileSync(join(inbox, 'Fresh.pugc'), Buffer.alloc(1536, 'F'));
      writeFileSync(join(inbox, 'Fresh (2).pugc'), Buffer.alloc(1536, 'F'));
      writeFileSync(join(inbox, 'Zombie Run v1.2.pugc'), bytes('Zombie'));
      writeFileSync(join(inbox, 'pugc-info-zombie-run.json'), info('zombie-run', 'Zombie Run', 'Zombie Run v1.2.pugc'));
      writeFileSync(join(inbox, 'pugc-info-sky-tower.json'), info('sky-tower', 'Sky Tower', 'Sky_Tower_v2.pugc'));

      // Within one poll, each with its status and lines.
      await card(page, 'Zombie Run v1.2.pugc').waitFor({ timeout: POLL_WAIT });
      const expectCard = async (name: string, badge: string, lines: (string | RegExp)[]) => {
        const c = card(page, name);
        expect(await c.locator('.badge').textContent()).toBe(badge);
        const got = await c.locator('.inbox-card-line').allTextContents();
        expect(got.length, `${name}: ${got.join(' | ')}`).toBe(lines.length);
        lines.forEach((l, i) => (typeof l === 'string' ? expect(got[i]).toBe(l) : expect(got[i]).toMatch(l)));
      };
      await expectCard('Alpha copy.pugc', tx.known, [tx.alreadyIn]);
      await expectCard('Old Alpha.pugc', tx.old, [tx.olderOf]);
      await expectCard('Bravo v2.pugc', tx.newer, [tx.newerOf]);
      await expectCard('Fresh.pugc', tx.incoming, []);
      await expectCard('Fresh (2).pugc', tx.copy, [tx.copyOf]);
      await expectCard('Zombie Run v1.2.pugc', tx.incoming, [tx.hasInfo]);
      expect(await card(page, 'Fresh.pugc').locator('.inbox-card-meta').textContent()).toBe(lang === 'de' ? '1,5 KB' : '1.5 KB');
      expect(await inboxCount(page).textContent()).toBe('6');
      await shot('cards');

      const orphans = page.getByRole('region', { name: tx.orphans });
      expect(await orphans.getByRole('listitem').allTextContents()).toEqual([
        `Sky Towerpugc-info-sky-tower.json${lang === 'de' ? 'Löschen' : 'Delete'}`,
      ]);
      await orphans.scrollIntoViewIfNeeded();
      await shot('orphans');

      // A drop: two maps and a text file; the overlay counts them first.
      const src = join(core.root, 'elsewhere');
      mkdirSync(src);
      for (const n of ['a.pugc', 'b.pugc', 'c.pugc', 'd.pugc']) writeFileSync(join(src, n), bytes(`drop ${n}`));
      writeFileSync(join(src, 'notes.txt'), 'no map');
      writeFileSync(join(src, 'shared.vantrel'), 'a collection');
      await page.evaluate(() => document.querySelector('.app-main')!.scrollTo(0, 0));
      const three = ['a.pugc', 'b.pugc', 'notes.txt'].map((n) => join(src, n));
      await drag(page, 'enter', three);
      await page.getByText(tx.drop, { exact: true }).waitFor();
      expect(await page.locator('.inbox-drop-hint').textContent()).toBe(tx.dragHint);
      await shot('drop');
      await drag(page, 'drop', three);
      await page.getByRole('status').getByText(tx.copied, { exact: true }).waitFor();
      expect(await page.getByText(tx.drop, { exact: true }).count()).toBe(0);
      await card(page, 'b.pugc').waitFor();
      await inboxCount(page).getByText('8', { exact: true }).waitFor();
      await shot('notice');

      // A file that lies in the inbox already.
      await drag(page, 'drop', [join(inbox, 'Fresh.pugc')]);
      await page.getByRole('status').getByText(tx.already, { exact: true }).waitFor();

      // A collection file among two maps: only the maps are copied.
      await drag(page, 'drop', ['c.pugc', 'shared.vantrel', 'd.pugc'].map((n) => join(src, n)));
      await page.getByRole('status').getByText(tx.copiedTwo, { exact: true }).waitFor();
      await inboxCount(page).getByText('10', { exact: true }).waitFor();
      expect(readdirSync(inbox).filter((n) => n.endsWith('.vantrel') || n === 'notes.txt')).toEqual([]);

      // The orphan info is deleted.
      await orphans.getByRole('button', { name: tx.deleteInfo }).click();
      await orphans.waitFor({ state: 'detached' });
      expect(existsSync(join(inbox, 'pugc-info-sky-tower.json'))).toBe(false);
      expect(existsSync(join(inbox, 'pugc-info-zombie-run.json'))).toBe(true);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each(['de', 'en'] as const)('the folder bar shows, changes and resets the folder (%s)', async (lang) => {
    const tx = TEXTS[lang];
    core = await startCore(undefined, { inboxVar: false });
    const downloads = join(core.root, 'home', 'Downloads');
    const chosen = join(core.root, 'Browser Downloads');
    mkdirSync(chosen);
    const { context, page, consoleErrors } = await openInbox(core, lang);
    const asked = await scriptFolderDialog(page, [chosen, core.ugc]);
    const bar = page.locator('.inbox-folder');
    const openButton = bar.getByRole('button', { name: tx.open, exact: true });
    try {
      await bar.getByText(downloads, { exact: true }).waitFor();
      await bar.getByText(tx.missing, { exact: true }).waitFor();
      expect(await bar.getByText(tx.saveHere).count()).toBe(1);
      expect(await openButton.isDisabled()).toBe(true);
      expect(await bar.getByRole('button', { name: tx.useDownloads }).count()).toBe(0);
      await page.screenshot({ path: join(OUTPUT_DIR, `inbox-folder-missing-${lang}.png`) });

      await bar.getByRole('button', { name: tx.change, exact: true }).click();
      await bar.getByText(chosen, { exact: true }).waitFor();
      expect(asked[0]).toEqual({ options: { directory: true, multiple: false, defaultPath: downloads, title: tx.pickTitle } });
      expect(await openButton.isDisabled()).toBe(false);
      expect(await bar.getByText(tx.missing).count()).toBe(0);
      expect((await callCore(core, 'get_inbox_folders')).body).toEqual([{ kind: 'downloads', path: chosen, exists: true, custom: true }]);

      // The game's folder is refused with the core's text; the folder stays.
      await bar.getByRole('button', { name: tx.change, exact: true }).click();
      const banner = page.getByRole('alert');
      expect(await banner.textContent()).toBe(tx.refused);
      expect(await bar.locator('.inbox-folder-path').textContent()).toBe(chosen);
      await page.screenshot({ path: join(OUTPUT_DIR, `inbox-folder-refused-${lang}.png`) });

      await bar.getByRole('button', { name: tx.useDownloads, exact: true }).click();
      await bar.getByText(downloads, { exact: true }).waitFor();
      expect(await bar.getByRole('button', { name: tx.useDownloads }).count()).toBe(0);
      expect(await openButton.isDisabled()).toBe(true);
      expect(unexpectedErrors(consoleErrors, ['set_inbox_folder'])).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('renders a poll of 200 files within a frame (measured, written to the output folder)', async () => {
    core = await startCore(({ root }) => {
      mkdirSync(join(root, 'inbox'));
      for (let i = 0; i < 200; i++) writeFileSync(join(root, 'inbox', `Map ${String(i).padStart(3, '0')}.pugc`), bytes(`m${i}`));
    });
    const { context, page } = await openInbox(core, 'de', { width: 1280, height: 800 });
    try {
      // Long tasks and the times the card grid changes, from before the next poll.
      await page.locator('.inbox-card').nth(199).waitFor({ timeout: POLL_WAIT });
      await page.evaluate(() => {
        const w = window as unknown as { longTasks: number[]; mutations: number[] };
        w.longTasks = [];
        w.mutations = [];
        new PerformanceObserver((l) => l.getEntries().forEach((e) => w.longTasks.push(e.duration))).observe({ type: 'longtask' });
        new MutationObserver(() => w.mutations.push(performance.now())).observe(document.querySelector('.inbox-cards')!, {
          childList: true,
          subtree: true,
          characterData: true,
        });
        performance.clearResourceTimings();
      });
      // One file more: the next poll's answer changes the list.
      writeFileSync(join(core.inbox, 'Map 200.pugc'), bytes('m200'));
      await page.locator('.inbox-card').nth(200).waitFor({ timeout: POLL_WAIT });
      // And one unchanged poll after it.
      await page.waitForTimeout(5_500);
      const m = await page.evaluate(() => {
        const w = window as unknown as { longTasks: number[]; mutations: number[] };
        const answers = performance
          .getEntriesByType('resource')
          .filter((e) => e.name.endsWith('/ipc/list_inbox_files'))
          .map((e) => (e as PerformanceResourceTiming).responseEnd);
        // The answer that brought the change: the last one before the first mutation.
        const first = w.mutations[0];
        const answer = Math.max(...answers.filter((a) => a <= first));
        return { answerToRenderMs: Math.round((first - answer) * 10) / 10, polls: answers.length, longTasksMs: w.longTasks.map(Math.round) };
      });
      const report = { files: 201, ...m, goal: { answerToRenderMs: 16, longTaskMs: 50 } };
      writeFileSync(join(OUTPUT_DIR, 'inbox-render.json'), JSON.stringify(report, null, 2) + '\n');
      console.log('inbox render:', JSON.stringify(report));
      expect(m.polls).toBeGreaterThanOrEqual(2);
    } finally {
      await context.close();
    }
  });
});

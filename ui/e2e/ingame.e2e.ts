// The in-game selection against the real binary: a playlist chosen in the
// header's drop-down and confirmed moves the files in the UGC folder.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callInPage, launchBrowser, openPage, OUTPUT_DIR, startCore, unexpectedErrors, type Core } from './harness';

const MAPS = ['Alpha.pugc', 'Bravo.pugc', 'Charlie.pugc', 'Delta.pugc'];
const bytes = (name: string) => Buffer.from(`fake map ${name}\n`.repeat(64));
const sha = (b: Buffer) => createHash('sha256').update(b).digest('hex');

/** The .pugc files of a folder by their content's hash. */
function filesByHash(folder: string): Map<string, string> {
  const out = new Map<string, string>();
  let names: string[] = [];
  try {
    names = readdirSync(folder);
  } catch {
    return out;
  }
  for (const n of names) if (n.endsWith('.pugc')) out.set(sha(readFileSync(join(folder, n))), n);
  return out;
}

let browser: Browser;
let core: Core;
let ugc: string;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await startCore(({ root }) => {
    ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (const m of MAPS) writeFileSync(join(ugc, m), bytes(m));
  });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

describe('in-game selection in the header', () => {
  it('choose a playlist, confirm, and the files move; a folder out of line is aligned; then all maps again', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, 'de-DE');
    try {
      // The library as the scan finds it, and a playlist of two of its maps.
      expect((await callInPage(page, core, 'rescan_library')).status).toBe(200);
      const maps = (await callInPage(page, core, 'list_local_maps')).body as { id: number; filename: string }[];
      const id = (name: string) => maps.find((m) => m.filename === name)!.id;
      const created = await callInPage(page, core, 'create_playlist', { name: 'Abend' });
      expect(created.status).toBe(200);
      const members = [id('Charlie.pugc'), id('Alpha.pugc')];
      expect((await callInPage(page, core, 'add_to_playlist', { playlistId: created.body, mapIds: members })).status).toBe(200);

      const status = page.locator('.ingame-status');
      await status.getByText('In PUBG: Alle Maps · 4 Maps').waitFor();

      await page.getByRole('button', { name: 'In PUBG aktivieren', expanded: false }).click();
      const panel = page.getByRole('group', { name: 'In PUBG aktivieren' });
      await panel.getByRole('group', { name: 'Alle Maps' }).getByText('IN PUBG', { exact: true }).waitFor();
      await panel.getByRole('group', { name: 'Abend' }).getByRole('button', { name: 'In PUBG aktivieren' }).click();

      const dialog = page.getByRole('dialog', { name: 'Playlist „Abend“ aktivieren?' });
      await dialog.getByText('Danach sieht PUBG nur diese 2 Maps, in dieser Reihenfolge:').waitFor();
      const order = dialog.getByRole('region', { name: 'Reihenfolge in PUBG' }).getByRole('listitem');
      expect(await order.allTextContents()).toEqual(['01 Charlie.pugc', '02 Alpha.pugc']);
      await dialog.getByText('Die anderen 2 Maps legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.').waitFor();
      await page.screenshot({ path: join(OUTPUT_DIR, 'ingame-confirm-de.png') });
      // Nothing moves before the user confirms.
      expect(filesByHash(ugc).size).toBe(4);

      await dialog.getByRole('button', { name: '„Abend“ aktivieren' }).click();
      await dialog.waitFor({ state: 'detached' });
      await status.getByText('In PUBG: Abend · 2 Maps').waitFor();

      const inGame = filesByHash(ugc);
      const standby = filesByHash(join(ugc, '_Standby'));
      expect([...inGame.values()].sort()).toEqual(['01 Charlie.pugc', '02 Alpha.pugc']);
      expect(inGame.get(sha(bytes('Charlie.pugc')))).toBe('01 Charlie.pugc');
      expect([...standby.values()].sort()).toEqual(['Bravo.pugc', 'Delta.pugc']);
      expect(new Set([...inGame.keys(), ...standby.keys()])).toEqual(new Set(MAPS.map((m) => sha(bytes(m)))));

      // A map put back by hand is out of line once a rescan has recorded where
      // it lies (until then the catalog only misses it in _Standby); the
      // notice then counts it and aligns the folder again.
      renameSync(join(ugc, '_Standby', 'Bravo.pugc'), join(ugc, 'Bravo.pugc'));
      expect((await callInPage(page, core, 'rescan_library')).status).toBe(200);
      await page.getByRole('button', { name: 'In PUBG aktivieren', expanded: false }).click();
      await panel.getByRole('group', { name: 'Abend' }).getByText('IN PUBG', { exact: true }).waitFor();
      await panel
        .getByText('Aktiv in PUBG: „Abend“. 1 Map passt noch nicht dazu – vielleicht hält PUBG sie gerade fest.')
        .waitFor();
      expect(await panel.getByRole('group', { name: 'Abend' }).getByRole('button').textContent()).toBe(
        '▶ In PUBG aktivieren (ist schon aktiv)',
      );
      await page.screenshot({ path: join(OUTPUT_DIR, 'ingame-panel-de.png') });
      await panel.getByRole('button', { name: 'Angleichen …' }).click();
      const alignDialog = page.getByRole('dialog', { name: '„Abend“ angleichen?' });
      await alignDialog.getByText('Die anderen 2 Maps legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.').waitFor();
      await alignDialog.getByRole('button', { name: 'Angleichen', exact: true }).click();
      await alignDialog.waitFor({ state: 'detached' });
      expect([...filesByHash(join(ugc, '_Standby')).values()].sort()).toEqual(['Bravo.pugc', 'Delta.pugc']);

      // Back to all maps: the two parked maps return, the numbers go.
      await page.getByRole('button', { name: 'In PUBG aktivieren', expanded: false }).click();
      await panel.getByRole('group', { name: 'Abend' }).getByText('IN PUBG', { exact: true }).waitFor();
      await panel.getByRole('group', { name: 'Alle Maps' }).getByRole('button').click();
      const allDialog = page.getByRole('dialog', { name: 'Alle Maps aktivieren?' });
      await allDialog.getByText('Danach sieht PUBG wieder alle 4 Maps. 2 Maps kommen aus dem Ordner _Standby zurück.').waitFor();
      await allDialog.getByRole('button', { name: 'Alle Maps aktivieren' }).click();
      await allDialog.waitFor({ state: 'detached' });
      await status.getByText('In PUBG: Alle Maps · 4 Maps').waitFor();
      expect([...filesByHash(ugc).values()].sort()).toEqual(MAPS);
      expect(filesByHash(join(ugc, '_Standby')).size).toBe(0);

      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

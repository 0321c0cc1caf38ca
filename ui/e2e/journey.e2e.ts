// One new user's way through the whole program against the real binary, on
// empty temporary folders, in German: the setup wizard; three downloads
// dropped into the inbox with the address the browser noted for each, one
// with the browser helper's info file; each taken into the library; pictures
// on their cards; a playlist made and chosen for the game. The steps share
// one program and one window, each checking what the user sees on screen and
// where the files lie; a screenshot of each step goes to the output folder.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  callCore,
  drag,
  launchBrowser,
  openPage,
  OUTPUT_DIR,
  scriptFolderDialog,
  startCore,
  unexpectedErrors,
  waitFor,
  type Core,
  type OpenedPage,
} from './harness';

const WINDOW = { width: 1280, height: 800 };
// One inbox poll and the listing after it.
const POLL_WAIT = 7_000;

const sha = (b: Buffer) => createHash('sha256').update(b).digest('hex');

/** The three downloads: the file's bytes, where the browser says it came from, and (one) the helper's info. */
const DOWNLOADS = [
  {
    file: 'Sky Tower v1.2.pugc',
    origin: 'https://mediafilez.forgecdn.net/files/5123/456/Sky%20Tower%20v1.2.pugc',
    host: 'curseforge',
  },
  {
    file: 'desert_run.pugc',
    origin: 'https://mediafilez.forgecdn.net/files/6000/111/desert_run.pugc',
    host: 'curseforge',
  },
  {
    file: 'Harbor_Siege_v3.pugc',
    origin: 'https://cdn.discordapp.com/attachments/1200/3400/Harbor_Siege_v3.pugc',
    host: 'discord',
  },
].map((d) => ({ ...d, bytes: Buffer.from(`journey map ${d.file}\n`.repeat(80)) }));

const SKY_INFO = JSON.stringify({
  pugcInfo: 1,
  site: 'curseforge',
  url: 'https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower',
  title: 'Sky Tower',
  creator: 'Kestrel',
  categories: ['Zombie'],
  fileIds: [5123456],
  fileNames: ['Sky Tower v1.2.pugc'],
  summary: 'Climb the tower before the zone closes.',
  description: 'Climb the tower before the zone closes.',
  mainFile: { id: 5123456, label: 'v1.2', name: 'Sky Tower v1.2.pugc' },
  savedAt: '2026-01-02T03:04:05.678Z',
});

/** Where the browser says it downloaded a file from, as it writes it on Linux. */
function setOrigin(path: string, url: string) {
  execFileSync('python3', ['-c', 'import os,sys; os.setxattr(sys.argv[1], "user.xdg.origin.url", sys.argv[2].encode())', path, url]);
}

interface LocalMap {
  id: number;
  filename: string;
  displayName: string | null;
  creator: string | null;
  gameMode: string | null;
  version: string | null;
  sourceUrl: string | null;
  fileHash: string | null;
  downloadHost: string | null;
  status: string;
  thumbnailPath: string | null;
  standby?: boolean;
}

/** The .pugc files under the game's folder and its status folders, each with its content's hash. */
function gameFiles(ugc: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const sub of ['', '_Standby', '_Archive', '_Trash']) {
    const dir = join(ugc, sub);
    if (!existsSync(dir)) continue;
    for (const f of readdirSync(dir)) if (f.endsWith('.pugc')) out[sub ? `${sub}/${f}` : f] = sha(readFileSync(join(dir, f)));
  }
  return out;
}

let browser: Browser;
let core: Core;
let opened: OpenedPage;
let page: Page;
/** The folder the user's browser saves to, chosen in the setup. */
let downloads: string;
/** Where the user keeps the downloads and pictures before dropping them. */
let elsewhere: string;
let step = 0;

async function shot(name: string) {
  await page.evaluate(() => document.fonts.ready);
  step++;
  await page.screenshot({ path: join(OUTPUT_DIR, `journey-${String(step).padStart(2, '0')}-${name}-de.png`) });
}

const maps = async () => (await callCore(core, 'list_local_maps')).body as LocalMap[];
const mapOf = async (hash: string) => (await maps()).find((m) => m.fileHash === hash)!;
const card = (title: string) => page.locator(`.map-card[aria-label="${title}"]`);
const libraryTab = () => page.getByRole('tab', { name: /^Library/ });
const inboxTab = () => page.getByRole('tab', { name: /^Inbox/ });

/** A small picture drawn in the page: a colour field with the map's name on it, as PNG bytes. */
async function picture(label: string, hue: number): Promise<Buffer> {
  const data = await page.evaluate(
    ([text, h]) => {
      const c = document.createElement('canvas');
      c.width = 640;
      c.height = 360;
      const g = c.getContext('2d')!;
      const grad = g.createLinearGradient(0, 0, 640, 360);
      grad.addColorStop(0, `hsl(${h}, 70%, 45%)`);
      grad.addColorStop(1, `hsl(${(h as number) + 40}, 70%, 25%)`);
      g.fillStyle = grad;
      g.fillRect(0, 0, 640, 360);
      g.fillStyle = 'white';
      g.font = 'bold 48px sans-serif';
      g.fillText(text as string, 40, 200);
      return c.toDataURL('image/png').split(',')[1];
    },
    [label, hue] as const,
  );
  return Buffer.from(data, 'base64');
}

/** Waits until every picture inside `where` has loaded and has a size. */
async function picturesLoaded(where: Locator, count: number) {
  await expect
    .poll(() => where.locator('img').evaluateAll((imgs) => imgs.filter((i) => (i as HTMLImageElement).complete && (i as HTMLImageElement).naturalWidth > 0).length))
    .toBe(count);
}

beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  browser = await launchBrowser();
  // A first start: nothing set up, no inbox folder named from outside, an empty game folder.
  core = await startCore(undefined, { markSetupDone: false, inboxVar: false });
  downloads = join(core.root, 'home', 'Browser-Downloads');
  elsewhere = join(core.root, 'home', 'Heruntergeladen');
  mkdirSync(downloads, { recursive: true });
  mkdirSync(elsewhere, { recursive: true });
  opened = await openPage(browser, core, 'de-DE', WINDOW);
  page = opened.page;
});
afterAll(async () => {
  await opened?.context.close();
  await browser?.close();
  await core?.stop();
});

describe.sequential('a new user’s way through the program', () => {
  it('the setup wizard: game folder found empty, the browser’s folder chosen, the helper left for later', async () => {
    const asked = await scriptFolderDialog(page, [downloads]);
    const wizard = page.getByRole('dialog', { name: 'Einrichtung', exact: true });
    await wizard.getByText('Willkommen bei Vantrel').waitFor();
    await shot('setup-welcome');
    await wizard.getByRole('button', { name: 'Los geht’s', exact: true }).click();
    await wizard.getByText('Gefunden – 0 Maps liegen darin.').waitFor();
    expect(await wizard.locator('.setup-path').textContent()).toBe(core.ugc);
    await shot('setup-game-folder');

    await wizard.getByRole('button', { name: 'Weiter', exact: true }).click();
    await wizard.getByRole('button', { name: 'Anderen Ordner wählen …', exact: true }).click();
    await wizard.locator('.setup-path').getByText(downloads, { exact: true }).waitFor();
    expect(asked).toHaveLength(1);
    await shot('setup-downloads');

    await wizard.getByRole('button', { name: 'Weiter', exact: true }).click();
    expect(await wizard.locator('.setup-title').textContent()).toBe('Einrichtung · Schritt 3 von 3');
    await shot('setup-helper');
    await wizard.getByRole('button', { name: 'Fertig', exact: true }).click();
    await wizard.waitFor({ state: 'detached' });
    expect((await callCore(core, 'get_setup_done')).body).toBe(true);

    // An empty library says so, and the tidy-up does not open on nothing.
    await page.waitForTimeout(500);
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await page.locator('.map-card').count()).toBe(0);
    await shot('library-empty');
  });

  it('three downloads dropped on the inbox keep where they came from; the helper’s info pairs with its map', async () => {
    for (const d of DOWNLOADS) {
      writeFileSync(join(elsewhere, d.file), d.bytes);
      setOrigin(join(elsewhere, d.file), d.origin);
    }
    writeFileSync(join(elsewhere, 'pugc-info-sky-tower.json'), SKY_INFO);
    await inboxTab().click();
    await page.getByRole('heading', { name: 'Inbox ist leer' }).waitFor();
    await page.locator('.inbox-folder').getByText(downloads, { exact: true }).waitFor();

    const dropped = [...DOWNLOADS.map((d) => join(elsewhere, d.file)), join(elsewhere, 'pugc-info-sky-tower.json')];
    await drag(page, 'enter', dropped);
    await page.getByText('Loslassen zum Übernehmen', { exact: true }).waitFor();
    expect(await page.locator('.inbox-drop-hint').textContent()).toBe('4 Dateien: 3 Maps (.pugc), 1 PUGC-Info');
    await shot('inbox-drop');
    await drag(page, 'drop', dropped);
    await page.getByRole('status').getByText('4 Dateien in die Inbox kopiert', { exact: true }).waitFor();

    const inboxCard = (file: string) => page.locator('.inbox-card', { has: page.getByRole('heading', { name: file, exact: true }) });
    for (const d of DOWNLOADS) await inboxCard(d.file).waitFor({ timeout: POLL_WAIT });
    expect(await inboxTab().locator('.tab-count').textContent()).toBe('3');
    for (const d of DOWNLOADS) expect(await inboxCard(d.file).locator('.badge').textContent()).toBe('Eingehend');
    expect(await inboxCard('Sky Tower v1.2.pugc').locator('.inbox-card-line').allTextContents()).toEqual(['Info vom Browser-Helfer']);
    // The copies carry the browser's note of their origin; the originals stay where they were.
    for (const d of DOWNLOADS) {
      const attr = execFileSync('python3', ['-c', 'import os,sys; print(os.getxattr(sys.argv[1], "user.xdg.origin.url").decode())', join(downloads, d.file)]);
      expect(attr.toString().trim()).toBe(d.origin);
      expect(existsSync(join(elsewhere, d.file))).toBe(true);
    }
    await shot('inbox-cards');
  });
});

// One new user's way through the whole program against the real binary, on
// empty temporary folders, in German: the setup wizard; three downloads
// dropped into the inbox with the address the browser noted for each, one
// with the browser helper's info file; each taken into the library; pictures
// on their cards; a playlist made and chosen for the game; names tidied by
// the cleanup wizard and the tidy-up undone; the playlist shared as a
// collection file, deleted, and received back from the file; a backup
// written, a map deleted for good, the backup restored and the program
// restarted, after which the library, the game's folder and the catalog are
// as before the deletion. The steps share one program and one window, each
// checking what the user sees on screen and where the files lie; a
// screenshot of each step goes to the output folder.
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
  scriptSaveDialog,
  startCore,
  unexpectedErrors,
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
  updatedAt: string;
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
/** The maps' titles on their cards, in the order of DOWNLOADS. */
const TITLES = ['Sky Tower', 'Desert Run', 'Harbor Siege'];
const PLAYLIST = 'Abendrunde';
/** The game's folder with every map in it, as taken from the inbox. */
const INSTALLED = Object.fromEntries(
  ['ZOMBIE - Sky Tower - Kestrel.pugc', 'RACE - Desert Run - Mara.pugc', 'Harbor_Siege_v3.pugc'].map((f, i) => [f, sha(DOWNLOADS[i].bytes)]),
);
/** The shared collection's file, and the backup's. */
let collectionFile: string;
let backupFile: string;
/** What the library, the game's folder and the catalog hold before the deletion. */
let before: Awaited<ReturnType<typeof libraryState>>;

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

/**
 * The library as the core lists it (without the time of each map's last
 * change), its pictures by content, the game's folder, the catalog's own
 * check and its rows as the sqlite3 tool dumps them, sorted.
 */
async function libraryState() {
  const list = (await maps()).map(({ updatedAt: _, ...m }) => m);
  const pictures: Record<string, { origin: string; isPrimary: boolean; bytes: string }[]> = {};
  for (const m of list) {
    const shots = (await callCore(core, 'list_screenshots', { mapId: m.id })).body as { path: string; origin: string; isPrimary: boolean }[];
    pictures[m.filename] = shots.map((p) => ({ origin: p.origin, isPrimary: p.isPrimary, bytes: sha(readFileSync(p.path)) }));
  }
  const catalog = join(core.dataDir, 'catalog.db');
  return {
    maps: list,
    pictures,
    playlists: (await callCore(core, 'list_playlists')).body,
    categories: (await callCore(core, 'list_categories')).body,
    files: gameFiles(core.ugc),
    integrity: execFileSync('sqlite3', [catalog, 'PRAGMA integrity_check;']).toString().trim(),
    rows: execFileSync('sqlite3', [catalog, '.dump']).toString().split('\n').filter((l) => l.startsWith('INSERT INTO')).sort(),
  };
}

async function openSettings(): Promise<Locator> {
  await page.getByRole('button', { name: 'Einstellungen', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Einstellungen' });
  await dialog.waitFor();
  return dialog;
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
  page.setDefaultTimeout(10_000);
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
  it('each download taken into the library: the helper’s info fills the first, the user types the others', async () => {
    const dialog = page.getByRole('dialog', { name: 'Inbox-File verarbeiten' });
    const field = (name: string) => dialog.getByLabel(name, { exact: true });
    const target = () => field('Dateiname im UGC-Ordner');
    const take = async (file: string, fill: () => Promise<void>, name: string) => {
      await page.locator('.inbox-card', { has: page.getByRole('heading', { name: file, exact: true }) }).click();
      await dialog.waitFor();
      await expect.poll(() => target().inputValue()).not.toBe('');
      await fill();
      await shot(`take-${name}`);
      const into = await target().inputValue();
      await dialog.getByRole('button', { name: 'In Library übernehmen', exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.getByRole('heading', { name: file, exact: true }).waitFor({ state: 'detached', timeout: POLL_WAIT });
      return into;
    };

    // The helper's info is found by the file id in the download's address and fills every field.
    const sky = await take(
      'Sky Tower v1.2.pugc',
      async () => {
        await dialog.getByText('Zugeordnet über die CurseForge-Datei-ID des Downloads.', { exact: true }).waitFor();
        await expect.poll(() => field('Map-Name').inputValue()).toBe('Sky Tower');
        expect(await field('Creator').inputValue()).toBe('Kestrel');
        expect(await field('Version').inputValue()).toBe('1.2');
        expect(await field('Kategorie').inputValue()).toBe('ZOMBIE');
        expect(await field('Quell-Link').inputValue()).toBe('https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower');
        await expect.poll(() => target().inputValue()).toBe('ZOMBIE - Sky Tower - Kestrel.pugc');
      },
      'helper-info',
    );
    // Without an info the name comes from the file's; the user adds what they know, the proposal follows.
    const desert = await take(
      'desert_run.pugc',
      async () => {
        expect(await field('Map-Name').inputValue()).toBe('desert run');
        await field('Map-Name').fill('Desert Run');
        await field('Creator').fill('Mara');
        await field('Kategorie').selectOption('RACE');
        await expect.poll(() => target().inputValue()).toBe('RACE - Desert Run - Mara.pugc');
      },
      'typed',
    );
    // The friend's file keeps the name it was shared under: the user types it over the proposal.
    const harbor = await take(
      'Harbor_Siege_v3.pugc',
      async () => {
        expect(await field('Map-Name').inputValue()).toBe('Harbor Siege');
        expect(await field('Version').inputValue()).toBe('3');
        await field('Creator').fill('Jonas');
        await expect.poll(() => target().inputValue()).toBe('Harbor Siege - Jonas.pugc');
        await target().fill('Harbor_Siege_v3.pugc');
      },
      'own-name',
    );
    expect([sky, desert, harbor]).toEqual(['ZOMBIE - Sky Tower - Kestrel.pugc', 'RACE - Desert Run - Mara.pugc', 'Harbor_Siege_v3.pugc']);

    // The inbox is empty again; the files lie in the game's folder, each with the host it came from.
    await page.getByRole('heading', { name: 'Inbox ist leer' }).waitFor();
    expect(readdirSync(downloads)).toEqual([]);
    expect(gameFiles(core.ugc)).toEqual(INSTALLED);
    const got = await Promise.all(DOWNLOADS.map((d) => mapOf(sha(d.bytes))));
    expect(got.map((m) => [m.displayName, m.creator, m.gameMode, m.downloadHost])).toEqual([
      ['Sky Tower', 'Kestrel', 'ZOMBIE', 'curseforge'],
      ['Desert Run', 'Mara', 'RACE', 'curseforge'],
      ['Harbor Siege', 'Jonas', null, 'discord'],
    ]);
    expect(got[0].sourceUrl).toBe('https://www.curseforge.com/pubg-battlegrounds/custom-maps/sky-tower');
  });
  it('the library shows the three maps; a picture each, by the file dialog, a drop and a paste, shows on its card', async () => {
    await libraryTab().click();
    await page.getByText('3 Maps im UGC-Ordner · 0 archiviert').waitFor();
    expect(await libraryTab().locator('.tab-count').textContent()).toBe('3');
    for (const t of TITLES) await card(t).waitFor();
    expect(await page.locator('.map-card .map-pic img').count()).toBe(0);
    await page.getByText('In PUBG: Alle Maps · 3 Maps').waitFor();

    const files = await Promise.all(
      TITLES.map(async (t, i) => {
        const path = join(elsewhere, `${t}.png`);
        writeFileSync(path, await picture(t, 30 + i * 110));
        return path;
      }),
    );
    const edit = page.getByRole('dialog', { name: /^Bearbeiten: / });
    const strip = edit.getByRole('region', { name: 'Bilder' });
    const openEdit = async (title: string) => {
      await card(title).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Bearbeiten …' }).click();
      await strip.getByText('oder Bilddateien hierher ziehen', { exact: false }).waitFor();
    };
    const closeEdit = async (name?: string) => {
      await picturesLoaded(strip, 1);
      if (name) await shot(name);
      await page.keyboard.press('Escape');
      await edit.waitFor({ state: 'detached' });
    };

    await scriptFolderDialog(page, [[files[0]]]);
    await openEdit(TITLES[0]);
    await edit.locator('.map-pic').getByRole('button', { name: 'Bild wählen …' }).click();
    await closeEdit('picture-chosen');

    await openEdit(TITLES[1]);
    await drag(page, 'enter', [files[1]]);
    await strip.getByText('Loslassen, um Bilder hinzuzufügen').waitFor();
    await drag(page, 'drop', [files[1]]);
    await closeEdit();

    await openEdit(TITLES[2]);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const image = [...readFileSync(files[2])];
    const taken = await page.evaluate((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'image.png', { type: 'image/png' }));
      const e = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
      document.body.dispatchEvent(e);
      return e.defaultPrevented;
    }, image);
    expect(taken).toBe(true);
    await closeEdit();

    // Each card shows its own picture, from the file the core keeps.
    for (const [i, t] of TITLES.entries()) {
      const img = card(t).locator('.map-pic img');
      await picturesLoaded(card(t).locator('.map-pic'), 1);
      const m = await mapOf(sha(DOWNLOADS[i].bytes));
      expect(m.thumbnailPath).not.toBeNull();
      expect(readFileSync(m.thumbnailPath!).equals(readFileSync(files[i]))).toBe(true);
      expect(decodeURIComponent((await img.getAttribute('src'))!)).toContain(m.thumbnailPath!);
    }
    await shot('library-pictures');
  });
  it('a playlist of two maps, chosen for the game: PUBG sees those two in order, the third waits in _Standby', async () => {
    await page.getByRole('button', { name: 'Seitenleiste einblenden' }).click();
    await page.getByRole('button', { name: 'Neue Playlist' }).click();
    const name = page.getByRole('textbox', { name: 'Name der neuen Playlist' });
    await name.fill(PLAYLIST);
    await name.press('Enter');
    await page.getByText(`„${PLAYLIST}“ ist leer`).waitFor();
    await page.getByRole('button', { name: 'Alle Maps zeigen' }).click();
    for (const t of [TITLES[0], TITLES[2]]) {
      await card(t).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Zu Playlist hinzufügen' }).click();
      await page.getByRole('menuitemcheckbox', { name: PLAYLIST }).click();
      await page.keyboard.press('Escape');
    }
    const entry = page.locator('.side-entry', { hasText: PLAYLIST });
    await entry.click();
    await page.getByText('Reihenfolge der Playlist').waitFor();
    await card(TITLES[0]).getByText('01', { exact: true }).waitFor();
    await card(TITLES[2]).getByText('02', { exact: true }).waitFor();
    expect(await card(TITLES[1]).count()).toBe(0);
    await shot('playlist');

    await page.getByRole('button', { name: 'In PUBG aktivieren', expanded: false }).click();
    const panel = page.getByRole('group', { name: 'In PUBG aktivieren' });
    await panel.getByRole('group', { name: PLAYLIST }).getByRole('button', { name: 'In PUBG aktivieren' }).click();
    const confirm = page.getByRole('dialog', { name: `Playlist „${PLAYLIST}“ aktivieren?` });
    await confirm.getByText('Danach sieht PUBG nur diese 2 Maps, in dieser Reihenfolge:').waitFor();
    expect(await confirm.getByRole('region', { name: 'Reihenfolge in PUBG' }).getByRole('listitem').allTextContents()).toEqual([
      '01 ZOMBIE - Sky Tower - Kestrel.pugc',
      '02 Harbor_Siege_v3.pugc',
    ]);
    await confirm.getByText('Die anderen 1 Map legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.').waitFor();
    await shot('playlist-confirm');
    expect(Object.keys(gameFiles(core.ugc))).toHaveLength(3);
    await confirm.getByRole('button', { name: `„${PLAYLIST}“ aktivieren` }).click();
    await confirm.waitFor({ state: 'detached' });
    await page.locator('.ingame-status').getByText(`In PUBG: ${PLAYLIST} · 2 Maps`).waitFor();
    await entry.getByText('IN PUBG', { exact: true }).waitFor();
    expect(gameFiles(core.ugc)).toEqual({
      '01 ZOMBIE - Sky Tower - Kestrel.pugc': sha(DOWNLOADS[0].bytes),
      '02 Harbor_Siege_v3.pugc': sha(DOWNLOADS[2].bytes),
      '_Standby/RACE - Desert Run - Mara.pugc': sha(DOWNLOADS[1].bytes),
    });
    await shot('playlist-in-game');
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });
  it('the cleanup wizard tidies the one untidy name, keeping its place in PUBG; the tidy-up is undone', async () => {
    const unnamed = page.locator('.side-entry', { hasText: 'Zu benennen' }).locator('.side-count');
    expect(await unnamed.textContent()).toBe('1');
    await page.getByRole('button', { name: 'Werkzeuge', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Library aufräumen …' }).click();
    const wizard = page.getByRole('dialog', { name: 'Library aufräumen', exact: true });
    await wizard.getByText('Überblick', { exact: true }).waitFor();
    expect(await wizard.getByText('Die App hat deine 3 Maps durchgesehen.', { exact: false }).count()).toBe(1);
    expect(await wizard.locator('.cw-overview li').allTextContents()).toEqual([
      '1 Map bekommt einen klareren Namen',
      '1 Map hat noch keine Kategorie',
    ]);
    await shot('cleanup-overview');
    await wizard.getByRole('button', { name: 'Los geht’s' }).click();

    await wizard.getByText('1 sicher', { exact: true }).waitFor();
    const row = wizard.locator('li.cw-name-row', { has: page.getByRole('checkbox', { name: 'Harbor_Siege_v3.pugc übernehmen' }) });
    expect(await row.locator('.cw-file-new').textContent()).toBe('Harbor Siege - Jonas.pugc');
    await shot('cleanup-names');
    const before = gameFiles(core.ugc);
    await wizard.getByRole('button', { name: '1 Map übernehmen und weiter' }).click();
    // No category picked for the map without one: the step offers only to go on.
    await wizard.getByText('0 von 1 bekommen eine Kategorie').waitFor();
    await wizard.getByRole('button', { name: 'Weiter', exact: true }).click();

    await wizard.getByRole('heading', { name: 'Fertig', exact: true }).waitFor();
    expect(await wizard.locator('.cw-summary').textContent()).toBe('1 Name angepasst');
    await shot('cleanup-done');
    // The new name in the game's folder, still second in PUBG.
    expect(gameFiles(core.ugc)).toEqual({
      '01 ZOMBIE - Sky Tower - Kestrel.pugc': sha(DOWNLOADS[0].bytes),
      '02 Harbor Siege - Jonas.pugc': sha(DOWNLOADS[2].bytes),
      '_Standby/RACE - Desert Run - Mara.pugc': sha(DOWNLOADS[1].bytes),
    });
    // Nothing left to name: the sidebar's view of such maps goes.
    await expect.poll(() => unnamed.count()).toBe(0);

    await wizard.getByRole('button', { name: 'Alles rückgängig' }).click();
    await wizard.getByRole('status').getByText('Alles ist wieder wie vorher.', { exact: true }).waitFor();
    await shot('cleanup-undone');
    await wizard.getByRole('button', { name: 'Schließen' }).click();
    await wizard.waitFor({ state: 'detached' });
    expect(gameFiles(core.ugc)).toEqual(before);
    expect((await callCore(core, 'get_cleanup_undo_count')).body).toBe(0);
    await expect.poll(() => unnamed.textContent()).toBe('1');
    await page.locator('.ingame-status').getByText(`In PUBG: ${PLAYLIST} · 2 Maps`).waitFor();
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });
  it('the playlist shared as a collection file, then removed: PUBG sees every map again', async () => {
    collectionFile = join(core.root, 'home', `${PLAYLIST}.vantrel`);
    const asked = await scriptSaveDialog(page, [collectionFile]);
    const entry = page.locator('.side-entry', { hasText: PLAYLIST });
    await entry.click({ button: 'right' });
    await page.getByRole('menuitem', { name: '⇪ Als Sammlung teilen …' }).click();
    const share = page.getByRole('dialog', { name: 'Als Sammlung teilen' });
    await share.getByText('2 Maps', { exact: false }).first().waitFor();
    await share.getByLabel('Dein Name in der Sammlung').fill('Robin');
    expect(await share.getByLabel('Titel').inputValue()).toBe(PLAYLIST);
    await expect.poll(() => share.getByRole('button', { name: 'Speichern …' }).isEnabled()).toBe(true);
    await shot('share');
    await share.getByRole('button', { name: 'Speichern …' }).click();
    await share.getByText(`„${PLAYLIST}.vantrel“ gespeichert`).waitFor();
    expect(asked[0]).toMatchObject({ options: { defaultPath: `${PLAYLIST}.vantrel` } });
    expect(existsSync(collectionFile)).toBe(true);
    await shot('share-saved');
    await share.getByRole('button', { name: 'Fertig' }).click();
    await share.waitFor({ state: 'detached' });

    await entry.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Löschen …' }).click();
    const confirm = page.getByRole('dialog', { name: `Playlist „${PLAYLIST}“ löschen?` });
    await confirm.getByText('Die Playlist verschwindet. Die 2 Maps bleiben in der Library – keine Datei wird gelöscht.', { exact: false }).waitFor();
    await confirm.getByText('Sie ist gerade in PUBG – danach sieht PUBG wieder alle Maps.', { exact: false }).waitFor();
    await shot('playlist-delete');
    await confirm.getByRole('button', { name: 'Löschen', exact: true }).click();
    await confirm.waitFor({ state: 'detached' });
    await entry.waitFor({ state: 'detached' });
    await page.locator('.ingame-status').getByText('In PUBG: Alle Maps · 3 Maps').waitFor();
    expect(gameFiles(core.ugc)).toEqual(INSTALLED);
    for (const t of TITLES) await card(t).waitFor();
    await shot('playlist-deleted');
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });
  it('the collection received back from its file, as an own playlist: the playlist is there again in its order', async () => {
    await scriptFolderDialog(page, [collectionFile]);
    await inboxTab().click();
    await page.getByRole('button', { name: 'Sammlung öffnen …' }).click();
    const dialog = page.getByRole('dialog', { name: `Sammlung „${PLAYLIST}“ übernehmen` });
    await dialog.getByRole('button', { name: 'Sammlung übernehmen' }).waitFor();
    const text = await dialog.textContent();
    expect(text).toContain(`Von Robin · erstellt am`);
    expect(await dialog.locator('.col-figure strong').allTextContents()).toEqual(['2', '2', '0']);
    expect(text).toContain(`In der Seitenleiste erscheint die Playlist „${PLAYLIST} · von Robin“.`);
    // The user wants their own playlist back, not one that follows a sender.
    await dialog.getByRole('checkbox', { name: 'Als eigene Playlists übernehmen' }).check();
    await shot('receive');
    await dialog.getByRole('button', { name: 'Sammlung übernehmen' }).click();
    await dialog.getByText('Sammlung übernommen').waitFor();
    expect(await dialog.textContent()).toContain('2 von 2 Maps hast du schon, 0 fehlen noch.');
    await shot('received');
    await dialog.getByRole('button', { name: 'Fertig' }).click();
    await dialog.waitFor({ state: 'detached' });

    // An own playlist under the collection's name for it; the user gives it its old name again.
    await libraryTab().click();
    const received = page.locator('.side-entry', { hasText: `${PLAYLIST} · von Robin` });
    await received.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Umbenennen' }).click();
    const rename = page.getByRole('textbox', { name: `Name der Playlist ${PLAYLIST} · von Robin` });
    await rename.fill(PLAYLIST);
    await rename.press('Enter');
    const entry = page.locator('.side-entry', { hasText: PLAYLIST });
    await received.waitFor({ state: 'detached' });
    await entry.click();
    await page.getByText('Reihenfolge der Playlist').waitFor();
    await card(TITLES[0]).getByText('01', { exact: true }).waitFor();
    await card(TITLES[2]).getByText('02', { exact: true }).waitFor();
    expect(await page.locator('.map-card').count()).toBe(2);
    const lists = (await callCore(core, 'list_playlists')).body as { name: string; mapIds: number[] }[];
    const ids = await Promise.all([0, 2].map(async (i) => (await mapOf(sha(DOWNLOADS[i].bytes))).id));
    expect(lists.filter((p) => p.name.includes(PLAYLIST)).map((p) => [p.name, p.mapIds])).toEqual([[PLAYLIST, ids]]);
    await shot('playlist-back');
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });
  it('a backup written from the settings, then a map deleted for good', async () => {
    before = await libraryState();
    expect(before.integrity).toBe('ok');
    backupFile = join(core.root, 'home', 'Sicherung.zip');
    const asked = await scriptSaveDialog(page, [backupFile]);
    const settings = await openSettings();
    const section = settings.locator('section.settings-backup');
    await section.getByText('Sicherung', { exact: true }).waitFor();
    await section.scrollIntoViewIfNeeded();
    await section.getByText(/^3 Maps/).waitFor();
    expect(await section.getByRole('checkbox', { name: /Map-Dateien \(\.pugc\) mitsichern/ }).isChecked()).toBe(true);
    await shot('backup-section');
    await section.getByRole('button', { name: 'Library sichern …' }).click();
    const notice = section.getByRole('status');
    await notice.getByText('Gesichert:', { exact: false }).waitFor({ timeout: 30_000 });
    expect(await notice.textContent()).toBe('Gesichert: 3 Maps, 3 Bilder und 3 Map-Dateien in „Sicherung.zip“.');
    expect(asked[0]).toMatchObject({ options: { defaultPath: expect.stringMatching(/^Vantrel-Sicherung-\d{4}-\d\d-\d\d\.zip$/) } });
    expect(existsSync(backupFile)).toBe(true);
    await notice.scrollIntoViewIfNeeded();
    await shot('backup-written');
    await settings.getByRole('button', { name: 'Schließen', exact: true }).click();
    await settings.waitFor({ state: 'detached' });

    // Sky Tower goes for good, by way of the trash: its card, its file and its place in the playlist.
    await card(TITLES[0]).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'In den Papierkorb' }).click();
    await card(TITLES[0]).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: /^Papierkorb/ }).click();
    await page.getByText('PUBG sieht Maps im Papierkorb nicht.', { exact: false }).waitFor();
    const trashed = Object.entries(gameFiles(core.ugc)).find(([, hash]) => hash === sha(DOWNLOADS[0].bytes))!;
    expect(trashed[0]).toMatch(/^_Trash\//);
    await card(TITLES[0]).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Endgültig löschen …' }).click();
    const ask = page.getByRole('dialog', { name: `„${TITLES[0]}“ endgültig löschen?` });
    await ask.getByText('Die Datei geht in den Papierkorb des Systems.', { exact: false }).waitFor();
    await shot('delete-for-good');
    await ask.getByRole('button', { name: 'Endgültig löschen', exact: true }).click();
    await ask.waitFor({ state: 'detached' });
    await card(TITLES[0]).waitFor({ state: 'detached' });
    await page.getByText('Der Papierkorb ist leer').waitFor();
    expect(Object.keys(gameFiles(core.ugc))).toEqual(['Harbor_Siege_v3.pugc', 'RACE - Desert Run - Mara.pugc']);
    // As the dialog said, the file lies in the system's trash.
    const systemTrash = join(core.root, 'data', 'Trash', 'files');
    expect(readdirSync(systemTrash).map((f) => sha(readFileSync(join(systemTrash, f))))).toEqual([sha(DOWNLOADS[0].bytes)]);
    expect((await maps()).map((m) => m.displayName).sort()).toEqual(['Desert Run', 'Harbor Siege']);
    await shot('deleted');
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });

  it('the backup restored and the program restarted: library, game folder and catalog as before the deletion', async () => {
    await scriptFolderDialog(page, [backupFile]);
    let settings = await openSettings();
    const section = settings.locator('section.settings-backup');
    await section.scrollIntoViewIfNeeded();
    await section.getByRole('button', { name: 'Sicherung wiederherstellen …' }).click();
    const question = section.getByRole('group', { name: /^Sicherung vom \d\d\.\d\d\.\d{4} wiederherstellen\?$/ });
    await question.waitFor();
    expect(await question.textContent()).toContain('3 Maps, 3 Playlists, 3 Bilder, 3 Map-Dateien.');
    await question.scrollIntoViewIfNeeded();
    await shot('restore-question');
    await question.getByRole('button', { name: 'Wiederherstellen', exact: true }).click();
    const done = section.getByRole('status');
    await done.getByText('Sicherung bereit').waitFor({ timeout: 30_000 });
    expect(await done.textContent()).toContain('1 Map-Dateien abgelegt, 2 waren schon da.');
    await shot('restore-ready');

    // The page asks the shell to restart; in serve mode the test starts the binary again, on the same port.
    await page.route(/\/ipc\/restart_app$/, (route) => route.fulfill({ status: 200, contentType: 'application/json', body: 'null' }));
    await done.getByRole('button', { name: 'Vantrel neu starten' }).click();
    // The window goes with the program; the same tab keeps the page's storage.
    await page.goto('about:blank');
    await core.restart();
    await page.goto(core.url);
    await page.waitForSelector('.app-header');

    await page.getByText('3 Maps im UGC-Ordner · 0 archiviert').waitFor();
    for (const t of TITLES) await picturesLoaded(card(t).locator('.map-pic'), 1);
    await page.locator('.side-entry', { hasText: PLAYLIST }).locator('.side-count').getByText('2', { exact: true }).waitFor();
    await page.locator('.ingame-status').getByText('In PUBG: Alle Maps · 3 Maps').waitFor();
    expect(await page.getByRole('dialog').count()).toBe(0);
    await shot('restored');

    // The restore leaves out the inbox folder of the computer the backup came
    // from: the inbox asks for it again, and the user chooses it once more.
    await scriptFolderDialog(page, [downloads]);
    await inboxTab().click();
    const bar = page.locator('.inbox-folder');
    await bar.getByText('gibt es nicht – bitte anderen Ordner wählen', { exact: true }).waitFor();
    await shot('restored-inbox-folder');
    await bar.getByRole('button', { name: 'Ordner ändern …', exact: true }).click();
    await bar.getByText(downloads, { exact: true }).waitFor();
    await libraryTab().click();

    const after = await libraryState();
    const { rows: rowsAfter, ...restAfter } = after;
    const { rows: rowsBefore, ...restBefore } = before;
    expect(restAfter).toEqual(restBefore);
    expect(after.integrity).toBe('ok');
    // The catalog holds the same rows, but for the file put back: it carries
    // the time of the restore, which the next scan notes in the map's rows.
    const changed = (rows: string[], other: string[]) => rows.filter((r) => !other.includes(r));
    const restored = await mapOf(sha(DOWNLOADS[0].bytes));
    expect(changed(rowsAfter, rowsBefore).map((r) => r.slice(0, r.indexOf(','))).sort()).toEqual([
      `INSERT INTO map_versions VALUES(${restored.id}`,
      `INSERT INTO maps VALUES(${restored.id}`,
    ]);
    const timeless = (r: string) => r.replace(/\b\d{13}\b/g, '<ms>').replace(/'\d{4}-\d\d-\d\d \d\d:\d\d:\d\d'/g, '<time>');
    expect(rowsAfter.map(timeless)).toEqual(rowsBefore.map(timeless));
    expect(unexpectedErrors(opened.consoleErrors)).toEqual([]);
  });
});

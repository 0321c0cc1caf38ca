// The cleanup wizard against the real binary, on a generated library with
// names to fix, maps without a category, a version pair, a duplicate file, a
// fix and no playlist: its three openings (the tools menu, the settings link,
// after the first setup), the overview, every step and the done page, in
// German and English, photographed at the usual and the smallest window.
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callCore, launchBrowser, openPage, OUTPUT_DIR, startCore, unexpectedErrors, type Core } from './harness';

const SMALL = { width: 800, height: 600 };

/** Six names the analysis is sure about, two it asks about. */
const NAME_FILES = [
  '07 Sky Fortress.pugc',
  'castle_siege_v3.pugc',
  'desert_storm.pugc',
  'frost_bite.pugc',
  'harbor_run_v1.2.pugc',
  'iron_valley.pugc',
  'night_drift.pugc',
  'Zombie_Arena_2.pugc',
];
/** The pairs: two versions, one file twice, a map and its fix; and a map that is tidy already. */
const PAIR_FILES = ['Desert Run v1.0.pugc', 'Desert Run v2.0.pugc', 'Bridge Battle.pugc', 'Canyon Clash.pugc', 'Canyon Clash [Fix].pugc'];
const TIDY = 'TDM - Dust Yard.pugc';

const bytes = (name: string) => Buffer.from(`map file ${name}\n`.repeat(50));

function writeMaps(ugc: string, names: string[]) {
  mkdirSync(ugc, { recursive: true });
  for (const n of names) writeFileSync(join(ugc, n), bytes(n));
}

async function scanned(core: Core) {
  const r = await callCore(core, 'rescan_library');
  if (r.status !== 200) throw new Error(`rescan_library: ${JSON.stringify(r.body)}`);
  return core;
}

const TEXTS = {
  en: {
    locale: 'en-US',
    tools: 'Tools',
    tidy: 'Tidy up library …',
    title: 'Tidy up library',
    step: (n: number) => `Tidy up library · Step ${n} of 4`,
    scanning: 'Looking through the maps …',
    overview: 'Overview',
    lead: 'The app has looked through your 15 maps. Nothing has changed yet – you decide step by step.',
    lines: ['8 maps get clearer names', '12 maps have no category yet', '3 pairs of maps belong together', 'Favorites and a first playlist'],
    start: "Let's go",
    later: 'Later',
    sure: '6 clear',
    check: '2 to double-check',
    showList: 'Show list',
    hideList: 'Hide list',
    takeOver: (f: string) => `Apply ${f}`,
    fileStays: 'file name stays',
    question: 'Is “2” a version or part of the name?',
    edit: 'Edit …',
    editDone: 'Done',
    apply: 'Apply 8 maps and continue',
    next: 'Next',
    skip: 'Skip',
    back: 'Back',
    keepNote: 'Untick = stays as it is',
    categories: 'Categories',
    categoryCount: '0 of 12 get a category',
    pickFor: 'Category for Sky Fortress',
    pickCategory: 'Pick category …',
    pickedCount: '1 of 12 gets a category',
    applyCategories: 'Apply 1 category and continue',
    groups: 'Versions and fixes',
    version: 'v2.0 stays in PUBG · v1.0 goes to the archive as an older version',
    duplicate: 'Same file as “Bridge Battle.pugc” – the copy\'s info is added, the copy goes to the trash',
    fix: '“Canyon Clash” is a fix of “Canyon Clash”',
    archive: 'Move original to the archive (no longer works)',
    merge: 'Merge',
    different: 'Different maps',
    applyGroups: 'Apply and continue',
    favorites: 'Favorites and first playlist',
    all: 'All',
    playlist: 'First playlist',
    playlistName: 'My top maps',
    chosen: '1 chosen',
    applyFavorites: 'Create 1 favorite + playlist',
    done: 'Done',
    nothingChanged: 'Nothing changed.',
    undone: 'Everything is back the way it was.',
    close: 'Close',
    settings: 'Settings',
    nothingToDo: 'All tidy – nothing to do here.',
    setup: 'Setup',
  },
  de: {
    locale: 'de-DE',
    tools: 'Werkzeuge',
    tidy: 'Library aufräumen …',
    title: 'Library aufräumen',
    step: (n: number) => `Library aufräumen · Schritt ${n} von 4`,
    scanning: 'Sehe die Maps durch …',
    overview: 'Überblick',
    lead: 'Die App hat deine 15 Maps durchgesehen. Noch ist nichts verändert – du entscheidest Schritt für Schritt.',
    lines: ['8 Maps bekommen klarere Namen', '12 Maps haben noch keine Kategorie', '3 Map-Paare gehören zusammen', 'Favoriten und eine erste Playlist'],
    start: 'Los geht’s',
    later: 'Später',
    sure: '6 sicher',
    check: '2 bitte kurz prüfen',
    showList: 'Liste zeigen',
    hideList: 'Liste verbergen',
    takeOver: (f: string) => `${f} übernehmen`,
    fileStays: 'Dateiname bleibt',
    question: 'Ist „2“ eine Version oder Teil des Namens?',
    edit: 'Ändern …',
    editDone: 'Fertig',
    apply: '8 Maps übernehmen und weiter',
    next: 'Weiter',
    skip: 'Überspringen',
    back: 'Zurück',
    keepNote: 'Haken weg = bleibt, wie es ist',
    categories: 'Kategorien',
    categoryCount: '0 von 12 bekommen eine Kategorie',
    pickFor: 'Kategorie für Sky Fortress',
    pickCategory: 'Kategorie wählen …',
    pickedCount: '1 von 12 bekommt eine Kategorie',
    applyCategories: '1 Kategorie übernehmen und weiter',
    groups: 'Versionen und Fixes',
    version: 'v2.0 bleibt in PUBG · v1.0 kommt als ältere Version ins Archiv',
    duplicate: 'Dieselbe Datei wie „Bridge Battle.pugc“ – die Infos der Kopie kommen dazu, die Kopie in den Papierkorb',
    fix: '„Canyon Clash“ ist ein Fix von „Canyon Clash“',
    archive: 'Original ins Archiv (funktioniert nicht mehr)',
    merge: 'Zusammenführen',
    different: 'Sind verschiedene Maps',
    applyGroups: 'Übernehmen und weiter',
    favorites: 'Favoriten und erste Playlist',
    all: 'Alle',
    playlist: 'Erste Playlist',
    playlistName: 'Lieblingsmaps',
    chosen: '1 gewählt',
    applyFavorites: '1 Favorit + Playlist anlegen',
    done: 'Fertig',
    nothingChanged: 'Nichts verändert.',
    undone: 'Alles ist wieder wie vorher.',
    close: 'Schließen',
    settings: 'Einstellungen',
    nothingToDo: 'Alles aufgeräumt – hier gibt es nichts zu tun.',
    setup: 'Einrichtung',
  },
};
type Tx = (typeof TEXTS)['en'];

/** Screenshots at the usual and at the smallest window size. */
async function shot(page: Page, name: string, shown?: Locator) {
  await page.evaluate(() => document.fonts.ready);
  await shown?.scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}.png`) });
  await page.setViewportSize(SMALL);
  await page.waitForTimeout(150);
  await shown?.scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(OUTPUT_DIR, `${name}-small.png`) });
  await page.setViewportSize({ width: 1280, height: 800 });
}

const focusedText = (page: Page) => page.evaluate(() => document.activeElement?.textContent ?? '');
const inDialog = (page: Page) => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));

async function openFromTools(page: Page, tx: Tx) {
  await page.getByRole('button', { name: tx.tools, exact: true }).click();
  await page.getByRole('menuitem', { name: tx.tidy }).click();
  const wizard = page.getByRole('dialog', { name: tx.title, exact: true });
  await wizard.waitFor();
  return wizard;
}

let browser: Browser;
let core: Core;
beforeAll(async () => {
  mkdirSync(OUTPUT_DIR, { recursive: true });
  core = await scanned(await startCore(({ root }) => writeMaps(join(root, 'UGC'), [...NAME_FILES, ...PAIR_FILES, TIDY])));
  // The duplicate: the same bytes under a second name.
  writeFileSync(join(core.ugc, 'Bridge Battle copy.pugc'), bytes('Bridge Battle.pugc'));
  await scanned(core);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await core?.stop();
});

describe.each(Object.entries(TEXTS))('the cleanup wizard (%s)', (lang, tx) => {
  it('opens from the tools menu: the overview, the names step, unticked rows and the keyboard', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, tx.locale);
    try {
      const wizard = await openFromTools(page, tx);
      await wizard.getByText(tx.overview, { exact: true }).waitFor();
      expect(await wizard.getByText(tx.lead).count()).toBe(1);
      expect(await wizard.locator('.cw-overview li').allTextContents()).toEqual(tx.lines);
      await shot(page, `cleanup-overview-${lang}`);
      // The main button has the focus: Enter starts.
      expect(await focusedText(page)).toBe(tx.start);
      await page.keyboard.press('Enter');
      expect(await wizard.locator('.setup-title').textContent()).toBe(tx.step(1));

      // Six sure rows start folded; the two to check are shown.
      await wizard.getByText(tx.sure, { exact: true }).waitFor();
      expect(await wizard.getByText(tx.check, { exact: true }).count()).toBe(1);
      expect(await wizard.getByRole('checkbox').count()).toBe(2);
      expect(await wizard.getByText(tx.question).count()).toBe(1);
      await wizard.getByRole('button', { name: tx.showList }).click();
      expect(await wizard.getByRole('checkbox').count()).toBe(8);
      expect(await wizard.getByRole('button', { name: tx.apply }).count()).toBe(1);
      const skyRow = wizard.locator('li.cw-name-row', { has: page.getByRole('checkbox', { name: tx.takeOver('07 Sky Fortress.pugc') }) });
      expect(await skyRow.locator('.cw-file-new').textContent()).toBe('Sky Fortress.pugc');
      await shot(page, `cleanup-names-${lang}`);

      // The row's three inputs hold the proposal; "Done" folds them again.
      await skyRow.getByRole('button', { name: tx.edit }).click();
      expect(await skyRow.getByRole('textbox').evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value))).toEqual([
        '07 Sky Fortress',
        '',
        '',
      ]);
      // A correction is previewed; edited back, the proposal shows again.
      const name = skyRow.getByRole('textbox').first();
      await name.fill('Sky Fortress Remade');
      await skyRow.getByText('Sky Fortress Remade.pugc', { exact: true }).waitFor();
      await shot(page, `cleanup-names-edit-${lang}`, skyRow);
      await name.fill('07 Sky Fortress');
      await skyRow.getByText('Sky Fortress.pugc', { exact: true }).waitFor();
      await skyRow.getByRole('button', { name: tx.editDone }).click();
      expect(await skyRow.getByRole('textbox').count()).toBe(0);

      // Untick every row (by keyboard: Space on each box): the buttons turn into "Next".
      for (const box of await wizard.getByRole('checkbox').all()) {
        await box.focus();
        await page.keyboard.press('Space');
      }
      expect(await wizard.getByRole('button', { name: tx.skip }).count()).toBe(0);
      expect(await wizard.getByRole('button', { name: tx.next, exact: true }).count()).toBe(1);
      await shot(page, `cleanup-names-unticked-${lang}`);
      // Tab stays inside the wizard.
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press('Tab');
        expect(await inDialog(page), `Tab ${i + 1}`).toBe(true);
      }
      await wizard.getByRole('button', { name: tx.next, exact: true }).click();
      await wizard.getByRole('heading', { name: tx.categories, exact: true }).waitFor();
      await wizard.getByRole('button', { name: tx.back, exact: true }).click();
      await wizard.getByText(tx.keepNote).waitFor();

      // Escape closes it; nothing was changed.
      await page.keyboard.press('Escape');
      await wizard.waitFor({ state: 'detached' });
      expect((await callCore(core, 'get_cleanup_undo_count')).body).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('shows every step, and after skipping them all nothing changed and nothing to undo', async () => {
    const { context, page, consoleErrors } = await openPage(browser, core, tx.locale);
    try {
      const wizard = await openFromTools(page, tx);
      await wizard.getByRole('button', { name: tx.start }).click();
      await wizard.getByRole('button', { name: tx.skip, exact: true }).click();

      // Categories: none picked at first; a pick from the list counts.
      await wizard.getByText(tx.categoryCount).waitFor();
      expect(await wizard.locator('.setup-title').textContent()).toBe(tx.step(2));
      const select = wizard.getByRole('combobox', { name: tx.pickFor });
      expect(await select.locator('option').first().textContent()).toBe(tx.pickCategory);
      await shot(page, `cleanup-categories-${lang}`);
      await select.selectOption('RACE');
      await wizard.getByText(tx.pickedCount).waitFor();
      expect(await wizard.getByRole('button', { name: tx.applyCategories }).count()).toBe(1);
      await wizard.getByRole('button', { name: tx.skip, exact: true }).click();

      // Groups: a version, the duplicate and the fix, each with its sentence.
      await wizard.getByRole('heading', { name: tx.groups }).waitFor();
      for (const sentence of [tx.version, tx.duplicate, tx.fix]) expect(await wizard.getByText(sentence, { exact: true }).count()).toBe(1);
      expect(await wizard.getByRole('checkbox', { name: tx.archive }).isChecked()).toBe(true);
      await shot(page, `cleanup-groups-${lang}`);
      // "Different maps" on the fix hides its archive box; "Back" leads to the skipped categories.
      await wizard.locator('.cw-group-row', { hasText: tx.fix }).getByRole('button', { name: tx.different }).click();
      expect(await wizard.getByRole('checkbox', { name: tx.archive }).count()).toBe(0);
      expect(await wizard.getByRole('button', { name: tx.applyGroups }).count()).toBe(1);
      await wizard.getByRole('button', { name: tx.skip, exact: true }).click();

      // Favourites: the installed maps as tiles; a blank playlist name keeps the button off.
      await wizard.getByRole('heading', { name: tx.favorites }).waitFor();
      await wizard.locator('.cw-tile').first().waitFor();
      expect(await wizard.locator('.cw-tile').count()).toBe(15);
      expect(await wizard.getByRole('button', { name: `${tx.all} 15` }).count()).toBe(1);
      const playlist = wizard.getByRole('textbox', { name: tx.playlist });
      expect(await playlist.inputValue()).toBe(tx.playlistName);
      await wizard.getByRole('button', { name: 'Bridge Battle', exact: true }).click();
      await wizard.getByText(tx.chosen, { exact: true }).waitFor();
      const create = wizard.getByRole('button', { name: tx.applyFavorites });
      expect(await create.isEnabled()).toBe(true);
      await shot(page, `cleanup-favorites-${lang}`);
      await playlist.fill('   ');
      expect(await create.isEnabled()).toBe(false);
      await wizard.getByRole('button', { name: tx.back, exact: true }).click();
      await wizard.getByRole('heading', { name: tx.groups }).waitFor();
      await wizard.getByRole('button', { name: tx.skip, exact: true }).click();
      await wizard.getByRole('button', { name: tx.skip, exact: true }).click();

      await wizard.getByText(tx.nothingChanged).waitFor();
      expect(await wizard.getByRole('button', { name: tx.later }).count()).toBe(0);
      expect(await wizard.getByRole('button').allTextContents()).toEqual([tx.close]);
      await shot(page, `cleanup-done-nothing-${lang}`);
      await wizard.getByRole('button', { name: tx.close }).click();
      await wizard.waitFor({ state: 'detached' });
      expect((await callCore(core, 'get_cleanup_undo_count')).body).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens from the settings link, which closes the settings', async () => {
    const { context, page } = await openPage(browser, core, tx.locale);
    try {
      await page.getByRole('button', { name: tx.settings, exact: true }).click();
      const settings = page.getByRole('dialog', { name: tx.settings, exact: true });
      const link = settings.getByRole('button', { name: tx.tidy });
      await link.waitFor();
      await shot(page, `cleanup-settings-link-${lang}`, link);
      await link.focus();
      await page.keyboard.press('Enter');
      const wizard = page.getByRole('dialog', { name: tx.title, exact: true });
      await wizard.getByText(tx.overview, { exact: true }).waitFor();
      expect(await settings.count()).toBe(0);
      await wizard.getByRole('button', { name: tx.later }).click();
      await wizard.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

describe('after the first setup', () => {
  it.each([
    ['opens when names, categories or groups were found: five sure rows at once', ['desert_storm.pugc', 'frost_bite.pugc', 'iron_valley.pugc', 'castle_siege.pugc', 'ember_hill.pugc'], true],
    ['stays shut when only the first playlist is to offer', [TIDY], false],
  ])('%s', async (_what, files, opens) => {
    const first = await startCore(({ root }) => writeMaps(join(root, 'UGC'), files), { markSetupDone: false });
    const { context, page, consoleWarnings } = await openPage(browser, first, 'en-US');
    try {
      const setup = page.getByRole('dialog', { name: TEXTS.en.setup, exact: true });
      await setup.waitFor();
      // The setup's scan has listed the maps by the time the user leaves it.
      await scanned(first);
      await setup.getByRole('button', { name: 'Later', exact: true }).click();
      await setup.waitFor({ state: 'detached' });
      const wizard = page.getByRole('dialog', { name: TEXTS.en.title, exact: true });
      if (opens) {
        await wizard.getByText(TEXTS.en.overview, { exact: true }).waitFor();
        await wizard.getByRole('button', { name: TEXTS.en.start }).click();
        await wizard.getByText('5 clear', { exact: true }).waitFor();
        expect(await wizard.getByRole('checkbox').count()).toBe(5);
        expect(await wizard.getByRole('button', { name: TEXTS.en.showList }).count()).toBe(0);
      } else {
        await page.waitForTimeout(800);
        expect(await page.getByRole('dialog').count()).toBe(0);
        // Opened by hand, it offers the favourites alone.
        const tools = await openFromTools(page, TEXTS.en);
        await tools.getByRole('button', { name: TEXTS.en.start }).click();
        expect(await tools.locator('.setup-title').textContent()).toBe('Tidy up library · Step 1 of 1');
      }
      expect(consoleWarnings.filter((w) => w.startsWith('Aufräumen prüfen:'))).toEqual([]);
    } finally {
      await context.close();
      await first.stop();
    }
  });
});

/** The map files of the UGC folder and its status folders, sorted. */
function filesOf(ugc: string): string[] {
  const list: string[] = [];
  for (const sub of ['', '_Archive', '_Trash', '_Standby']) {
    const dir = join(ugc, sub);
    if (!existsSync(dir)) continue;
    for (const f of readdirSync(dir)) if (f.endsWith('.pugc')) list.push(sub ? `${sub}/${f}` : f);
  }
  return list.sort();
}

const APPLIED = {
  en: {
    summary:
      '7 names adjusted · 1 category set · 1 version merged · 1 fix linked · 1 duplicate file sorted out · 1 favorite set · Playlist “Keepers” created',
    problem: 'desert_storm.pugc: The UGC folder already contains “desert storm.pugc”. Please choose a different name.',
    problemsHead: "It didn't work for these maps:",
    undoHint: 'You can undo everything with one click – later in the settings too, until you tidy up the next time.',
    undoAll: 'Undo everything',
  },
  de: {
    summary: '7 Namen angepasst · 1 Kategorie gesetzt · 1 Favorit gesetzt · Playlist „Keepers“ angelegt',
    problem: 'desert_storm.pugc: Im UGC-Ordner gibt es schon „desert storm.pugc“. Bitte einen anderen Namen wählen.',
    problemsHead: 'Bei diesen Maps hat es nicht geklappt:',
    undoHint: 'Du kannst alles mit einem Klick zurücknehmen – auch später in den Einstellungen, bis du das nächste Mal aufräumst.',
    undoAll: 'Alles rückgängig',
  },
};

/** The names step's files after it: seven renamed, one kept by the file outside the library. */
const RENAMED = ['RACE - Sky Fortress.pugc', 'castle siege.pugc', 'frost bite.pugc', 'harbor run.pugc', 'iron valley.pugc', 'RACE - night drift.pugc', 'ZOMBIE - Zombie Arena.pugc'];

// English applies every group, German declares all of them different maps;
// English undoes in the wizard, German in the settings.
describe.each(Object.entries(TEXTS))('applying the tidy-up (%s)', (lang, tx) => {
  const done = APPLIED[lang as keyof typeof APPLIED];
  const english = lang === 'en';

  it('applies every step, shows the failure, and takes everything back', async () => {
    const own = await scanned(await startCore(({ root }) => writeMaps(join(root, 'UGC'), [...NAME_FILES, ...PAIR_FILES, TIDY])));
    writeFileSync(join(own.ugc, 'Bridge Battle copy.pugc'), bytes('Bridge Battle.pugc'));
    await scanned(own);
    const { context, page, consoleErrors } = await openPage(browser, own, tx.locale);
    try {
      const wizard = await openFromTools(page, tx);
      await wizard.getByRole('button', { name: tx.start }).click();
      await wizard.getByRole('button', { name: tx.showList }).click();
      // A file outside the library has the name one row would get.
      writeFileSync(join(own.ugc, 'desert storm.pugc'), bytes('outside'));
      const before = filesOf(own.ugc);
      await wizard.getByRole('button', { name: tx.apply }).click();

      // Applied: no way back to it.
      await wizard.getByRole('heading', { name: tx.categories, exact: true }).waitFor();
      expect(await wizard.getByRole('button', { name: tx.back, exact: true }).count()).toBe(0);
      const renamed = filesOf(own.ugc);
      for (const f of ['Sky Fortress.pugc', 'castle siege.pugc', 'desert_storm.pugc', 'desert storm.pugc']) expect(renamed).toContain(f);
      expect(renamed).not.toContain('castle_siege_v3.pugc');
      await wizard.getByRole('combobox', { name: tx.pickFor }).selectOption('RACE');
      await wizard.getByRole('button', { name: tx.applyCategories }).click();

      await wizard.getByRole('heading', { name: tx.groups }).waitFor();
      expect(await wizard.getByRole('button', { name: tx.back, exact: true }).count()).toBe(0);
      if (!english) {
        for (const b of await wizard.getByRole('button', { name: tx.different }).all()) await b.click();
        expect(await wizard.getByRole('button', { name: tx.different, pressed: true }).count()).toBe(3);
      }
      // Held back until its count has been seen.
      let release!: () => void;
      const held = new Promise<void>((r) => (release = r));
      await page.route(/\/ipc\/apply_cleanup_groups$/, async (route) => {
        await held;
        await route.continue();
      });
      await wizard.getByRole('button', { name: tx.applyGroups }).click();
      const progress = wizard.locator('.work-progress');
      await progress.waitFor();
      expect(await progress.locator('.work-progress-count').textContent()).toMatch(/^0 \/ [1-9]/);
      await shot(page, `cleanup-groups-progress-${lang}`, progress);
      release();

      await wizard.getByRole('heading', { name: tx.favorites }).waitFor();
      await page.unroute(/\/ipc\/apply_cleanup_groups$/);
      await wizard.getByRole('button', { name: 'Bridge Battle', exact: true }).click();
      const playlist = wizard.getByRole('textbox', { name: tx.playlist });
      const create = wizard.getByRole('button', { name: tx.applyFavorites });
      await playlist.fill('');
      expect(await create.isEnabled()).toBe(false);
      await playlist.fill(' Keepers ');
      await create.click();

      await wizard.getByRole('heading', { name: tx.done, exact: true }).waitFor();
      expect(await wizard.locator('.cw-summary').textContent()).toBe(done.summary);
      expect(await wizard.getByText(done.problemsHead).count()).toBe(1);
      expect(await wizard.locator('.cw-problems li').allTextContents()).toEqual([done.problem]);
      expect(await wizard.getByText(done.undoHint).count()).toBe(1);
      await shot(page, `cleanup-done-${lang}`);

      // On disk: renamed, and (English) the older version archived, the copy trashed, the original of the fix archived.
      const after = filesOf(own.ugc);
      for (const f of RENAMED) expect(after).toContain(f);
      if (english) {
        expect(after.filter((f) => f.startsWith('Desert Run v1.0') || f.startsWith('Bridge Battle copy') || f === 'Canyon Clash.pugc')).toEqual([]);
        expect(after).toContain('_Trash/Bridge Battle copy.pugc');
        expect(after).toContain('_Archive/Canyon Clash.pugc');
        expect(after.filter((f) => f.startsWith('_Archive/Desert Run'))).toHaveLength(1);
      } else {
        for (const f of ['Desert Run v1.0.pugc', 'Bridge Battle copy.pugc', 'Canyon Clash.pugc']) expect(after).toContain(f);
      }
      const playlists = (await callCore(own, 'list_playlists')).body as { name: string }[];
      expect(playlists.map((p) => p.name)).toContain('Keepers');

      const count = (await callCore(own, 'get_cleanup_undo_count')).body as number;
      expect(count).toBeGreaterThan(0);
      if (english) {
        await wizard.getByRole('button', { name: done.undoAll }).click();
        const report = wizard.getByRole('status');
        await report.waitFor();
        expect(await report.textContent()).toBe(tx.undone);
        expect(await wizard.getByRole('button', { name: done.undoAll }).count()).toBe(0);
        expect(await wizard.locator('.cw-summary').count()).toBe(0);
        await shot(page, `cleanup-done-undone-${lang}`);
        await wizard.getByRole('button', { name: tx.close }).click();
      } else {
        await wizard.getByRole('button', { name: tx.close }).click();
        await wizard.waitFor({ state: 'detached' });
        await page.getByRole('button', { name: tx.settings, exact: true }).click();
        const settings = page.getByRole('dialog', { name: tx.settings, exact: true });
        await settings.getByRole('button', { name: 'Letztes Aufräumen rückgängig' }).click();
        const question = settings.getByRole('group', { name: `${count} Maps zurücksetzen?` });
        await question.waitFor();
        await shot(page, `cleanup-settings-confirm-${lang}`, question);
        await question.getByRole('button', { name: 'Zurücksetzen' }).click();
        const report = settings.getByRole('status');
        await report.waitFor();
        expect(await report.textContent()).toBe(tx.undone);
        await shot(page, `cleanup-settings-report-${lang}`, report);
        // Nothing left to undo: the link is gone.
        await settings.getByRole('button', { name: 'Letztes Aufräumen rückgängig' }).waitFor({ state: 'detached' });
      }
      // Every file is back where and as it was.
      expect(filesOf(own.ugc)).toEqual(before);
      expect((await callCore(own, 'get_cleanup_undo_count')).body).toBe(0);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
      await own.stop();
    }
  });
});

// Collections between two data folders: a sender shares a playlist through
// the export dialog and the scripted save dialog; the file lands in the
// receiver's inbox folder, where the receive dialog takes it in.
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { must, receiversLibrary, sendersLibrary } from './collectionFixtures';
import {
  browserForFile,
  coreWithLibrary,
  drag,
  mapBytes,
  openPage,
  OUTPUT_DIR,
  scriptSaveDialog,
  unexpectedErrors,
  waitFor,
  type Core,
} from './harness';

const TEXTS = {
  de: {
    locale: 'de-DE',
    share: '⇪ Als Sammlung teilen …',
    dialog: 'Als Sammlung teilen',
    sender: 'Dein Name in der Sammlung',
    title: 'Titel',
    save: 'Speichern …',
    saved: '„Zombies.vantrel“ gespeichert',
    done: 'Fertig',
  },
  en: {
    locale: 'en-US',
    share: '⇪ Share as collection …',
    dialog: 'Share as collection',
    sender: 'Your name in the collection',
    title: 'Title',
    save: 'Save …',
    saved: '“Zombies.vantrel” saved',
    done: 'Done',
  },
} as const;
type Lang = keyof typeof TEXTS;

const browser = browserForFile();

const cores: Core[] = [];
afterEach(async () => {
  for (const c of cores.splice(0)) await c.stop();
});

/** A sender whose library holds Alpha and Bravo, both in the playlist "Zombies". */
async function sender(): Promise<Core> {
  const c = await coreWithLibrary();
  cores.push(c);
  const ids = ((await must(c, 'list_local_maps')) as { id: number }[]).map((m) => m.id);
  const id = await must(c, 'create_playlist', { name: 'Zombies' });
  await must(c, 'add_to_playlist', { playlistId: id, mapIds: ids });
  return c;
}

const shot = (page: Page, name: string) => page.screenshot({ path: join(OUTPUT_DIR, `collections-${name}.png`) });

/** The page with the library's sidebar open, as a user would have left it. */
async function withSidebar(page: Page) {
  await page.evaluate(() => localStorage.setItem('pugc.libraryView', JSON.stringify({ sidebarOpen: true })));
  await page.reload();
  await page.waitForSelector('.lib-sidebar');
  await page.evaluate(() => document.fonts.ready);
}

async function openShare(page: Page, lang: Lang) {
  await withSidebar(page);
  await page.getByRole('button', { name: /^Zombies/ }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: TEXTS[lang].share }).click();
  return page.getByRole('dialog', { name: TEXTS[lang].dialog });
}

describe('sharing a playlist', () => {
  it.each(['de', 'en'] as const)('saves it through the save dialog, and keeps the inputs on a failure (%s)', async (lang) => {
    const tx = TEXTS[lang];
    const from = await sender();
    const { page, consoleErrors, context } = await openPage(browser(), from, tx.locale);
    const dest = join(from.root, 'out');
    mkdirSync(dest);
    const asked = await scriptSaveDialog(page, ['/proc/no-such-place/Zombies.vantrel', join(dest, 'Zombies')]);
    const dialog = await openShare(page, lang);
    await dialog.getByLabel(tx.sender).fill('Mara');
    await expect.poll(() => dialog.getByRole('button', { name: tx.save }).isEnabled()).toBe(true);
    await page.evaluate(() => document.fonts.ready);
    await shot(page, `export-${lang}`);

    // A place that cannot be written: the error shows in the dialog, the inputs stay.
    await dialog.getByRole('button', { name: tx.save }).click();
    await dialog.getByRole('alert').waitFor();
    expect(await dialog.getByLabel(tx.sender).inputValue()).toBe('Mara');
    expect(await dialog.getByLabel(tx.title).inputValue()).toBe('Zombies');

    await dialog.getByRole('button', { name: tx.save }).click();
    await dialog.getByText(tx.saved).waitFor();
    expect(existsSync(join(dest, 'Zombies.vantrel')) || existsSync(join(dest, 'Zombies'))).toBe(true);
    expect(asked[0]).toMatchObject({ options: { defaultPath: 'Zombies.vantrel', filters: [{ extensions: ['vantrel'] }] } });
    await shot(page, `export-saved-${lang}`);
    // The focus is on the one button; Enter closes the dialog.
    await page.keyboard.press('Enter');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');
    expect(unexpectedErrors(consoleErrors, ['export_collection'])).toEqual([]);
    await context.close();
  });

  it('fits the smallest window and is used by keyboard', async () => {
    const from = await sender();
    const { page, context } = await openPage(browser(), from, 'en-US', { width: 800, height: 600 });
    const dialog = await openShare(page, 'en');
    // The first field has the focus; Tab stays inside; Escape closes.
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.type)).toBe('radio');
    for (let i = 0; i < 12; i++) await page.keyboard.press('Tab');
    expect(await dialog.evaluate((d) => d.contains(document.activeElement))).toBe(true);
    await shot(page, 'export-small-en');
    const box = (await dialog.boundingBox())!;
    expect(box.width).toBeLessThanOrEqual(800);
    expect(box.y + box.height).toBeLessThanOrEqual(600);
    await page.keyboard.press('Escape');
    await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');
    await context.close();
  });
});

const RECEIVE = {
  de: {
    locale: 'de-DE',
    inboxButton: /^Sammlung von Mara/,
    title: 'Sammlung „Zombies“ übernehmen',
    updateTitle: 'Sammlung „Zombies“ aktualisieren',
    facts: 'Von Mara · erstellt am',
    playlistRule: 'In der Seitenleiste erscheint die Playlist „Zombies · von Mara“.',
    ruleUpdate: 'Du hast diese Sammlung schon.',
    own: 'Als eigene Playlists übernehmen',
    submit: 'Sammlung übernehmen',
    done: 'Sammlung übernommen',
    summary: '1 von 4 Maps hast du schon, 3 fehlen noch.',
    summaryAfter: '1 von 4 Maps hast du schon, 2 fehlen noch.',
    categories: 'Neue Kategorien: Night Ops',
    confirm: 'Ja, dieselbe',
    confirmed: 'Verknüpft',
    finish: 'Fertig',
    followed: 'Zombies · von Mara',
    fromCollection: 'Aus der Sammlung von Mara',
    apply: 'In Library übernehmen',
    missing: (n: string) => `${n} – fehlt dir noch`,
  },
  en: {
    locale: 'en-US',
    inboxButton: /^Collection from Mara/,
    title: 'Add collection “Zombies”',
    updateTitle: 'Update collection “Zombies”',
    facts: 'From Mara · created',
    playlistRule: 'The playlist “Zombies · from Mara” appears in the sidebar.',
    ruleUpdate: 'You already have this collection.',
    own: 'Add as my own playlists',
    submit: 'Add collection',
    done: 'Collection added',
    summary: 'You already have 1 of 4 maps, 3 are still missing.',
    summaryAfter: 'You already have 1 of 4 maps, 2 are still missing.',
    categories: 'New categories: Night Ops',
    confirm: 'Yes, the same',
    confirmed: 'Linked',
    finish: 'Done',
    followed: 'Zombies · from Mara',
    fromCollection: "From Mara's collection",
    apply: 'Add to library',
    missing: (n: string) => `${n} – you don’t have it yet`,
  },
} as const;

const inboxTab = (page: Page) => page.getByRole('tab', { name: /^Inbox/ });


describe('receiving a collection', () => {
  it.each(['de', 'en'] as const)('shares, lists it in the inbox, receives it and confirms a match (%s)', async (lang) => {
    const tx = { ...TEXTS[lang], ...RECEIVE[lang] };
    const { from } = await sendersLibrary(cores);
    const to = await receiversLibrary(cores, lang);
    // The sender shares through the dialog; the file goes straight into the receiver's inbox folder.
    const sent = await openPage(browser(), from, tx.locale);
    await scriptSaveDialog(sent.page, [join(to.inbox, 'Zombies.vantrel')]);
    const share = await openShare(sent.page, lang);
    await share.getByLabel(tx.sender).fill('Mara');
    await expect.poll(() => share.getByRole('button', { name: tx.save }).isEnabled()).toBe(true);
    await share.getByRole('button', { name: tx.save }).click();
    await share.getByText(tx.saved).waitFor();
    await sent.context.close();

    const { page, consoleErrors, context } = await openPage(browser(), to, tx.locale);
    try {
      await inboxTab(page).click();
      const button = page.getByRole('button', { name: tx.inboxButton });
      await button.waitFor({ timeout: 15_000 });
      await button.click();
      const dialog = page.getByRole('dialog', { name: tx.title });
      await dialog.getByRole('button', { name: tx.submit }).waitFor();
      const text = await dialog.textContent();
      expect(text).toContain(tx.facts);
      expect(await dialog.locator('.col-figure strong').allTextContents()).toEqual(['4', '1', '3']);
      expect(text).toContain(tx.playlistRule);
      expect(await dialog.getByRole('checkbox', { name: tx.own }).isChecked()).toBe(false);
      await page.evaluate(() => document.fonts.ready);
      await shot(page, `receive-${lang}`);

      await dialog.getByRole('button', { name: tx.submit }).click();
      await dialog.getByText(tx.done).waitFor();
      expect(await dialog.textContent()).toContain(tx.summary);
      expect(await dialog.textContent()).toContain(tx.categories);
      await shot(page, `received-${lang}`);
      await dialog.getByRole('button', { name: tx.confirm }).click();
      await dialog.getByText(tx.confirmed).waitFor();
      expect(await dialog.textContent()).toContain(tx.summaryAfter);
      await dialog.getByRole('button', { name: tx.finish }).click();

      // Opened again: the update, without the new playlists.
      await page.getByRole('button', { name: tx.inboxButton }).click();
      const again = page.getByRole('dialog', { name: tx.updateTitle });
      await again.getByText(tx.ruleUpdate, { exact: false }).waitFor();
      expect(await again.textContent()).not.toContain(tx.playlistRule);
      await page.keyboard.press('Escape');

      // A downloaded file of a missing map names the collection; taken in, the map is no longer missing.
      writeFileSync(join(to.inbox, 'Charlie.pugc'), mapBytes('Charlie'));
      const card = page.locator('.inbox-card', { hasText: 'Charlie.pugc' });
      await card.getByText(tx.fromCollection).waitFor({ timeout: 15_000 });
      await card.click();
      await page.getByRole('dialog').getByRole('button', { name: tx.apply }).click();
      await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the take-over');
      await page.getByRole('tab', { name: /^Library/ }).click();
      await withSidebar(page);
      await page.locator('.side-entry', { hasText: tx.followed }).click();
      await page.getByRole('article', { name: tx.missing('Delta') }).waitFor();
      expect(await page.getByRole('article', { name: tx.missing('Charlie') }).count()).toBe(0);
      expect(await page.getByRole('article').count()).toBe(1);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens the first of two dropped collection files and hands the map file to the inbox; a file gone before receiving fails in the dialog', async () => {
    const { from, playlist } = await sendersLibrary(cores);
    const to = await receiversLibrary(cores, 'en');
    const out = join(from.root, 'out');
    mkdirSync(out);
    for (const title of ['First', 'Second']) {
      await must(from, 'export_collection', { selection: { kind: 'playlists', ids: [playlist] }, title, sender: 'Mara', dest: join(out, `${title}.vantrel`) });
    }
    writeFileSync(join(out, 'Echo.pugc'), mapBytes('Echo'));
    const { page, consoleErrors, context } = await openPage(browser(), to, 'en-US');
    try {
      await inboxTab(page).click();
      await drag(page, 'drop', [join(out, 'First.vantrel'), join(out, 'Echo.pugc'), join(out, 'Second.vantrel')]);
      const dialog = page.getByRole('dialog', { name: 'Add collection “First”' });
      await dialog.getByRole('button', { name: 'Add collection' }).waitFor();
      expect(await page.getByRole('dialog').count()).toBe(1);
      await waitFor(async () => existsSync(join(to.inbox, 'Echo.pugc')), 'the map file in the inbox');
      expect(existsSync(join(to.inbox, 'Second.vantrel'))).toBe(false);

      rmSync(join(out, 'First.vantrel'));
      await dialog.getByRole('button', { name: 'Add collection' }).click();
      await dialog.getByRole('alert').waitFor();
      expect(await dialog.getByRole('button', { name: 'Add collection' }).count()).toBe(1);
      expect(unexpectedErrors(consoleErrors, ['receive_collection'])).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('shows a hostile sender and title as text everywhere', async () => {
    const evil = '<img src=x onerror=alert(1)>';
    const { from, playlist } = await sendersLibrary(cores);
    const to = await receiversLibrary(cores, 'en');
    await must(from, 'export_collection', { selection: { kind: 'playlists', ids: [playlist] }, title: '<sender/>', sender: evil, dest: join(to.inbox, 'evil.vantrel') });
    const { page, consoleErrors, context } = await openPage(browser(), to, 'en-US');
    const alerts: string[] = [];
    page.on('dialog', (d) => {
      alerts.push(d.message());
      void d.dismiss();
    });
    try {
      await inboxTab(page).click();
      const button = page.getByRole('button', { name: `Collection from ${evil}` });
      await button.waitFor({ timeout: 15_000 });
      expect(await button.textContent()).toContain('“<sender/>”');
      await button.click();
      const dialog = page.getByRole('dialog', { name: 'Add collection “<sender/>”' });
      await dialog.getByRole('button', { name: 'Add collection' }).waitFor();
      expect(await dialog.textContent()).toContain(`From ${evil} · created`);
      expect(await dialog.textContent()).toContain(`“Zombies · from ${evil}”`);
      await dialog.getByRole('button', { name: 'Add collection' }).click();
      await dialog.getByText('Collection added').waitFor();
      await dialog.getByRole('button', { name: /^(Later|Done)$/ }).click();
      await page.getByRole('tab', { name: /^Library/ }).click();
      await withSidebar(page);
      // The following playlist's name keeps to 40 characters: the suffix stays whole, the base is cut.
      await page.locator('.side-entry', { hasText: `Zomb · from ${evil}` }).click({ button: 'right' });
      await page.getByRole('menuitem', { name: `✕ Remove collection from ${evil} …` }).click();
      await page.getByRole('dialog', { name: `Remove the collection “<sender/>” from ${evil}?` }).waitFor();
      expect(await page.locator('img[src="x"]').count()).toBe(0);
      expect(alerts).toEqual([]);
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

/** Presses Tab until the focus is on the control that reads `name`. */
async function tabTo(page: Page, name: string) {
  for (let i = 0; i < 30; i++) {
    await page.keyboard.press('Tab');
    if ((await page.evaluate(() => document.activeElement?.textContent?.trim())) === name) return;
  }
  throw new Error(`no tab stop "${name}"`);
}

describe('the receive dialog in the smallest window', () => {
  it.each(['de', 'en'] as const)('fits, and is used by keyboard from opening to the confirmed match (%s)', async (lang) => {
    const tx = { ...TEXTS[lang], ...RECEIVE[lang] };
    const { from, playlist } = await sendersLibrary(cores);
    const to = await receiversLibrary(cores, lang);
    await must(from, 'export_collection', { selection: { kind: 'playlists', ids: [playlist] }, title: 'Zombies', sender: 'Mara', dest: join(to.inbox, 'Zombies.vantrel') });
    const { page, consoleErrors, context } = await openPage(browser(), to, tx.locale, { width: 800, height: 600 });
    try {
      await inboxTab(page).click();
      const button = page.getByRole('button', { name: tx.inboxButton });
      await button.waitFor({ timeout: 15_000 });
      await button.focus();
      await page.keyboard.press('Enter');
      const dialog = page.getByRole('dialog', { name: tx.title });
      await dialog.getByRole('button', { name: tx.submit }).waitFor();
      await page.evaluate(() => document.fonts.ready);
      const box = (await dialog.boundingBox())!;
      expect(box.width).toBeLessThanOrEqual(800);
      expect(box.y + box.height).toBeLessThanOrEqual(600);
      // The first field has the focus once the preview is there.
      expect(await dialog.getByRole('checkbox', { name: tx.own }).evaluate((el) => el === document.activeElement)).toBe(true);
      await shot(page, `receive-small-${lang}`);

      // Tab stays inside; Space ticks the own-playlists box, which hides the rule about the followed playlist.
      for (let i = 0; i < 8; i++) await page.keyboard.press('Tab');
      expect(await dialog.evaluate((d) => d.contains(document.activeElement))).toBe(true);
      const ownBox = dialog.getByRole('checkbox', { name: tx.own });
      await ownBox.focus();
      await page.keyboard.press('Space');
      expect(await ownBox.isChecked()).toBe(true);
      expect(await dialog.textContent()).not.toContain(tx.playlistRule);
      await page.keyboard.press('Space');
      expect(await dialog.textContent()).toContain(tx.playlistRule);

      await tabTo(page, tx.submit);
      await page.keyboard.press('Enter');
      await dialog.getByText(tx.done).waitFor();
      // The one footer button has the focus; the match is reached by Tab and confirmed by Enter.
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe(lang === 'de' ? 'Später' : 'Later');
      const after = (await dialog.boundingBox())!;
      expect(after.y + after.height).toBeLessThanOrEqual(600);
      await shot(page, `received-small-${lang}`);
      await tabTo(page, tx.confirm);
      await page.keyboard.press('Enter');
      await dialog.getByText(tx.confirmed).waitFor();
      // The row's button is gone; the focus waits on the closing button, now reading Done.
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe(tx.finish);
      await page.keyboard.press('Enter');
      await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');

      // Opened again and left by Escape.
      await button.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('dialog', { name: tx.updateTitle }).waitFor();
      await page.keyboard.press('Escape');
      await waitFor(async () => (await page.getByRole('dialog').count()) === 0, 'the dialog to close');
      expect(unexpectedErrors(consoleErrors)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

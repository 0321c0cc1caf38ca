// The library tab as a user meets it, end to end: `vantrel --serve` on 300
// and on 10,000 generated maps (a real scan, then realistic content through
// the commands: categories from the names, creators, tags, ratings,
// favourites, a tenth with source texts), each run a fresh process and a
// page opened fresh in headless chromium, the two sizes alternated, five
// runs each. Per run it measures:
//   - first cards: from the end of the `list_local_maps` response to the
//     first painted card, and that the listing was fetched once;
//   - scrolling the whole grid at the smallest tile size with the sidebar
//     open: the longest task (long-task entries, so 0 means none over 50 ms),
//     the longest gap between frames, and the cards in view at every stop
//     (none may be empty);
//   - 30 s idle with the inbox polling every 5 s: the longest task, and the
//     page's main-thread time per poll: CDP's TaskDuration sampled every
//     100 ms, its rise over the half second from each poll's request, less
//     what the page spends in as long a time between polls.
// A second test opens a playlist that follows a received collection of
// 2,000 maps of which 1,500 are missing, against an own playlist of its 500
// present maps in the same library, alternated, five runs each: the time
// from the click on the sidebar entry to the first cards in view and to the
// whole view (for the followed playlist, its missing cards in the grid),
// then scrolling the followed playlist's whole grid.
// Run from ui/ after a build: npx vitest run --config vitest.bench.config.ts library_grid
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { callCore, launchBrowser, startCore } from '../ui/e2e/harness';

declare const it: (name: string, fn: () => Promise<void>, timeout?: number) => void;

// Fewer runs or a shorter idle only to try the benchmark out: GRID_BENCH_RUNS, GRID_BENCH_IDLE_MS.
const RUNS = Number(process.env.GRID_BENCH_RUNS ?? 5);
const IDLE_MS = Number(process.env.GRID_BENCH_IDLE_MS ?? 30_000);
const SIZES = [300, 10_000] as const;

const MODES = ['TDM', 'Zombie', 'Race', 'Parkour', 'Hide and Seek', 'Gungame', 'FFA', 'Training', 'Bomb', 'Conquest', 'Rush', 'Fun'];
const PLACES = ['Harbor', 'Canyon', 'Warehouse', 'Rooftops', 'Desert Town', 'Castle', 'Factory', 'Island', 'Bunker', 'Village'];
const CREATORS = Array.from({ length: 180 }, (_, i) => `Maker${String(i).padStart(3, '0')}`);
const TAGS = ['funny', 'with friends', 'training', 'hard', 'quick', 'big', 'night', 'classic', 'new', 'favourite of the week'];

const fileName = (i: number) =>
  `${MODES[i % MODES.length]} ${PLACES[(i * 7) % PLACES.length]} ${String(i).padStart(5, '0')} by ${CREATORS[(i * 13) % CREATORS.length]}.pugc`;

const DESCRIPTION = (i: number) =>
  `## ${PLACES[i % PLACES.length]}\n\n` +
  'A map for evenings with friends: two teams, short rounds, a few surprises on the way. '.repeat(12) +
  `\n\n- Players: ${2 + (i % 30)}\n- Rounds: ${3 + (i % 5)}\n`;

/** Builds the catalog of `count` maps once; each run copies it into a fresh core. */
async function buildLibrary(count: number): Promise<string> {
  const core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (let i = 1; i <= count; i++) writeFileSync(join(ugc, fileName(i)), `map ${i}\n`);
  });
  try {
    const must = async (name: string, args: unknown = {}) => {
      const r = await callCore(core, name, args);
      if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
      return r.body;
    };
    await must('rescan_library');
    const ids = ((await must('list_local_maps')) as { id: number }[]).map((m) => m.id);
    for (let t = 0; t < TAGS.length; t++) await must('add_map_tag', { ids: ids.filter((_, i) => (i + t) % 4 === 0), tag: TAGS[t] });
    for (let r = 1; r <= 5; r++) await must('set_map_rating', { ids: ids.filter((_, i) => i % 7 === r), rating: r });
    for (const id of ids.filter((_, i) => i % 50 === 0)) await must('set_favorite', { mapId: id, on: true });
    // A tenth with the texts of their source page.
    for (const [n, id] of ids.entries()) {
      if (n % 10 !== 0) continue;
      await must('update_map_metadata', {
        id,
        update: {
          displayName: null, creator: null, version: `1.${n % 9}`, notes: null, rating: null, tags: [TAGS[n % TAGS.length]],
          sourceUrl: `https://www.curseforge.com/pubg/custom-maps/map-${id}`,
          summary: 'Short rounds, two teams, and a few surprises.', description: DESCRIPTION(n),
        },
      });
    }
    // The core is idle now: the catalog and its write-ahead log copy as one state.
    const kept = mkdtempSync(join(tmpdir(), 'vantrel-grid-bench-'));
    cpSync(core.root, kept, { recursive: true, preserveTimestamps: true });
    return kept;
  } finally {
    await core.stop();
  }
}

/** Scrolls the grid from top to bottom by 0.9 of a screen per step, two frames per stop; in the page. */
async function scrollWholeGrid() {
  const w = window as unknown as { __tasks: number[] };
  w.__tasks = [];
  const sc = document.querySelector('.lib-main') as HTMLElement;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(null)));
  let scrollFrame = 0;
  let mostCards = 0;
  let emptyStops = 0;
  let last = performance.now();
  for (;;) {
    const end = sc.scrollTop + sc.clientHeight >= sc.scrollHeight - 2;
    await frame();
    // What is drawn where the grid shows, after the scroll's frame.
    await frame();
    const now = performance.now();
    scrollFrame = Math.max(scrollFrame, (now - last) / 2);
    last = now;
    const box = sc.getBoundingClientRect();
    const cards = [...document.querySelectorAll('.map-card')];
    const inView = cards.filter((c) => {
      const r = c.getBoundingClientRect();
      return r.bottom > box.top + 120 && r.top < box.bottom;
    }).length;
    if (inView === 0) emptyStops++;
    mostCards = Math.max(mostCards, cards.length);
    if (end) break;
    sc.scrollTop += Math.round(sc.clientHeight * 0.9);
  }
  await new Promise((r) => setTimeout(r, 200));
  return { scrollTask: Math.max(0, ...w.__tasks), scrollFrame, mostCards, emptyStops };
}

interface Figures {
  firstCards: number;
  listings: number;
  listingBytes: number;
  scrollTask: number;
  scrollFrame: number;
  mostCards: number;
  emptyStops: number;
  idleTask: number;
  polls: number;
  msPerPoll: number;
}

async function measure(browser: Browser, prepared: string): Promise<Figures> {
  // The files keep their times, so the start's scan finds the library unchanged, as a user's would be.
  const core = await startCore(({ root }) => cpSync(prepared, root, { recursive: true, preserveTimestamps: true }));
  try {
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1440, height: 900 } });
    await context.addInitScript(() => {
      // The smallest tile size and the sidebar open, as a user would have stored them.
      localStorage.setItem('pugc.libraryView', JSON.stringify({ tileSize: 160, sidebarOpen: true }));
      const w = window as unknown as { __firstCard: number; __tasks: number[] };
      w.__firstCard = 0;
      w.__tasks = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) w.__tasks.push(e.duration);
      }).observe({ type: 'longtask', buffered: true });
      const mo = new MutationObserver(() => {
        if (w.__firstCard || !document.querySelector('.map-card')) return;
        mo.disconnect();
        // The paint that shows the card follows the next animation frame.
        requestAnimationFrame(() => setTimeout(() => (w.__firstCard = performance.now()), 0));
      });
      mo.observe(document, { childList: true, subtree: true });
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.goto(core.url);
    await page.waitForFunction(() => (window as unknown as { __firstCard: number }).__firstCard > 0, null, { timeout: 120_000 });
    await page.waitForFunction(() => !document.querySelector('.lib-banner button[disabled]'), null, { timeout: 120_000 });
    const first = await page.evaluate(() => {
      const listings = performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ipc/list_local_maps')) as PerformanceResourceTiming[];
      return {
        firstCards: (window as unknown as { __firstCard: number }).__firstCard - listings[0].responseEnd,
        listings: listings.length,
        listingBytes: listings[0].decodedBodySize,
      };
    });
    await page.waitForTimeout(300);

    const scrolled = await page.evaluate(scrollWholeGrid);

    // Idle: the inbox polls in the background; the page should not feel them.
    await page.evaluate(() => ((window as unknown as { __tasks: number[] }).__tasks = []));
    const pollTimes: number[] = [];
    cdp.on('Network.requestWillBeSent', (e: { timestamp: number; request: { url: string } }) => {
      if (e.request.url.endsWith('/ipc/list_inbox_files')) pollTimes.push(e.timestamp);
    });
    await cdp.send('Network.enable');
    const samples: { at: number; task: number }[] = [];
    const until = Date.now() + IDLE_MS;
    while (Date.now() < until) {
      const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
      const value = (name: string) => metrics.find((m) => m.name === name)!.value;
      samples.push({ at: value('Timestamp'), task: value('TaskDuration') });
      await new Promise((r) => setTimeout(r, 100));
    }
    const idle = await page.evaluate(() => ({
      idleTask: Math.max(0, ...(window as unknown as { __tasks: number[] }).__tasks),
      listings: performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ipc/list_local_maps')).length,
    }));
    await context.close();
    return { ...first, listings: idle.listings, ...scrolled, idleTask: idle.idleTask, ...pollCost(samples, pollTimes) };
  } finally {
    await core.stop();
  }
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Each poll's main-thread time: the rise of TaskDuration over the half second from its request, less the page's own rate between polls. */
function pollCost(samples: { at: number; task: number }[], polls: number[]): { polls: number; msPerPoll: number } {
  const near = (t: number) => polls.some((p) => t > p - 0.2 && t < p + 0.7);
  const rates: number[] = [];
  for (let i = 1; i < samples.length; i++) {
    if (!near(samples[i - 1].at) && !near(samples[i].at)) rates.push((samples[i].task - samples[i - 1].task) / (samples[i].at - samples[i - 1].at));
  }
  const rate = rates.length > 0 ? median(rates) : 0;
  const costs: number[] = [];
  for (const p of polls) {
    const before = [...samples].reverse().find((s) => s.at <= p - 0.05);
    const after = samples.find((s) => s.at >= p + 0.5);
    if (before && after) costs.push((after.task - before.task - rate * (after.at - before.at)) * 1000);
  }
  return { polls: costs.length, msPerPoll: costs.length > 0 ? median(costs) : NaN };
}

it('library grid', async () => {
  const prepared = new Map<number, string>();
  for (const n of SIZES) prepared.set(n, await buildLibrary(n));
  const browser = await launchBrowser();
  const runs = new Map<number, Figures[]>(SIZES.map((n) => [n, []]));
  try {
    for (let r = 0; r < RUNS; r++) {
      for (const n of SIZES) runs.get(n)!.push(await measure(browser, prepared.get(n)!));
    }
  } finally {
    await browser.close();
    for (const dir of prepared.values()) rmSync(dir, { recursive: true, force: true });
  }
  const summary = new Map<number, Record<keyof Figures, number>>();
  for (const n of SIZES) {
    const f = runs.get(n)!;
    const pick = (k: keyof Figures, how: 'median' | 'max') => (how === 'max' ? Math.max(...f.map((x) => x[k])) : median(f.map((x) => x[k])));
    const s = {
      firstCards: pick('firstCards', 'median'),
      listings: pick('listings', 'max'),
      listingBytes: pick('listingBytes', 'median'),
      scrollTask: pick('scrollTask', 'max'),
      scrollFrame: pick('scrollFrame', 'median'),
      mostCards: pick('mostCards', 'max'),
      emptyStops: pick('emptyStops', 'max'),
      idleTask: pick('idleTask', 'max'),
      polls: pick('polls', 'median'),
      msPerPoll: pick('msPerPoll', 'median'),
    };
    summary.set(n, s);
    console.log(
      `${String(n).padStart(6)} maps (listing ${(s.listingBytes / 1e6).toFixed(1)} MB): first cards ${f.map((x) => x.firstCards.toFixed(0)).join(', ')} ms ` +
        `(median ${s.firstCards.toFixed(0)}); listings fetched ${s.listings}; scrolling: longest task ${s.scrollTask.toFixed(0)} ms ` +
        `(0: none over 50 ms), frame median ${s.scrollFrame.toFixed(0)} ms, at most ${s.mostCards} cards drawn, ${s.emptyStops} empty stops; ` +
        `idle ${IDLE_MS / 1000} s: longest task ${s.idleTask.toFixed(0)} ms, ${s.polls} polls, ${s.msPerPoll.toFixed(1)} ms of the page per poll`,
    );
  }
  const small = summary.get(SIZES[0])!;
  const large = summary.get(SIZES[1])!;
  const ratio = large.firstCards / Math.max(1, small.firstCards);
  const met = (ok: boolean) => (ok ? 'met' : 'missed');
  console.log(
    `goals: first cards at 10,000 within 1.5x of 300: ${ratio.toFixed(2)}x (${met(ratio <= 1.5)}); ` +
      `no task over 50 ms while scrolling or idle: ${met(Math.max(large.scrollTask, large.idleTask, small.scrollTask, small.idleTask) <= 50)}; ` +
      `listing fetched once: ${met(large.listings === 1 && small.listings === 1)}; ` +
      `a poll under 5 ms: ${met(large.msPerPoll < 5)}; no empty stop while scrolling: ${met(large.emptyStops + small.emptyStops === 0)}`,
  );
}, 3_600_000);

const FOLLOWED = 2_000;
const PRESENT_EVERY = 4;

/**
 * A receiver's folder: 500 of the sender's 2,000 map files, an own playlist
 * "Present" of them, and the sender's playlist "Big" of all 2,000 received,
 * so that it follows the collection with 1,500 maps missing.
 */
async function buildFollowed(): Promise<string> {
  const from = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (let i = 1; i <= FOLLOWED; i++) writeFileSync(join(ugc, fileName(i)), `map ${i}\n`);
  });
  const file = join(from.root, 'Big.vantrel');
  try {
    await must(from, 'rescan_library');
    const ids = ((await must(from, 'list_local_maps')) as { id: number }[]).map((m) => m.id);
    const big = await must(from, 'create_playlist', { name: 'Big' });
    await must(from, 'add_to_playlist', { playlistId: big, mapIds: ids });
    await must(from, 'export_collection', { selection: { kind: 'playlists', ids: [big] }, title: 'Big', sender: 'Bench', dest: file });
    const to = await startCore(({ root }) => {
      const ugc = join(root, 'UGC');
      mkdirSync(ugc, { recursive: true });
      for (let i = PRESENT_EVERY; i <= FOLLOWED; i += PRESENT_EVERY) writeFileSync(join(ugc, fileName(i)), `map ${i}\n`);
    });
    try {
      await must(to, 'rescan_library');
      // The followed playlist is named in the receiver's language, the page's.
      await must(to, 'set_language', { language: 'en' });
      const own = ((await must(to, 'list_local_maps')) as { id: number }[]).map((m) => m.id);
      const present = await must(to, 'create_playlist', { name: 'Present' });
      await must(to, 'add_to_playlist', { playlistId: present, mapIds: own });
      const got = (await must(to, 'receive_collection', { path: file, ownPlaylists: false })) as { have: number; missing: number };
      if (got.have !== FOLLOWED / PRESENT_EVERY || got.missing !== FOLLOWED - FOLLOWED / PRESENT_EVERY) {
        throw new Error(`received ${JSON.stringify(got)}`);
      }
      const kept = mkdtempSync(join(tmpdir(), 'vantrel-grid-bench-'));
      cpSync(to.root, kept, { recursive: true, preserveTimestamps: true });
      return kept;
    } finally {
      await to.stop();
    }
  } finally {
    await from.stop();
  }
}

async function must(core: Awaited<ReturnType<typeof startCore>>, name: string, args: unknown = {}) {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body;
}

interface ViewFigures {
  firstCards: number;
  whole: number;
  items: number;
  /** The missing list's request, from its start to its last byte (0 for an own playlist). */
  missingCall: number;
}

/** Clicks a sidebar entry; in the page: the time to the first card in view, and until the grid holds `items` cells. */
async function openPlaylistView({ name, items }: { name: string; items: number }): Promise<ViewFigures> {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(null)));
  const entry = [...document.querySelectorAll<HTMLElement>('.side-entry')].find((e) => e.querySelector('.side-name')?.textContent === name)!;
  const sc = document.querySelector('.lib-main') as HTMLElement;
  const t0 = performance.now();
  entry.click();
  const grid = () => document.querySelector<HTMLElement>('.map-grid');
  for (;;) {
    await frame();
    const title = document.querySelector('.lib-title')?.textContent;
    const box = sc.getBoundingClientRect();
    const inView = [...document.querySelectorAll('.map-card')].some((c) => {
      const r = c.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
    if (title === name && inView) break;
  }
  const firstCards = performance.now() - t0;
  // The grid is as tall as its rows: the cells it holds follow from its height, its row height and its columns.
  const cells = () => {
    const g = grid();
    const cell = g?.querySelector<HTMLElement>('.grid-cell');
    if (!g || !cell) return 0;
    const top = cell.style.transform.split(',')[1];
    const columns = [...g.querySelectorAll<HTMLElement>('.grid-cell')].filter((c) => c.style.transform.split(',')[1] === top).length;
    return Math.round((g.offsetHeight + 14) / (cell.offsetHeight + 14)) * columns;
  };
  while (cells() < items - 30) await frame();
  const whole = performance.now() - t0;
  const calls = performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/ipc/collection_missing') && e.startTime >= t0);
  const call = calls[calls.length - 1] as PerformanceResourceTiming | undefined;
  return { firstCards, whole, items: cells(), missingCall: call ? call.responseEnd - call.startTime : 0 };
}

it('following playlist', async () => {
  const prepared = await buildFollowed();
  const browser = await launchBrowser();
  const runs = { followed: [] as ViewFigures[], own: [] as ViewFigures[], scroll: [] as { scrollTask: number; emptyStops: number }[] };
  try {
    for (let r = 0; r < RUNS; r++) {
      const core = await startCore(({ root }) => cpSync(prepared, root, { recursive: true, preserveTimestamps: true }));
      try {
        const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1440, height: 900 } });
        await context.addInitScript(() => {
          localStorage.setItem('pugc.libraryView', JSON.stringify({ tileSize: 160, sidebarOpen: true }));
          const w = window as unknown as { __tasks: number[] };
          w.__tasks = [];
          new PerformanceObserver((l) => {
            for (const e of l.getEntries()) w.__tasks.push(e.duration);
          }).observe({ type: 'longtask', buffered: true });
        });
        const page = await context.newPage();
        await page.goto(core.url);
        await page.waitForSelector('.map-card');
        await page.waitForFunction(() => !document.querySelector('.lib-banner button[disabled]'), null, { timeout: 120_000 });
        // Each view opened from all maps, the two alternated, the order turned every run.
        const order = r % 2 === 0 ? (['followed', 'own'] as const) : (['own', 'followed'] as const);
        for (const which of order) {
          await page.locator('.side-entry', { hasText: 'All maps' }).first().click();
          await page.waitForTimeout(300);
          const view =
            which === 'followed'
              ? { name: 'Big · from Bench', items: FOLLOWED }
              : { name: 'Present', items: FOLLOWED / PRESENT_EVERY };
          runs[which].push(await page.evaluate(openPlaylistView, view));
        }
        await page.locator('.side-entry', { hasText: 'Big · from Bench' }).first().click();
        await page.waitForTimeout(500);
        await page.evaluate(() => ((document.querySelector('.lib-main') as HTMLElement).scrollTop = 0));
        runs.scroll.push(await page.evaluate(scrollWholeGrid));
        await context.close();
      } finally {
        await core.stop();
      }
    }
  } finally {
    await browser.close();
    rmSync(prepared, { recursive: true, force: true });
  }
  const med = (k: keyof ViewFigures, f: ViewFigures[]) => median(f.map((x) => x[k]));
  const followedWhole = med('whole', runs.followed);
  const ownWhole = med('whole', runs.own);
  const ratio = followedWhole / Math.max(1, ownWhole);
  const scrollTask = Math.max(...runs.scroll.map((s) => s.scrollTask));
  const emptyStops = Math.max(...runs.scroll.map((s) => s.emptyStops));
  console.log(
    `followed playlist of ${FOLLOWED} (${FOLLOWED / PRESENT_EVERY} present): first cards ${runs.followed.map((x) => x.firstCards.toFixed(0)).join(', ')} ms, ` +
      `whole view ${runs.followed.map((x) => x.whole.toFixed(0)).join(', ')} ms (median ${followedWhole.toFixed(0)}, ${med('items', runs.followed)} cells; ` +
      `the missing list's request ${runs.followed.map((x) => x.missingCall.toFixed(0)).join(', ')} ms of it, 0 when the cards came from the list fetched beforehand); ` +
      `own playlist of its present maps: first cards ${runs.own.map((x) => x.firstCards.toFixed(0)).join(', ')} ms, ` +
      `whole view ${runs.own.map((x) => x.whole.toFixed(0)).join(', ')} ms (median ${ownWhole.toFixed(0)}); ` +
      `scrolling the followed grid: longest task ${scrollTask.toFixed(0)} ms, ${emptyStops} empty stops`,
  );
  const met = (ok: boolean) => (ok ? 'met' : 'missed');
  console.log(
    `goals: followed view within 1.3x of the own playlist: ${ratio.toFixed(2)}x (${met(ratio <= 1.3)}); ` +
      `no task over 50 ms while scrolling: ${met(scrollTask <= 50)}; no empty stop: ${met(emptyStops === 0)}`,
  );
}, 3_600_000);

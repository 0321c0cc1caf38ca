// The library grid on a large library, end to end: `vantrel --serve` on
// 1,000 and on 10,000 generated maps (scanned before the page opens), the
// page in headless chromium. Measures the time from the arrival of the
// listing (the end of the `list_local_maps` response) to the first painted
// card, and, at the smallest tile size, the longest task and the longest
// gap between frames while scrolling the whole grid from top to bottom.
// Run from ui/: npx vitest run --config vitest.bench.config.ts
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { callCore, launchBrowser, startCore } from '../ui/e2e/harness';

declare const it: (name: string, fn: () => Promise<void>, timeout?: number) => void;

interface Figures {
  firstGrid: number;
  longestTask: number;
  longestFrame: number;
  cards: number;
}

async function measure(count: number): Promise<Figures> {
  const core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (let i = 1; i <= count; i++) {
      writeFileSync(join(ugc, `Map ${String(i).padStart(5, '0')} by Maker ${i % 37}.pugc`), `map ${i}\n`);
    }
  });
  const browser = await launchBrowser();
  try {
    await callCore(core, 'rescan_library');
    const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1440, height: 900 } });
    await context.addInitScript(() => {
      // The smallest tile size and the sidebar as a user would have stored them.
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
    await page.goto(core.url);
    await page.waitForFunction(() => (window as unknown as { __firstCard: number }).__firstCard > 0, null, { timeout: 60_000 });
    const firstGrid = await page.evaluate(() => {
      const listing = performance
        .getEntriesByType('resource')
        .find((e) => e.name.endsWith('/ipc/list_local_maps')) as PerformanceResourceTiming;
      return (window as unknown as { __firstCard: number }).__firstCard - listing.responseEnd;
    });
    // Let the scan after the first showing and its second listing settle.
    await page.waitForFunction(() => !document.querySelector('.lib-banner button[disabled]'), null, { timeout: 60_000 });
    await page.waitForTimeout(500);
    const scrolled = await page.evaluate(async () => {
      const w = window as unknown as { __tasks: number[] };
      w.__tasks = [];
      const sc = document.querySelector('.lib-main') as HTMLElement;
      let longestFrame = 0;
      let last = performance.now();
      let cards = 0;
      while (sc.scrollTop + sc.clientHeight < sc.scrollHeight - 2) {
        sc.scrollTop += Math.round(sc.clientHeight * 0.9);
        await new Promise((r) => requestAnimationFrame(() => r(null)));
        const now = performance.now();
        longestFrame = Math.max(longestFrame, now - last);
        last = now;
        cards = Math.max(cards, document.querySelectorAll('.map-card').length);
      }
      await new Promise((r) => setTimeout(r, 200));
      return { longestTask: Math.max(0, ...w.__tasks), longestFrame, cards };
    });
    await context.close();
    return { firstGrid, ...scrolled };
  } finally {
    await browser.close();
    await core.stop();
  }
}

it('library grid', async () => {
  const small = await measure(1000);
  const large = await measure(10000);
  const row = (n: number, f: Figures) =>
    `${String(n).padStart(6)} maps: first grid ${f.firstGrid.toFixed(0).padStart(4)} ms, ` +
    `longest task while scrolling ${f.longestTask.toFixed(0)} ms (0: none over 50 ms), ` +
    `longest frame ${f.longestFrame.toFixed(0)} ms, at most ${f.cards} cards drawn`;
  console.log(row(1000, small));
  console.log(row(10000, large));
  const ratio = large.firstGrid / Math.max(1, small.firstGrid);
  console.log(
    `goals: first grid under 300 ms (${large.firstGrid < 300 ? 'met' : 'missed'}); ` +
      `no task over 50 ms while scrolling (${large.longestTask <= 50 ? 'met' : 'missed'}); ` +
      `10x the maps under 2x the first-grid time: ${ratio.toFixed(2)}x (${ratio < 2 ? 'met' : 'missed'})`,
  );
}, 600_000);

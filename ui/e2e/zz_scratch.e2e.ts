import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { callCore, launchBrowser, openPage, startCore } from './harness';
const OUT = process.env.SHOTS ?? '/tmp/i37shots';
it('look', async () => {
  const core = await startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    for (let i = 1; i <= 300; i++) writeFileSync(join(ugc, `Map ${String(i).padStart(3, '0')} by Maker ${i % 7}.pugc`), `map ${i}\n`);
  });
  await callCore(core, 'rescan_library');
  const browser = await launchBrowser();
  for (const [w, h] of [[800, 600], [1280, 800], [1920, 1080]]) {
    const { context, page } = await openPage(browser, core, 'en-US', { width: w, height: h });
    await page.locator('.map-card').first().waitFor();
    await page.waitForTimeout(500);
    await page.screenshot({ path: `${OUT}/before-${w}.png` });
    const info = await page.evaluate(() => {
      const sc = document.querySelector('.lib-main') as HTMLElement;
      const grid = document.querySelector('.map-grid') as HTMLElement;
      const cards = [...document.querySelectorAll('.grid-cell')].map((c) => (c as HTMLElement).getBoundingClientRect());
      const maxRight = Math.max(...cards.map((r) => r.right));
      return { gridTop: grid.getBoundingClientRect().top, gridW: grid.clientWidth, scW: sc.clientWidth, maxRight, n: cards.length };
    });
    console.log(w, h, JSON.stringify(info));
    await page.evaluate(() => { (document.querySelector('.lib-main') as HTMLElement).scrollTop = 2000; });
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${OUT}/before-${w}-scrolled.png` });
    await context.close();
  }
  await browser.close();
  await core.stop();
}, 120000);

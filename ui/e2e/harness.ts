// Starts `vantrel --serve` on temporary folders and opens its page in
// headless chromium. VANTREL_BIN names the binary; VANTREL_E2E_OUTPUT the
// folder for screenshots and measurements (default: ui/e2e-output);
// VANTREL_UI_DIST the built interface (default: ui/dist).
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type ConsoleMessage, type Page } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const UI_DIR = resolve(here, '..');
export const OUTPUT_DIR = process.env.VANTREL_E2E_OUTPUT ?? join(UI_DIR, 'e2e-output');
/** The built interface that the binary embeds (the build folder's ui/dist). */
export const DIST_DIR = process.env.VANTREL_UI_DIST ?? join(UI_DIR, 'dist');
const BIN = process.env.VANTREL_BIN ?? resolve(UI_DIR, '..', 'build', 'src', 'vantrel');
const CHROMIUM = process.env.VANTREL_CHROMIUM ?? '/usr/bin/chromium';
export const APP_ID = 'de.kestrawn.vantrel';

export interface Core {
  url: string;
  token: string;
  origin: string;
  root: string;
  dataDir: string;
  stop: () => Promise<void>;
}

export interface Folders {
  root: string;
  dataDir: string;
}

/** Temporary folders; `prepare` may put files into the data folder before the start. */
export async function startCore(prepare?: (f: Folders) => void): Promise<Core> {
  const root = mkdtempSync(join(tmpdir(), 'vantrel-e2e-'));
  const dataHome = join(root, 'data');
  const stateHome = join(root, 'state');
  const ugc = join(root, 'UGC');
  const dataDir = join(dataHome, APP_ID);
  for (const d of [dataHome, stateHome, ugc, join(root, 'home')]) mkdirSync(d, { recursive: true });
  prepare?.({ root, dataDir });

  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: join(root, 'home'),
    XDG_DATA_HOME: dataHome,
    XDG_STATE_HOME: stateHome,
    XDG_CONFIG_HOME: join(root, 'config'),
    QUORVIK_UGC_FOLDER: ugc,
    QUORVIK_INBOX_FOLDER: join(root, 'inbox'),
    LANG: 'C.UTF-8',
  };
  const child = spawn(BIN, ['--serve'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (b: Buffer) => {
    stderr += b.toString();
  });
  const url = await new Promise<string>((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`vantrel printed no address in 20 s\n${out}\n${stderr}`)), 20_000);
    child.stdout!.on('data', (b: Buffer) => {
      out += b.toString();
      const m = /http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{64}/.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(m[0]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`vantrel ended with ${code}\n${out}\n${stderr}`));
    });
  });
  const token = url.split('#token=')[1];
  return {
    url,
    token,
    origin: new URL(url).origin,
    root,
    dataDir,
    stop: () => stopChild(child, root),
  };
}

async function stopChild(child: ChildProcess, root: string) {
  if (child.exitCode === null) {
    const gone = new Promise((r) => child.once('exit', r));
    child.kill('SIGTERM');
    const t = setTimeout(() => child.kill('SIGKILL'), 5_000);
    await gone;
    clearTimeout(t);
  }
  rmSync(root, { recursive: true, force: true });
}

export async function launchBrowser(): Promise<Browser> {
  // playwright-core starts chromium without its sandbox, which running as root needs.
  return chromium.launch({ executablePath: CHROMIUM, headless: true });
}

export interface OpenedPage {
  context: BrowserContext;
  page: Page;
  consoleErrors: string[];
  consoleWarnings: string[];
}

export async function openPage(browser: Browser, core: Core, locale: string): Promise<OpenedPage> {
  const context = await browser.newContext({ locale, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const consoleErrors: string[] = [];
  const consoleWarnings: string[] = [];
  page.on('console', (m: ConsoleMessage) => {
    if (m.type() === 'error') consoleErrors.push(`${m.text()} @ ${m.location().url}`);
    if (m.type() === 'warning') consoleWarnings.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(`pageerror: ${e.message}`));
  await page.goto(core.url);
  await page.waitForSelector('.app-header');
  return { context, page, consoleErrors, consoleWarnings };
}

/** Calls a command from inside the page, as the interface does, with the launch token. */
export async function callInPage(page: Page, core: Core, name: string, args: unknown = {}) {
  return page.evaluate(
    async ({ name, args, token }) => {
      const res = await fetch(`/ipc/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Vantrel-Token': token },
        body: JSON.stringify(args),
      });
      return { status: res.status, body: await res.json() };
    },
    { name, args, token: core.token },
  );
}

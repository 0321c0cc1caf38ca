// Starts `vantrel --serve` on temporary folders and opens its page in
// headless chromium. VANTREL_BIN names the binary; VANTREL_E2E_OUTPUT the
// folder for screenshots and measurements (default: ui/e2e-output);
// VANTREL_UI_DIST the built interface (default: ui/dist).
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type ConsoleMessage, type Page, type Request } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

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
  /** The game's UGC folder and the inbox folder the core was started with. */
  ugc: string;
  inbox: string;
  /** Ends the process and starts it again on the same folders and port (so the page's origin and its storage stay), with a new token. */
  restart: () => Promise<void>;
  stop: () => Promise<void>;
}

export interface Folders {
  root: string;
  dataDir: string;
}

export interface CoreOptions {
  /** Mark setup as done before the first page opens, so that no wizard covers the frame (default true). */
  markSetupDone?: boolean;
  /** Name the inbox folder by QUORVIK_INBOX_FOLDER, which overrides a stored choice (default true). */
  inboxVar?: boolean;
  /** Create the UGC folder before the start (default true). */
  ugcFolder?: boolean;
  /** With setup done, mark this version's release notes seen, so that the what's-new dialog stays shut (default true). */
  whatsNewSeen?: boolean;
}

/** The version the interface and the core were built as. */
export const APP_VERSION = (JSON.parse(readFileSync(join(UI_DIR, 'package.json'), 'utf8')) as { version: string }).version;

/** Temporary folders; `prepare` may put files into the data folder before the start. */
export async function startCore(prepare?: (f: Folders) => void, options: CoreOptions = {}): Promise<Core> {
  const { markSetupDone = true, inboxVar = true, ugcFolder = true, whatsNewSeen = true } = options;
  const root = mkdtempSync(join(tmpdir(), 'vantrel-e2e-'));
  const dataHome = join(root, 'data');
  const stateHome = join(root, 'state');
  const ugc = join(root, 'UGC');
  const inbox = join(root, 'inbox');
  const dataDir = join(dataHome, APP_ID);
  for (const d of [dataHome, stateHome, join(root, 'home')]) mkdirSync(d, { recursive: true });
  if (ugcFolder) mkdirSync(ugc, { recursive: true });
  prepare?.({ root, dataDir });

  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: join(root, 'home'),
    XDG_DATA_HOME: dataHome,
    XDG_STATE_HOME: stateHome,
    XDG_CONFIG_HOME: join(root, 'config'),
    QUORVIK_UGC_FOLDER: ugc,
    ...(inboxVar ? { QUORVIK_INBOX_FOLDER: inbox } : {}),
    LANG: 'C.UTF-8',
  };
  let child = await spawnCore(env);
  const core: Core = {
    ...child.address,
    root,
    dataDir,
    ugc,
    inbox,
    restart: async () => {
      await endChild(child.process);
      child = await spawnCore(env, new URL(child.address.origin).port);
      Object.assign(core, child.address);
    },
    stop: async () => {
      await endChild(child.process);
      rmSync(root, { recursive: true, force: true });
    },
  };
  if (markSetupDone) {
    const r = await callCore(core, 'set_setup_done', { done: true });
    if (r.status !== 200) {
      await core.stop();
      throw new Error(`set_setup_done answered ${r.status}: ${JSON.stringify(r.body)}`);
    }
    if (whatsNewSeen) await callCore(core, 'set_whats_new_seen', { version: APP_VERSION });
  }
  return core;
}

interface Spawned {
  process: ChildProcess;
  address: { url: string; token: string; origin: string };
}

async function spawnCore(env: NodeJS.ProcessEnv, port?: string): Promise<Spawned> {
  const child = spawn(BIN, ['--serve', ...(port ? ['--port', port] : [])], { env, stdio: ['ignore', 'pipe', 'pipe'] });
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
  return { process: child, address: { url, token, origin: new URL(url).origin } };
}

async function endChild(child: ChildProcess) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const t = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await gone;
  clearTimeout(t);
}

/** Calls a command from the test itself, as the page would, with the launch token. */
export async function callCore(core: Core, name: string, args: unknown = {}) {
  const res = await fetch(`${core.origin}/ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Vantrel-Token': core.token },
    body: JSON.stringify(args),
  });
  const text = await res.text();
  return { status: res.status, body: text === '' ? null : (JSON.parse(text) as unknown) };
}

export async function launchBrowser(): Promise<Browser> {
  // playwright-core starts chromium without its sandbox, which running as root needs.
  return chromium.launch({ executablePath: CHROMIUM, headless: true });
}

/**
 * One browser for all tests of the file that calls this at its top level:
 * launched before them (with the output folder made) and closed after them.
 * The function returned gives it inside a test.
 */
export function browserForFile(): () => Browser {
  let browser: Browser | undefined;
  beforeAll(async () => {
    mkdirSync(OUTPUT_DIR, { recursive: true });
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });
  return () => {
    if (!browser) throw new Error('the browser is launched before the tests only');
    return browser;
  };
}

export interface OpenedPage {
  context: BrowserContext;
  page: Page;
  consoleErrors: string[];
  consoleWarnings: string[];
}

export async function openPage(
  browser: Browser,
  core: Core,
  locale: string,
  viewport = { width: 1280, height: 800 },
): Promise<OpenedPage> {
  const context = await browser.newContext({ locale, viewport });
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

/** Commands the interface calls before the core has them; their failed loads are expected until they land. */
export const WAITING_COMMANDS: string[] = [];

/** The console errors beside the failed loads (400) of the waiting commands and of those named. */
export function unexpectedErrors(errors: string[], refused: string[] = []): string[] {
  const expected = [...WAITING_COMMANDS, ...refused];
  return errors.filter((e) => !(e.includes('status of 400') && expected.some((c) => e.endsWith(`/ipc/${c}`))));
}

/** Answers the shell's open or save dialog with the next of `answers` (a path, paths, or null), and keeps the options it was called with. */
export async function scriptDialog(page: Page, kind: 'open' | 'save', answers: (string | string[] | null)[]) {
  const asked: unknown[] = [];
  const path = `/ipc/${encodeURIComponent(`plugin:dialog|${kind}`)}`;
  await page.route(
    (url) => url.pathname === path,
    async (route, request: Request) => {
      asked.push(request.postDataJSON());
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answers.shift() ?? null) });
    },
  );
  return asked;
}

/** Answers the shell's open dialog with the next of `answers` (a folder, files, or null). */
export const scriptFolderDialog = (page: Page, answers: (string | string[] | null)[]) =>
  scriptDialog(page, 'open', answers);

/** Answers the shell's save dialog with the next of `answers` (a path, or null for cancel). */
export const scriptSaveDialog = (page: Page, answers: (string | null)[]) => scriptDialog(page, 'save', answers);

/** A paste of text on the focused element, as the browser dispatches it; tells whether the page took it. */
export async function pasteText(page: Page, text: string): Promise<boolean> {
  return page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    const e = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    (document.activeElement ?? document.body).dispatchEvent(e);
    return e.defaultPrevented;
  }, text);
}

/** A few bytes that stand for a map file, different for each name. */
export const mapBytes = (name: string) => Buffer.from(`fake map ${name}\n`.repeat(64));

/** A core whose inbox folder exists and whose library holds Alpha and Bravo. */
export async function coreWithLibrary(): Promise<Core> {
  const c = await startCore(({ root }) => {
    mkdirSync(join(root, 'inbox'));
    mkdirSync(join(root, 'UGC'), { recursive: true });
    for (const m of ['Alpha.pugc', 'Bravo.pugc']) writeFileSync(join(root, 'UGC', m), mapBytes(m));
  });
  const scanned = await callCore(c, 'rescan_library');
  if (scanned.status !== 200) throw new Error(`rescan_library: ${JSON.stringify(scanned.body)}`);
  return c;
}

/** A core whose UGC folder holds one small map file of each name, different for each (not scanned yet). */
export function coreWithMapFiles(names: string[]): Promise<Core> {
  return startCore(({ root }) => {
    const ugc = join(root, 'UGC');
    mkdirSync(ugc, { recursive: true });
    names.forEach((name, i) => writeFileSync(join(ugc, name), Buffer.from(`map ${i + 1}\n`.repeat(40))));
  });
}

/** Polls `cond` every 100 ms for up to 10 s. */
export async function waitFor(cond: () => Promise<boolean>, what: string) {
  for (let i = 0; i < 100; i++) {
    if (await cond()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** The window's drag events, as the window dispatches them. */
export async function drag(page: Page, kind: 'enter' | 'drop' | 'leave', paths: string[] = []) {
  await page.evaluate(
    ([type, p]) => {
      const detail = type === 'vantrel:drag-leave' ? {} : { paths: p, position: { x: 100, y: 100 } };
      window.dispatchEvent(new CustomEvent(type as string, { detail }));
    },
    [`vantrel:drag-${kind}`, paths] as const,
  );
}

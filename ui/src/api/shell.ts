// The window shell's own operations ("plugin:" calls), answered by the
// carrier rather than the command table. The window answers all of them; in
// serve mode (a browser tab) the window operations fall back to something
// harmless: the tab has its own frame, so it reports itself as decorated and
// the page draws no window controls of its own.
import { carrierConfig } from './config';
import { invokeCommand } from './invoke';

export const SHELL_CALLS = {
  isDecorated: 'plugin:window|is_decorated',
  isMaximized: 'plugin:window|is_maximized',
  minimize: 'plugin:window|minimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  close: 'plugin:window|close',
  startDragging: 'plugin:window|start_dragging',
  isFullscreen: 'plugin:window|is_fullscreen',
  setFullscreen: 'plugin:window|set_fullscreen',
  version: 'plugin:app|version',
  openUrl: 'plugin:opener|open_url',
  revealItemInDir: 'plugin:opener|reveal_item_in_dir',
  dialogOpen: 'plugin:dialog|open',
  dialogSave: 'plugin:dialog|save',
  dialogMessage: 'plugin:dialog|message',
  readClipboardImage: 'plugin:clipboard|read_image',
} as const;

const inWindow = (): boolean => carrierConfig().mode === 'window';

export async function windowIsDecorated(): Promise<boolean> {
  if (!inWindow()) return true;
  return invokeCommand<boolean>(SHELL_CALLS.isDecorated);
}

export async function windowIsMaximized(): Promise<boolean> {
  if (!inWindow()) return false;
  return invokeCommand<boolean>(SHELL_CALLS.isMaximized);
}

export async function windowMinimize(): Promise<void> {
  if (inWindow()) await invokeCommand(SHELL_CALLS.minimize);
}

export async function windowToggleMaximize(): Promise<void> {
  if (inWindow()) await invokeCommand(SHELL_CALLS.toggleMaximize);
}

export async function windowClose(): Promise<void> {
  if (inWindow()) await invokeCommand(SHELL_CALLS.close);
  else window.close();
}

export async function windowStartDragging(): Promise<void> {
  if (inWindow()) await invokeCommand(SHELL_CALLS.startDragging);
}

export async function windowIsFullscreen(): Promise<boolean> {
  if (!inWindow()) return document.fullscreenElement != null;
  return invokeCommand<boolean>(SHELL_CALLS.isFullscreen);
}

export async function windowSetFullscreen(on: boolean): Promise<void> {
  if (inWindow()) {
    await invokeCommand(SHELL_CALLS.setFullscreen, { value: on });
    return;
  }
  if (on) await document.documentElement.requestFullscreen?.();
  else if (document.fullscreenElement) await document.exitFullscreen();
}

/**
 * Calls `listener` whenever the window changes its size (maximise and
 * restore included). The page's own resize event serves both carriers.
 */
export function onWindowResized(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

/** The program's version; in serve mode the version built into the page (the same constant). */
export async function appVersion(): Promise<string> {
  if (!inWindow()) return __APP_VERSION__;
  return invokeCommand<string>(SHELL_CALLS.version);
}

const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/** Whether the opener may hand an address to the browser: the schemes the window's opener allows. */
export function openableUrl(url: string): boolean {
  try {
    return OPENABLE_SCHEMES.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

/**
 * Opens a web or mail address in the user's browser. The window's core checks
 * the scheme; in serve mode the page checks the same list itself, so an
 * address out of a map's data can never run as a script of the page.
 */
export async function openUrl(url: string): Promise<void> {
  if (inWindow()) {
    await invokeCommand(SHELL_CALLS.openUrl, { url });
    return;
  }
  if (!openableUrl(url)) throw new Error(`Not allowed to open url ${url}`);
  window.open(url, '_blank', 'noopener,noreferrer');
}

export async function revealItemInDir(path: string): Promise<void> {
  await invokeCommand(SHELL_CALLS.revealItemInDir, { path });
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Open dialog: the chosen path(s), or null when cancelled. Serve mode's dialogs are scripted by tests. */
export async function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invokeCommand<string | string[] | null>(SHELL_CALLS.dialogOpen, { options });
}

export async function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invokeCommand<string | null>(SHELL_CALLS.dialogSave, { options });
}

export async function messageDialog(
  message: string,
  options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {},
): Promise<void> {
  await invokeCommand(SHELL_CALLS.dialogMessage, { message, ...options });
}

/**
 * The clipboard's image as PNG bytes, or null without one. The window's web
 * view gives a pasted image no file item in the paste event, so the window
 * reads it; a browser tab (serve mode) gives the file item itself.
 */
export async function readClipboardImage(): Promise<ArrayBuffer | null> {
  if (!inWindow()) return null;
  return invokeCommand<ArrayBuffer | null>(SHELL_CALLS.readClipboardImage);
}

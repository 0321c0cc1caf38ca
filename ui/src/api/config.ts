// Where the page sends its calls. The window injects `window.__VANTREL__`
// before the page's script runs (custom schemes, no network port); in serve
// mode nothing is injected and the bases follow the page's own origin, and the
// launch token arrives once in the address's fragment.

export type CarrierMode = 'window' | 'serve';

export interface CarrierConfig {
  mode: CarrierMode;
  /** Base of the command channel, without a trailing slash: `<ipcBase>/<command>`. */
  ipcBase: string;
  /** Base of the asset protocol, without a trailing slash: `<assetBase>/<encoded path>`. */
  assetBase: string;
  /** Launch token of serve mode, sent as `X-Vantrel-Token`; null in window mode. */
  token: string | null;
}

export interface InjectedCarrier {
  ipcBase?: string;
  assetBase?: string;
}

declare global {
  interface Window {
    __VANTREL__?: InjectedCarrier;
  }
}

export const TOKEN_HEADER = 'X-Vantrel-Token';

const TOKEN_PATTERN = /(?:^#|&)token=([0-9a-f]{64})(?:&|$)/;

let current: CarrierConfig | null = null;

function trimSlash(s: string): string {
  return s.replace(/\/+$/, '');
}

/** Where the launch token is kept for the tab's life, so that a reload keeps working. */
export const TOKEN_STORE_KEY = 'vantrel.launchToken';
const STORED_TOKEN = /^[0-9a-f]{64}$/;

/**
 * Reads the launch token from the fragment and removes the fragment from the
 * address bar at once, so that it is not kept in the history, a bookmark or a
 * screenshot. The token is kept in the tab's session storage (never in local
 * storage or a cookie: it must end with the tab), so that a reload of the
 * page, which no longer has the fragment, still finds it.
 */
function takeToken(): string | null {
  const hash = window.location.hash;
  const m = TOKEN_PATTERN.exec(hash);
  if (hash) {
    try {
      window.history.replaceState(window.history.state, '', window.location.pathname + window.location.search);
    } catch {
      // An address bar we cannot rewrite changes nothing about the calls.
    }
  }
  let store: Storage | null = null;
  try {
    store = window.sessionStorage;
  } catch {
    // no session storage: the token lives in memory only
  }
  if (m) {
    try {
      store?.setItem(TOKEN_STORE_KEY, m[1]);
    } catch {
      // a refused write only costs the reload
    }
    return m[1];
  }
  try {
    const kept = store?.getItem(TOKEN_STORE_KEY) ?? null;
    return kept && STORED_TOKEN.test(kept) ? kept : null;
  } catch {
    return null;
  }
}

function detect(): CarrierConfig {
  const injected = window.__VANTREL__;
  if (injected && typeof injected.ipcBase === 'string' && injected.ipcBase !== '') {
    return {
      mode: 'window',
      ipcBase: trimSlash(injected.ipcBase),
      assetBase: trimSlash(injected.assetBase ?? ''),
      token: null,
    };
  }
  const origin = window.location.origin;
  return { mode: 'serve', ipcBase: `${origin}/ipc`, assetBase: `${origin}/asset`, token: takeToken() };
}

/** The carrier's bases; detected once, on first use (the boot code calls it first thing). */
export function carrierConfig(): CarrierConfig {
  if (!current) current = detect();
  return current;
}

/** Tests only: forget the detected carrier, or put a given one in place. */
export function resetCarrierConfig(next: CarrierConfig | null = null): void {
  current = next;
}

// The one call function: every command of the core goes through here.
import { carrierConfig, TOKEN_HEADER } from './config';
import { readJsonArray } from './jsonArray';

/** Sent on the window when the core refused the launch token. */
export const SESSION_LOST_EVENT = 'vantrel:sessionLost';

export type CommandArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
  /** The answer is a large JSON array of records: parse it as it arrives (see jsonArray.ts). */
  arrayAsItArrives?: boolean;
}

function isBytes(v: unknown): v is Uint8Array | ArrayBuffer {
  return v instanceof Uint8Array || v instanceof ArrayBuffer;
}

/**
 * Calls the command `name`. Fulfilled with the decoded JSON result (null for a
 * command without one; an ArrayBuffer for a raw answer); rejected with the
 * core's error text, always a string.
 */
export async function invokeCommand<T = unknown>(
  name: string,
  args: CommandArgs = {},
  options: InvokeOptions = {},
): Promise<T> {
  const cfg = carrierConfig();
  const headers: Record<string, string> = { ...(options.headers ?? {}) };
  let body: BodyInit;
  if (isBytes(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    body = args instanceof Uint8Array ? new Blob([args as Uint8Array<ArrayBuffer>]) : new Blob([args]);
  } else {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(args ?? {});
  }
  if (cfg.token) headers[TOKEN_HEADER] = cfg.token;

  let res: Response;
  try {
    res = await fetch(`${cfg.ipcBase}/${encodeURIComponent(name)}`, { method: 'POST', headers, body });
  } catch (e) {
    throw e instanceof Error ? e.message : String(e);
  }

  const type = res.headers.get('content-type') ?? '';
  // A refused token in serve mode (an old tab after a restart of the core):
  // every further call fails too, so the frame says once what to do.
  if (res.status === 403 && cfg.mode === 'serve') window.dispatchEvent(new Event(SESSION_LOST_EVENT));
  if (res.ok) {
    if (type.includes('application/json')) {
      if (options.arrayAsItArrives && res.body) return (await readJsonArray(res.body)) as T;
      const text = await res.text();
      return (text === '' ? null : JSON.parse(text)) as T;
    }
    return (await res.arrayBuffer()) as T;
  }
  throw await errorText(res, type);
}

async function errorText(res: Response, type: string): Promise<string> {
  let text = '';
  try {
    text = await res.text();
  } catch {
    // fall through to the status line
  }
  if (text !== '') {
    try {
      const v: unknown = JSON.parse(text);
      if (typeof v === 'string') return v;
      if (type.includes('application/json')) return JSON.stringify(v);
    } catch {
      // not JSON: show it as it came
    }
  }
  return text !== '' ? text : `HTTP ${res.status}`;
}

/**
 * Address under the asset protocol for a local file, so that a picture can be
 * shown in the page. Which folders may be served is the core's decision.
 */
export function assetUrl(path: string, protocol = 'asset'): string {
  const encoded = encodeURIComponent(path);
  if (protocol === 'asset') {
    // An <img> cannot send the token header, so serve mode takes it in the query.
    const cfg = carrierConfig();
    const query = cfg.mode === 'serve' && cfg.token ? `?token=${cfg.token}` : '';
    return `${cfg.assetBase}/${encoded}${query}`;
  }
  return `${protocol}://localhost/${encoded}`;
}

// A fake core behind `fetch` for tests: answers commands from a table and
// records every call in order.
import { vi } from 'vitest';
import { resetCarrierConfig } from '../api/config';

export interface Call {
  name: string;
  args: unknown;
  headers: Record<string, string>;
  body: BodyInit | null | undefined;
}

export type Answer = unknown;
export class Failure {
  constructor(readonly text: string) {}
}

export function fakeCore(answers: Record<string, Answer> = {}) {
  const calls: Call[] = [];
  resetCarrierConfig({ mode: 'serve', ipcBase: 'http://core/ipc', assetBase: 'http://core/asset', token: 'a'.repeat(64) });
  const fetchMock = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    const name = decodeURIComponent(String(url).replace('http://core/ipc/', ''));
    const headers = { ...(init?.headers as Record<string, string>) };
    let args: unknown = null;
    if (typeof init?.body === 'string') args = JSON.parse(init.body);
    calls.push({ name, args, headers, body: init?.body });
    if (!(name in answers)) {
      return new Response(JSON.stringify(`Command ${name} not found`), {
        status: 400,
        headers: { 'content-type': 'application/json' },
      });
    }
    const a = answers[name];
    let value: unknown;
    try {
      value = typeof a === 'function' ? (a as (x: unknown) => unknown)(args) : a;
      value = await value;
    } catch (e) {
      value = new Failure(String(e));
    }
    if (value instanceof Failure) {
      return new Response(JSON.stringify(value.text), { status: 400, headers: { 'content-type': 'application/json' } });
    }
    // Raw answers (a preview, the clipboard's image) come as bytes.
    if (value instanceof ArrayBuffer) {
      return new Response(value, { status: 200, headers: { 'content-type': 'application/octet-stream' } });
    }
    return new Response(JSON.stringify(value ?? null), { status: 200, headers: { 'content-type': 'application/json' } });
  });
  vi.stubGlobal('fetch', fetchMock);
  return { calls, names: () => calls.map((c) => c.name), fetchMock };
}

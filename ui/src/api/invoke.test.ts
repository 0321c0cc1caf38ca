import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { carrierConfig, resetCarrierConfig, TOKEN_STORE_KEY } from './config';
import { assetUrl, invokeCommand, SESSION_LOST_EVENT } from './invoke';
import { Failure, fakeCore } from '../test/fakeCore';

afterEach(() => {
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

describe('invokeCommand', () => {
  it('posts the arguments as JSON with the launch token and decodes the result', async () => {
    const core = fakeCore({ list_playlists: [{ id: 1 }], set_language: null });
    await expect(invokeCommand('list_playlists')).resolves.toEqual([{ id: 1 }]);
    await expect(invokeCommand('set_language', { language: 'en' })).resolves.toBeNull();
    expect(core.calls[0]).toMatchObject({
      name: 'list_playlists',
      args: {},
      headers: { 'Content-Type': 'application/json', 'X-Vantrel-Token': 'a'.repeat(64) },
    });
    expect(core.calls[1].args).toEqual({ language: 'en' });
    expect(core.fetchMock.mock.calls[0][1]?.method).toBe('POST');
  });

  it('rejects with the core error text, unchanged', async () => {
    fakeCore({ reveal_database: new Failure('Dateimanager ließ sich nicht öffnen: x\nTechnische Angabe: y') });
    await expect(invokeCommand('reveal_database')).rejects.toBe(
      'Dateimanager ließ sich nicht öffnen: x\nTechnische Angabe: y',
    );
    await expect(invokeCommand('no_such_command')).rejects.toBe('Command no_such_command not found');
  });

  it('sends bytes as the body with the extra headers', async () => {
    const core = fakeCore({ add_screenshot_bytes: 7 });
    const bytes = new Uint8Array([137, 80, 78, 71]);
    await expect(
      invokeCommand('add_screenshot_bytes', bytes, { headers: { 'map-id': '42', 'image-origin': 'external' } }),
    ).resolves.toBe(7);
    const call = core.calls[0];
    expect(call.headers).toMatchObject({ 'Content-Type': 'application/octet-stream', 'map-id': '42' });
    expect(call.body).toBeInstanceOf(Blob);
    expect(new Uint8Array(await (call.body as Blob).arrayBuffer())).toEqual(bytes);
  });

  it('gives a raw answer as an ArrayBuffer', async () => {
    resetCarrierConfig({ mode: 'serve', ipcBase: 'http://core/ipc', assetBase: '', token: null });
    vi.stubGlobal('fetch', async () => new Response(new Uint8Array([1, 2, 3]), { headers: { 'content-type': 'image/jpeg' } }));
    const buf = await invokeCommand<ArrayBuffer>('get_steam_preview', { id: 1 });
    expect(new Uint8Array(buf)).toEqual(new Uint8Array([1, 2, 3]));
  });

  it.each([
    [500, 'text/plain', 'Interner Fehler', 'Interner Fehler'],
    [403, '', '', 'HTTP 403'],
    [400, 'text/plain', '"als JSON-Text"', 'als JSON-Text'],
  ])('turns an HTTP %d answer into a text', async (status, type, body, want) => {
    resetCarrierConfig({ mode: 'serve', ipcBase: 'http://core/ipc', assetBase: '', token: null });
    vi.stubGlobal('fetch', async () => new Response(body, { status, headers: type ? { 'content-type': type } : {} }));
    await expect(invokeCommand('x')).rejects.toBe(want);
  });

  it('rejects with a text when the carrier cannot be reached', async () => {
    resetCarrierConfig({ mode: 'serve', ipcBase: 'http://core/ipc', assetBase: '', token: null });
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Failed to fetch');
    });
    await expect(invokeCommand('x')).rejects.toBe('Failed to fetch');
  });

  it('percent-encodes the name of a shell operation', async () => {
    const core = fakeCore({ 'plugin:app|version': '0.6.0' });
    await expect(invokeCommand('plugin:app|version')).resolves.toBe('0.6.0');
    expect(String(core.fetchMock.mock.calls[0][0])).toBe('http://core/ipc/plugin%3Aapp%7Cversion');
  });
});

describe('carrier detection', () => {
  beforeEach(() => window.sessionStorage.clear());

  it('takes the launch token from the fragment once and removes it from the address', () => {
    resetCarrierConfig();
    const token = '0123456789abcdef'.repeat(4);
    window.history.replaceState(null, '', `/index.html#token=${token}`);
    const cfg = carrierConfig();
    expect(cfg).toMatchObject({ mode: 'serve', token, ipcBase: `${window.location.origin}/ipc` });
    expect(window.location.hash).toBe('');
    expect(window.location.pathname).toBe('/index.html');
    expect(JSON.stringify(window.localStorage)).not.toContain(token);
  });

  it('ignores a fragment that is not a token, and removes it too', () => {
    resetCarrierConfig();
    window.history.replaceState(null, '', '/#token=xyz');
    expect(carrierConfig().token).toBeNull();
    expect(window.location.hash).toBe('');
  });

  it('keeps the token for the tab in session storage, so that a reload without the fragment still has it', () => {
    resetCarrierConfig();
    const token = 'ab'.repeat(32);
    window.history.replaceState(null, '', `/#token=${token}`);
    expect(carrierConfig().token).toBe(token);
    resetCarrierConfig();
    window.history.replaceState(null, '', '/');
    expect(carrierConfig().token).toBe(token);
    expect(JSON.stringify(window.localStorage)).not.toContain(token);
    // A stored value of the wrong shape is not sent.
    window.sessionStorage.setItem(TOKEN_STORE_KEY, 'x'.repeat(64));
    resetCarrierConfig();
    expect(carrierConfig().token).toBeNull();
  });

  it('tells the frame once the core refuses the token in serve mode', async () => {
    resetCarrierConfig({ mode: 'serve', ipcBase: 'http://core/ipc', assetBase: '', token: 'a'.repeat(64) });
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify('forbidden'), { status: 403, headers: { 'content-type': 'application/json' } }));
    const lost = vi.fn();
    window.addEventListener(SESSION_LOST_EVENT, lost);
    try {
      await expect(invokeCommand('x')).rejects.toBe('forbidden');
      expect(lost).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener(SESSION_LOST_EVENT, lost);
    }
  });

  it('uses the bases that the window injects', () => {
    resetCarrierConfig();
    window.__VANTREL__ = { ipcBase: 'ipc://localhost/', assetBase: 'asset://localhost' };
    try {
      expect(carrierConfig()).toEqual({
        mode: 'window',
        ipcBase: 'ipc://localhost',
        assetBase: 'asset://localhost',
        token: null,
      });
      expect(assetUrl('/home/u/.local/share/de.kestrawn.vantrel/screenshots/a b.webp')).toBe(
        'asset://localhost/%2Fhome%2Fu%2F.local%2Fshare%2Fde.kestrawn.vantrel%2Fscreenshots%2Fa%20b.webp',
      );
    } finally {
      delete window.__VANTREL__;
    }
  });
});

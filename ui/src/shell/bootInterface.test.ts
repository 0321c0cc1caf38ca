import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { freshPageEachTest } from '../test/freshPage';
import { fakeCore } from '../test/fakeCore';
import { entriesOf, memoryStorage } from '../test/memoryStorage';
import { bootInterface } from './bootInterface';

freshPageEachTest();

// Each start leaves its language bridge listening, as it does for the page's
// lifetime; here one test's bridge must not send during the next.
let bridges: { event: string; fn: Parameters<typeof i18next.off>[1] }[];
beforeEach(() => {
  bridges = [];
  const on = i18next.on.bind(i18next);
  vi.spyOn(i18next, 'on').mockImplementation((event, fn) => {
    bridges.push({ event, fn });
    return on(event, fn);
  });
});
afterEach(() => {
  for (const { event, fn } of bridges) i18next.off(event, fn);
});

function recordingCore(restored: string | null) {
  const order: string[] = [];
  const core = fakeCore({
    take_restored_ui: () => {
      order.push('take_restored_ui');
      return restored;
    },
    set_language: (args: { language: string }) => {
      order.push(`set_language ${args.language}`);
      return null;
    },
  });
  return { order, core };
}

describe('bootInterface', () => {
  it('applies a restored state without a language, then sends the preferred language before mounting', async () => {
    window.localStorage.setItem('vantrel.language', 'de');
    await i18next.changeLanguage('de');
    const { order } = recordingCore('{"pugc-palette":"vikendi"}');
    await bootInterface(() => order.push('mount'));
    expect(order).toEqual(['take_restored_ui', 'set_language en', 'mount']);
    expect(window.localStorage.getItem('vantrel.language')).toBeNull();
    expect(window.localStorage.getItem('pugc-palette')).toBe('vikendi');
  });

  it('takes the restored language from the storage it is given', async () => {
    window.localStorage.setItem('vantrel.language', 'en');
    const s = memoryStorage({ 'pugc-palette': 'erangel' });
    const { order } = recordingCore('{"vantrel.language":"de"}');
    await bootInterface(() => order.push('mount'), s);
    expect(order).toEqual(['take_restored_ui', 'set_language de', 'mount']);
    expect(i18next.language).toBe('de');
    expect(entriesOf(s)).toEqual({ 'vantrel.language': 'de' });
    expect(window.localStorage.getItem('vantrel.language')).toBe('en');
  });

  it('without a restored state leaves the stored choice as it is', async () => {
    const s = memoryStorage({ 'vantrel.language': 'fr' });
    const { order } = recordingCore(null);
    await bootInterface(() => order.push('mount'), s);
    expect(order).toEqual(['take_restored_ui', 'set_language en', 'mount']);
    expect(entriesOf(s)).toEqual({ 'vantrel.language': 'fr' });
  });

  it('mounts also when every call fails', async () => {
    fakeCore({});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const mount = vi.fn();
    await bootInterface(mount);
    expect(mount).toHaveBeenCalledOnce();
  });
});

import i18next from 'i18next';
import { describe, expect, it, vi } from 'vitest';
import '../i18n';
import { freshPageEachTest } from '../test/freshPage';
import { fakeCore } from '../test/fakeCore';
import { bootInterface } from './bootInterface';

freshPageEachTest();

describe('bootInterface', () => {
  it('applies a restored state without a language, then sends the preferred language before mounting', async () => {
    window.localStorage.setItem('vantrel.language', 'de');
    await i18next.changeLanguage('de');
    const order: string[] = [];
    fakeCore({
      take_restored_ui: () => {
        order.push('take_restored_ui');
        return '{"pugc-palette":"vikendi"}';
      },
      set_language: (args: { language: string }) => {
        order.push(`set_language ${args.language}`);
        return null;
      },
    });
    await bootInterface(() => order.push('mount'));
    expect(order).toEqual(['take_restored_ui', 'set_language en', 'mount']);
    expect(window.localStorage.getItem('vantrel.language')).toBeNull();
    expect(window.localStorage.getItem('pugc-palette')).toBe('vikendi');
  });

  it('mounts also when every call fails', async () => {
    fakeCore({});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const mount = vi.fn();
    await bootInterface(mount);
    expect(mount).toHaveBeenCalledOnce();
  });
});

// Test set-up shared by the files that touch the page's storage, language and carrier.
import i18next from 'i18next';
import { afterEach, beforeEach, vi } from 'vitest';
import { resetCarrierConfig } from '../api/config';

/** Every test of the calling file starts with empty local storage and ends with the real fetch, carrier and English. */
export function freshPageEachTest() {
  beforeEach(() => {
    window.localStorage.clear();
  });
  afterEach(async () => {
    vi.unstubAllGlobals();
    resetCarrierConfig();
    await i18next.changeLanguage('en');
  });
}

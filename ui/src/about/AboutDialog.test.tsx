import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { AboutDialog, NOTICES_URL } from './AboutDialog';

const openUrl = vi.hoisted(() => vi.fn(async (_url: string) => {}));
vi.mock('../api/shell', async (orig) => ({ ...(await orig<typeof import('../api/shell')>()), openUrl }));

beforeEach(async () => {
  await i18next.changeLanguage('de');
  openUrl.mockClear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const links = [
  { id: 'twitch' as const, url: ' https://stream.example/k ' },
  { id: 'discord' as const, url: '' },
  { id: 'homepage' as const, url: '   ' },
  { id: 'kofi' as const, url: 'https://tip.example/k' },
];

function show(props: Partial<Parameters<typeof AboutDialog>[0]> = {}) {
  return render(
    <AboutDialog version="0.6.0" buildDate="2026-12-31" buildCommit="abc1234" links={[]} downloadUrl="" onClose={() => {}} {...props} />,
  );
}
const versionLine = () => document.querySelector('.about-version')?.textContent;

describe('AboutDialog', () => {
  it.each([
    ['de', {}, 'Version 0.6.0 · 31.12.2026 · Stand abc1234'],
    ['en', {}, 'Version 0.6.0 · 31 Dec 2026 · Build abc1234'],
    ['de', { buildCommit: ' abc1234+ ' }, 'Version 0.6.0 · 31.12.2026 · Stand abc1234 + Änderungen'],
    ['en', { buildCommit: '', version: undefined }, 'Version … · 31 Dec 2026'],
    ['en', { buildDate: 'unbekannt', privateBuild: true }, 'Version 0.6.0 · Build abc1234 · private build'],
  ])('%s %j shows its version line', async (lang, props, want) => {
    await i18next.changeLanguage(lang);
    show(props);
    expect(versionLine()).toBe(want);
  });

  it('shows only the links that have an address and opens them trimmed', () => {
    show({ links });
    const row = [...document.querySelectorAll('.about-links button')].map((b) => b.textContent);
    expect(row).toEqual(['Twitch', 'Unterstützen (Ko-fi)']);
    fireEvent.click(screen.getByRole('button', { name: 'Twitch' }));
    expect(openUrl).toHaveBeenCalledWith('https://stream.example/k');
  });

  it('without links, download address or notes shows none of their controls', () => {
    show();
    expect(document.querySelector('.about-links')).toBeNull();
    expect(screen.queryByText('Nach neuer Version schauen')).toBeNull();
    expect(screen.queryByText('Was ist neu')).toBeNull();
  });

  it('opens the download page and the what-s-new dialog when given', () => {
    const onWhatsNew = vi.fn();
    show({ downloadUrl: 'https://example.org/dl', onWhatsNew });
    fireEvent.click(screen.getByRole('button', { name: 'Nach neuer Version schauen' }));
    expect(openUrl).toHaveBeenCalledWith('https://example.org/dl');
    fireEvent.click(screen.getByRole('button', { name: 'Was ist neu' }));
    expect(onWhatsNew).toHaveBeenCalled();
  });

  it('lists the licences, then loads the notices in place of the link', async () => {
    const fetchMock = vi.fn(async () => new Response('FULL TEXTS', { status: 200 }));
    vi.stubGlobal('fetch', fetchMock);
    show();
    const toggle = screen.getByRole('button', { name: 'Lizenzen' });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByText('Brotli, zlib – MIT oder Zlib')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Alle Lizenztexte' }));
    expect((await screen.findByText('FULL TEXTS')).tagName).toBe('PRE');
    expect(fetchMock).toHaveBeenCalledWith(NOTICES_URL);
    expect(screen.queryByRole('button', { name: 'Alle Lizenztexte' })).toBeNull();
  });

  it.each([
    [async () => new Response('', { status: 404 }), 'Lizenztexte nicht gefunden (HTTP 404)'],
    [
      async () => {
        throw new TypeError('Failed to fetch');
      },
      'Lizenztexte nicht gefunden (Failed to fetch)',
    ],
  ])('a failed load says why and keeps the link', async (answer, text) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Lizenzen' }));
    fireEvent.click(screen.getByRole('button', { name: 'Alle Lizenztexte' }));
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(screen.getByRole('button', { name: 'Alle Lizenztexte' })).toBeTruthy();
  });
});

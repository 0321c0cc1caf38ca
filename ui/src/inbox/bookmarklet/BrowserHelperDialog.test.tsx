import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { buildBookmarklet } from './build';
import { BrowserHelperDialog } from './BrowserHelperDialog';

beforeEach(async () => {
  await i18next.changeLanguage('de');
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const stubClipboard = (writeText: (t: string) => Promise<void>) => vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
const codes = () => [...document.querySelectorAll('textarea')].map((t) => t.value);

describe('BrowserHelperDialog', () => {
  it('shows the steps with code marks and offers both bookmarks, without the gallery switch', () => {
    render(<BrowserHelperDialog onClose={() => {}} />);
    expect(screen.getByRole('dialog', { name: 'Browser-Helfer einrichten' }).getAttribute('aria-modal')).toBe('true');
    expect([...document.querySelectorAll('.browser-helper-steps code')].map((c) => c.textContent)).toEqual([
      'PUGC-Info',
      'PUGC-Info + Datei',
    ]);
    expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['PUGC-Info', 'PUGC-Info + Datei']);
    expect(screen.getByLabelText('Code für „PUGC-Info + Datei“')).toBeTruthy();
    expect(codes()).toEqual([buildBookmarklet({ kind: 'clipboard' }), buildBookmarklet({ kind: 'file' })]);
    expect(codes().some((c) => decodeURIComponent(c).includes('GALLERY = true'))).toBe(false);
    expect(screen.queryByText(/Privater Build/)).toBeNull();
  });

  it('in a private build notes the gallery and its codes carry the switch', () => {
    render(<BrowserHelperDialog onClose={() => {}} privateBuild />);
    expect(screen.getByText(/^Privater Build:/)).toBeTruthy();
    expect(codes()).toEqual([buildBookmarklet({ kind: 'clipboard', gallery: true }), buildBookmarklet({ gallery: true })]);
  });

  it('copies a code and says so', async () => {
    const written: string[] = [];
    stubClipboard(async (t) => {
      written.push(t);
    });
    render(<BrowserHelperDialog onClose={() => {}} />);
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'Code kopieren' })[1]));
    expect(written).toEqual([buildBookmarklet({ kind: 'file' })]);
    expect(screen.getByRole('status').textContent).toBe('Kopiert – jetzt als Adresse eines neuen Lesezeichens einfügen.');
  });

  it('selects the code when the browser refuses to copy', async () => {
    stubClipboard(async () => {
      throw new Error('denied');
    });
    render(<BrowserHelperDialog onClose={() => {}} />);
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'Code kopieren' })[0]));
    const field = document.querySelectorAll('textarea')[0];
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, field.value.length]);
    expect(screen.getByRole('status').textContent).toBe(
      'Kopieren ging nicht – der Code ist markiert, bitte mit Strg+C kopieren.',
    );
  });

  it('offers the bookmarks in the language the interface switches to', async () => {
    render(<BrowserHelperDialog onClose={() => {}} />);
    await act(async () => {
      await i18next.changeLanguage('en');
    });
    expect(screen.getByRole('dialog', { name: 'Set up browser helper' })).toBeTruthy();
    expect(codes()).toEqual([buildBookmarklet({ kind: 'clipboard', language: 'en' }), buildBookmarklet({ language: 'en' })]);
    await act(async () => {
      await i18next.changeLanguage('de');
    });
    expect(codes()).toEqual([buildBookmarklet({ kind: 'clipboard' }), buildBookmarklet()]);
  });

  it('closes on Escape, on its button and on a click begun and ended on the backdrop', () => {
    const onClose = vi.fn();
    render(<BrowserHelperDialog onClose={onClose} />);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Schließen' }));
    const backdrop = document.querySelector('.modal-backdrop')!;
    const sheet = screen.getByRole('dialog');
    fireEvent.mouseDown(sheet);
    fireEvent.mouseUp(backdrop);
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

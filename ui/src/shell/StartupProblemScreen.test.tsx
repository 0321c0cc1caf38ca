import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n';
import { StartupProblemScreen } from './StartupProblemScreen';

beforeEach(async () => {
  await i18next.changeLanguage('de');
});
afterEach(cleanup);

const buttons = () => screen.getAllByRole('button').map((b) => b.textContent);
const problem = (kind: string) => ({ kind, dbPath: '/home/u/.local/share/de.kestrawn.vantrel/catalog.db', detail: 'found 19' });

describe('StartupProblemScreen', () => {
  it.each([
    ['tooNew', 'https://example.org/download', 'Vantrel ist veraltet', ['Neueste Version holen', 'Ordner öffnen'], []],
    ['tooNew', '', 'Vantrel ist veraltet', ['Ordner öffnen'], []],
    ['tooNew', '   ', 'Vantrel ist veraltet', ['Ordner öffnen'], []],
    ['moveFailed', 'https://example.org', 'Vantrel konnte deine Daten nicht übernehmen', ['Alten Ordner öffnen'], ['Deine Daten', 'Fehler']],
    ['failed', '', 'Vantrel kann nicht starten', ['Ordner öffnen'], ['Datei', 'Fehler']],
    ['somethingNew', '', 'Vantrel kann nicht starten', ['Ordner öffnen'], ['Datei', 'Fehler']],
  ])('%s with download %j', (kind, url, heading, want, facts) => {
    render(<StartupProblemScreen problem={problem(kind)} downloadUrl={url} onReveal={async () => null} />);
    expect(screen.getByRole('heading').textContent).toBe(heading);
    expect(buttons()).toEqual(want);
    expect([...document.querySelectorAll('dt')].map((d) => d.textContent)).toEqual(facts);
    expect(screen.getByRole('alert')).toBeTruthy();
  });

  it('shows a failed reveal in the error box, and clears it on the next attempt', async () => {
    let fail = true;
    const onReveal = vi.fn(async () => {
      if (fail) throw 'Dateimanager ließ sich nicht öffnen: kein D-Bus\nTechnische Angabe: org.freedesktop.FileManager1';
      return null;
    });
    render(<StartupProblemScreen problem={problem('failed')} downloadUrl="" onReveal={onReveal} />);
    fireEvent.click(screen.getByRole('button', { name: 'Ordner öffnen' }));
    await screen.findByText('Dateimanager ließ sich nicht öffnen: kein D-Bus');
    expect(document.querySelector('.error-notice-detail')?.textContent).toBe(
      'Technische Angabe: org.freedesktop.FileManager1',
    );
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Ordner öffnen' }));
    await waitFor(() => expect(document.querySelector('.error-notice')).toBeNull());
    expect(onReveal).toHaveBeenCalledTimes(2);
  });

  it('opens the trimmed download address and shows a failure', async () => {
    const open = vi.fn(async () => {
      throw 'Command plugin:opener|open_url not allowed by ACL';
    });
    render(<StartupProblemScreen problem={problem('tooNew')} downloadUrl="  https://example.org/dl " onReveal={async () => null} open={open} />);
    fireEvent.click(screen.getByRole('button', { name: 'Neueste Version holen' }));
    await screen.findByText('Command plugin:opener|open_url not allowed by ACL');
    expect(open).toHaveBeenCalledWith('https://example.org/dl');
  });
});

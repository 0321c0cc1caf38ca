import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ErrorNotice, splitNoticeLines } from './ErrorNotice';

describe('splitNoticeLines', () => {
  it.each([
    ['Eine Zeile', [{ text: 'Eine Zeile', detail: false }]],
    [
      'Die Datei ist in Benutzung.\nTechnische Angabe: EBUSY (os error 16)',
      [
        { text: 'Die Datei ist in Benutzung.', detail: false },
        { text: 'Technische Angabe: EBUSY (os error 16)', detail: true },
      ],
    ],
    [
      'First\n\n   \nSecond\r\nTechnical details: disk full',
      [
        { text: 'First', detail: false },
        { text: 'Second', detail: false },
        { text: 'Technical details: disk full', detail: true },
      ],
    ],
    // The prefix counts only at the start, with its blank.
    ['Siehe Technische Angabe: x\nTechnische Angabe:ohne', [
      { text: 'Siehe Technische Angabe: x', detail: false },
      { text: 'Technische Angabe:ohne', detail: false },
    ]],
    ['\n\n', []],
  ])('%j', (message, want) => {
    expect(splitNoticeLines(message)).toEqual(want);
  });
});

describe('ErrorNotice', () => {
  it('draws error lines and the detail line small, as text', () => {
    const { container } = render(
      <ErrorNotice message={'<b>Fehler</b> beim Lesen\nTechnical details: ENOENT'} />,
    );
    const lines = container.querySelectorAll('.error-notice-line');
    expect(lines).toHaveLength(1);
    expect(lines[0].textContent).toBe('<b>Fehler</b> beim Lesen');
    expect(container.querySelector('b')).toBeNull();
    expect(container.querySelector('small.error-notice-detail')?.textContent).toBe('Technical details: ENOENT');
  });

  it('draws nothing for a text without lines', () => {
    const { container } = render(<ErrorNotice message={'\n'} />);
    expect(container.innerHTML).toBe('');
  });
});

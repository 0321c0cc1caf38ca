import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { RichText } from './RichText';

const OWN = new Set(['DIV', 'H4', 'P', 'BR', 'UL', 'OL', 'LI', 'PRE', 'CODE', 'STRONG', 'EM', 'TABLE', 'THEAD', 'TBODY', 'TR', 'TH', 'TD']);

describe('RichText', () => {
  it('shows hostile markup as text and builds only its own elements', () => {
    const hostile =
      '<script>window.hit = 1</script>\n\n<img src=x onerror=alert(1)>\n\n<a href="javascript:alert(1)">click</a>\n\n' +
      'an &lt; entity\n\n| <b>cell</b> | x |\n|---|---|\n| **<i>y</i>** | `<u>z</u>` |';
    const { container } = render(<RichText text={hostile} />);
    const all = [...container.querySelectorAll('*')];
    expect(all.filter((el) => !OWN.has(el.tagName)).map((el) => el.tagName)).toEqual([]);
    expect(all.every((el) => [...el.attributes].every((a) => a.name === 'class'))).toBe(true);
    const text = container.textContent ?? '';
    for (const shown of ['<script>window.hit = 1</script>', '<img src=x onerror=alert(1)>', '<a href="javascript:alert(1)">click</a>', 'an &lt; entity', '<b>cell</b>', '<i>y</i>', '<u>z</u>']) {
      expect(text).toContain(shown);
    }
    expect((window as unknown as { hit?: number }).hit).toBeUndefined();
  });

  it('renders a description with a heading, list, code and table in their elements', () => {
    const { container } = render(
      <RichText className="map-view-description" text={'# Title\nline one\nline *two*\n\n1. a\n   - b\n\n```\n<b>raw</b>\n```\n| A |\n|---|\n| 1 |'} />,
    );
    const root = container.firstElementChild!;
    expect(root.className).toBe('rich-text map-view-description');
    expect([...root.children].map((c) => c.tagName)).toEqual(['H4', 'P', 'OL', 'PRE', 'DIV']);
    expect(root.querySelector('p')!.innerHTML).toBe('line one<br>line <em>two</em>');
    expect(root.querySelector('ol > li > ul > li')!.textContent).toBe('b');
    expect(root.querySelector('pre > code')!.textContent).toBe('<b>raw</b>');
    expect(root.querySelector('div.rich-table > table > tbody > tr > td')!.textContent).toBe('1');
  });
});

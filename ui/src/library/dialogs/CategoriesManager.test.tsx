import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import type { Category } from '../../api/commands';
import { CATEGORY_ICONS } from '../../common/CategoryIcon';
import { fakeCore } from '../../test/fakeCore';
import { CategoriesManager } from './CategoriesManager';

const cat = (id: number, name: string, icon: string): Category => ({
  id, name, sortOrder: id, keywords: [], builtin: false, builtinKey: null, color: '#ff4f8b', icon,
});

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

// The icon a button draws: the outline icon of the set, by its key.
const drawn = (el: HTMLElement) => {
  const svg = el.querySelector('svg');
  return svg ? svg.getAttribute('data-icon') : `text: ${el.textContent}`;
};

describe('the categories manager draws the icons of the set', () => {
  it('in the rows (an unknown key as "tag") and in the picker, the current one outlined', async () => {
    const core = fakeCore({
      list_categories: [cat(1, 'Bombs', 'bomb'), cat(2, 'Odd', 'no-such-icon')],
      get_pubg_selection: { kind: 'all' },
      set_category_style: null,
    });
    render(<CategoriesManager onClose={vi.fn()} onChanged={vi.fn()} />);
    const bombs = await screen.findByRole('button', { name: 'Icon of Bombs' });
    expect(drawn(bombs)).toBe('bomb');
    expect(drawn(screen.getByRole('button', { name: 'Icon of Odd' }))).toBe('tag');

    fireEvent.click(bombs);
    const picker = screen.getByRole('group', { name: 'Icons' });
    const choices = within(picker).getAllByRole('button');
    expect(choices.map(drawn)).toEqual([...CATEGORY_ICONS]);
    expect(choices.filter((b) => b.className.includes('is-current')).map(drawn)).toEqual(['bomb']);
    const svg = choices[0].querySelector('svg')!;
    for (const [attr, value] of [['viewBox', '0 0 24 24'], ['stroke-width', '2'], ['stroke-linecap', 'round'], ['stroke-linejoin', 'round'], ['stroke', 'currentColor'], ['fill', 'none']])
      expect(svg.getAttribute(attr), attr).toBe(value);
    fireEvent.click(within(picker).getByRole('button', { name: 'Icon skull' }));
    await waitFor(() => expect(core.calls.find((c) => c.name === 'set_category_style')?.args).toEqual({ id: 1, color: '#ff4f8b', icon: 'skull' }));
  });
});

import { cleanup, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { fakeCore } from '../../test/fakeCore';
import { mapRecord } from '../../test/mapRecord';
import { MapDialog } from './stands';

const map = mapRecord();

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the edit dialog opened from the fact sheet', () => {
  it.each([
    ['notes', 'Your notes'],
    ['description', 'Description'],
    ['creator', 'Creator'],
    ['sourceUrl', 'Source link'],
  ] as const)('focuses the field %s', async (focus, label) => {
    fakeCore({ list_categories: [], list_map_versions: [], list_filename_history: [], preview_map_name: 'Arena.pugc' });
    render(<MapDialog map={map} mode="edit" focus={focus} onClose={vi.fn()} onChanged={vi.fn()} />);
    const field = screen.getAllByLabelText(label).find((el) => el.matches('input, textarea'))!;
    await waitFor(() => expect(document.activeElement).toBe(field));
  });
});

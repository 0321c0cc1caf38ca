import { cleanup, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import type { LocalMap } from '../../api/commands';
import { fakeCore } from '../../test/fakeCore';
import { MapDialog } from './stands';

const map = {
  id: 7, status: 'installed', filename: 'Arena.pugc', displayName: 'Arena', creator: null, version: null, tags: [], gameMode: null,
  rating: null, favorite: false, addedAt: '2026-01-01 10:00:00', standby: false, pubgPrefix: null, proposedFilename: 'Arena.pugc',
  variantLabel: null, variantFix: false, variantOf: null, variantCount: 0, variantOutdated: false, variantSuggestion: null,
  thumbnailPath: null, thumbnailFit: null, trashedAt: null, sourceUrl: null, summary: null, description: null, playlistIds: [],
  categorySource: 'hint', detectedCategory: null, notes: null, fileHash: null, fileSize: null, originalFilename: null, updatedAt: '2026-01-01 10:00:00',
} as unknown as LocalMap;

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

import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import type { LocalMap } from '../../api/commands';
import { Failure, fakeCore } from '../../test/fakeCore';
import { EditDialog } from './EditDialog';

const map = {
  id: 7, status: 'installed', filename: 'Arena.pugc', displayName: 'Arena', creator: null, version: null, tags: [], gameMode: null,
  rating: null, favorite: false, addedAt: '2026-01-01 10:00:00', standby: false, pubgPrefix: null, proposedFilename: 'Arena.pugc',
  variantLabel: null, variantFix: false, variantOf: null, variantCount: 0, variantOutdated: false, variantSuggestion: null,
  thumbnailPath: null, thumbnailFit: null, trashedAt: null, sourceUrl: null, summary: null, description: null, playlistIds: [],
  categorySource: 'hint', detectedCategory: null, notes: null, fileHash: null, fileSize: null, originalFilename: null, updatedAt: '2026-01-01 10:00:00',
} as unknown as LocalMap;

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the edit dialog names playlists as the sidebar does', () => {
  it('shows the quick collection under its shown name in the chips and the reactivation hint', async () => {
    fakeCore({ list_categories: [], list_map_versions: [], list_filename_history: [], list_screenshots: [] });
    const playlist = (id: number, name: string, flags: Record<string, boolean>) =>
      ({ id, name, position: id, active: false, isFavorites: false, isQuick: false, mapIds: [7], themeCategoryId: null, collectionId: null, archived: false, ...flags });
    const playlists = [playlist(1, 'Favoriten', { isFavorites: true }), playlist(2, 'Schnellsammlung', { isQuick: true, active: true }), playlist(3, 'Mine', {})];
    const archived = { ...map, status: 'archived' } as LocalMap;
    render(<EditDialog map={archived} maps={[archived]} playlists={playlists.map((p) => (p.isQuick ? { ...p, mapIds: [] } : p))} onClose={vi.fn()} onChanged={vi.fn()} />);
    expect(screen.getAllByText(/Quick collection|Schnellsammlung|Mine|Favorit/).map((e) => e.textContent)).toEqual([
      'Mine',
      'Reactivating parks the map (_Standby folder) – PUBG only shows “Quick collection” right now.',
    ]);
    cleanup();
    render(<EditDialog map={map} maps={[map]} playlists={playlists} onClose={vi.fn()} onChanged={vi.fn()} />);
    expect(screen.getByText('Quick collection').className).toBe('chip');
    expect(screen.queryByText('Schnellsammlung')).toBeNull();
  });

  it("draws the category badge with the category's icon", async () => {
    const tdm = { id: 1, name: 'TDM', sortOrder: 1, keywords: [], builtin: true, builtinKey: 'tdm', color: '#2fb2ff', icon: 'crosshair' };
    fakeCore({ list_categories: [tdm], list_map_versions: [], list_filename_history: [], list_screenshots: [], preview_map_name: 'TDM - Arena.pugc' });
    const inTdm = { ...map, gameMode: 'TDM', categorySource: 'manual' } as LocalMap;
    render(<EditDialog map={inTdm} maps={[inTdm]} playlists={[]} onClose={vi.fn()} onChanged={vi.fn()} />);
    await waitFor(() => expect(document.querySelector('.edit-cat-badge svg')?.getAttribute('data-icon')).toBe('crosshair'));
  });
});

describe('saving in the edit dialog', () => {
  it('reports a save whose rename failed, and says so', async () => {
    let saved = false;
    const core = fakeCore({
      list_categories: [],
      list_map_versions: [],
      list_filename_history: [],
      list_screenshots: [],
      preview_map_name: 'Arena - Bob.pugc',
      preview_rename_map: () => ({ currentFilename: 'Arena.pugc', proposedFilename: saved ? 'Arena - Bob.pugc' : 'Arena.pugc', changes: saved, conflict: null }),
      update_map_metadata: () => {
        saved = true;
        return null;
      },
      apply_rename_map: () => new Failure('The file is in use.\nTechnical details: EBUSY'),
    });
    const onChanged = vi.fn();
    const onClose = vi.fn();
    render(<EditDialog map={map} maps={[map]} playlists={[]} onClose={onClose} onChanged={onChanged} />);
    fireEvent.change(screen.getByLabelText('Creator', { selector: 'input' }), { target: { value: 'Bob' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText("Saved, but the file couldn't be renamed: The file is in use.");
    expect(screen.getByText('Technical details: EBUSY').tagName).toBe('SMALL');
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect(core.calls.map((c) => c.name)).toContain('apply_rename_map'));
  });
});

describe('the edit dialog’s facts', () => {
  it('keeps each label with its field, and the source link’s button under the link, in one item of the grid', async () => {
    fakeCore({ list_categories: [], list_map_versions: [], list_filename_history: [], list_screenshots: [], preview_map_name: 'Arena.pugc' });
    const linked = { ...map, sourceUrl: 'https://www.curseforge.com/pubg/maps/arena' } as LocalMap;
    render(<EditDialog map={linked} maps={[linked]} playlists={[]} onClose={vi.fn()} onChanged={vi.fn()} />);
    const item = (el: Element) => [...document.querySelectorAll('.edit-facts > *')].find((c) => c.contains(el))!;
    const select = screen.getByLabelText('Category');
    expect(item(select).textContent).toContain('Category');
    const open = await screen.findByRole('button', { name: 'Open on CurseForge' });
    expect(item(open)).toBe(item(screen.getByLabelText('Source link')));
  });
});

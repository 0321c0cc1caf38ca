import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { fakeCore } from '../../test/fakeCore';
import { BulkRenameDialog } from './BulkRenameDialog';

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the bulk rename dialog', () => {
  it('shows its progress while the batches run, then what came of them', async () => {
    // The clock stands still, so the second batch takes all six that are left
    // however long the first one waited for its answer.
    vi.spyOn(performance, 'now').mockReturnValue(0);
    const ids = Array.from({ length: 10 }, (_, i) => i + 1);
    const waiting: (() => void)[] = [];
    fakeCore({
      preview_rename_many: ids.map((id) => ({ id, currentFilename: `${id}.pugc`, proposedFilename: `Map ${id}.pugc`, changes: true, problem: null })),
      rename_many: ({ ids: batch }: { ids: number[] }) =>
        new Promise((r) => waiting.push(() => r(batch.map((id) => ({ id, ok: true, filename: `Map ${id}.pugc`, error: null }))))),
    });
    const onChanged = vi.fn();
    render(<BulkRenameDialog ids={ids} onClose={() => {}} onChanged={onChanged} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Rename 10' }));
    await screen.findByText('0 / 10');
    await act(async () => waiting.shift()!());
    await screen.findByText('4 / 10');
    await waitFor(() => expect(waiting).toHaveLength(1));
    await act(async () => waiting.shift()!());
    await screen.findByText('10 renamed', { exact: false });
    expect(onChanged).toHaveBeenCalledTimes(1);
  });
});

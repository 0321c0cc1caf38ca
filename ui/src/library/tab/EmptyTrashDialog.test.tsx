import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import type { LocalMap } from '../../api/commands';
import type { Progress } from '../../common/progress';
import { mapRecord } from '../../test/mapRecord';
import { emptyTrashInBatches } from './actions';
import { EmptyTrashDialog } from './EmptyTrashDialog';

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

const trashed = [1, 2, 3].map((id) => mapRecord({ id, status: 'trashed', displayName: `Map ${id}` }));

describe('emptying the trash', () => {
  it('deletes map by map with its progress, then empties the rest, which tries a failed map again and reports it', async () => {
    const deleted: number[] = [];
    const steps: string[] = [];
    const outcome = await emptyTrashInBatches(
      trashed,
      async (id) => {
        if (id === 2) throw 'in use';
        deleted.push(id);
      },
      async () => ({ deleted: 0, problems: ['Map 2: in use'] }),
      (p) => steps.push(`${p.done}/${p.total}`),
    );
    expect(deleted).toEqual([1, 3]);
    expect(steps).toEqual(['0/3', '3/3']);
    expect(outcome).toEqual({ deleted: 2, problems: ['Map 2: in use'] });
  });

  it('asks, shows the count while it runs and cannot be closed, then says what came of it', async () => {
    let report: (p: Progress) => void = () => {};
    let finish: () => void = () => {};
    const run = vi.fn((_: LocalMap[], onProgress: (p: Progress) => void) => {
      report = onProgress;
      return new Promise<{ deleted: number; problems: string[] }>((r) => (finish = () => r({ deleted: 2, problems: ['Map 2: in use'] })));
    });
    const onClose = vi.fn();
    render(<EmptyTrashDialog trashed={trashed} run={run} onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'Empty trash' }));
    expect(run).toHaveBeenCalledWith(trashed, expect.any(Function));
    act(() => report({ done: 2, total: 3 }));
    expect(screen.getByText('2 / 3')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('2');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => finish());
    expect(screen.getByText('2 maps deleted permanently.')).toBeTruthy();
    expect(screen.getByText('Not deleted: Map 2: in use')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalled();
  });
});

import { describe, expect, it } from 'vitest';
import type { HistoryEntry } from '../../api/dialogCommands';
import { nameDiffers, originalRowDue, renameInBatches, restorableRows, withoutNumber } from './renameLogic';

const h = (id: number, oldFilename: string, source = 'smart_rename', withoutNumber = false): HistoryEntry => ({
  id,
  oldFilename,
  newFilename: '',
  source,
  changedAt: `2026-03-0${id} 10:00:00`,
  withoutNumber,
});

describe('the file-name rows', () => {
  it('compare and show names without the in-game number', () => {
    const m = { status: 'installed', filename: '03 TDM - Arena.pugc', pubgPrefix: '03 ' };
    expect(withoutNumber(m.filename, m.pubgPrefix)).toBe('TDM - Arena.pugc');
    expect(nameDiffers(m, '03 TDM - Arena - Bob.pugc')).toBe(true);
    expect(nameDiffers(m, 'TDM - Arena.pugc')).toBe(false);
    expect(nameDiffers({ ...m, status: 'archived' }, 'X.pugc')).toBe(false);
    expect(nameDiffers(m, '')).toBe(false);
  });
  it.each([
    ['newest row from a version change: no button at all', [h(1, 'A.pugc'), h(2, 'B.pugc', 'version')], 'C.pugc', null, []],
    ['rows older than a version change have none', [h(1, 'A.pugc'), h(2, 'B.pugc', 'version'), h(3, 'D.pugc')], 'C.pugc', null, [3]],
    ['only the newest row of a name, never the present name', [h(1, 'A.pugc'), h(2, 'A.pugc'), h(3, 'C.pugc')], 'C.pugc', null, [2]],
    ['a row without number that is the present name', [h(1, 'Arena.pugc', 'external', true)], '05 Arena.pugc', '05 ', []],
  ])('%s', (_what, rows, present, prefix, ids) => {
    expect([...restorableRows(rows, present, prefix, false)].sort()).toEqual(ids);
  });
  it('read-only lists have no buttons; the original row shows only when nowhere else', () => {
    expect(restorableRows([h(1, 'A.pugc')], 'B.pugc', null, true).size).toBe(0);
    expect(originalRowDue('O.pugc', 'B.pugc', null, [])).toBe(true);
    expect(originalRowDue('O.pugc', '05 O.pugc', '05 ', [])).toBe(false);
    expect(originalRowDue('O.pugc', 'B.pugc', null, [h(1, 'O.pugc')])).toBe(false);
  });
});

describe('renameInBatches', () => {
  it('renames in batches with its progress; a rename waiting for a later batch’s name is tried again', async () => {
    // Map 1 may only take its name once map 9 has given its own up; map 5 never can.
    const renamed = new Set<number>();
    const calls: number[][] = [];
    const rename = async (ids: number[]) => {
      calls.push(ids);
      return ids.map((id) => {
        const ok = id === 5 ? false : id === 1 ? renamed.has(9) : true;
        if (ok) renamed.add(id);
        return { id, ok, filename: `${id}.pugc`, error: ok ? null : 'taken' };
      });
    };
    const steps: number[] = [];
    const ids = Array.from({ length: 9 }, (_, i) => i + 1);
    const out = await renameInBatches(ids, rename, (p) => steps.push(p.done));
    expect(out.map((r) => [r.id, r.ok])).toEqual(ids.map((id) => [id, id !== 5]));
    expect(steps[0]).toBe(0);
    expect(steps[steps.length - 1]).toBe(9);
    // The batches, then the two failed ones together, then map 5 alone until nothing more moves.
    expect(calls.slice(-2)).toEqual([[1, 5], [5]]);
  });
});

import { describe, expect, it } from 'vitest';
import type { HistoryEntry } from '../../api/dialogCommands';
import { nameDiffers, originalRowDue, restorableRows, withoutNumber } from './renameLogic';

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

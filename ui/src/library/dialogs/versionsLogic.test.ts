import { describe, expect, it } from 'vitest';
import type { MapVersion } from '../../api/dialogCommands';
import { versionEntries } from './versionsLogic';

let next = 1;
const v = (p: Partial<MapVersion>): MapVersion => ({
  id: next++,
  mapId: 1,
  fileHash: 'h',
  fileSize: 10,
  fileMtime: null,
  versionLabel: '1.0',
  labelSource: 'filename',
  originalFilename: 'Arena.pugc',
  storedFilename: 'kept.pugc',
  isCurrent: false,
  addedAt: '2024-01-01 10:00:00',
  ...p,
});

describe('the versions list', () => {
  it('puts the current first, then numbers by value, then the rest by newest', () => {
    const rows = [
      v({ versionLabel: '2024-03-12', labelSource: 'file_date', originalFilename: 'Other.pugc', addedAt: '2024-03-12 00:00:00' }),
      v({ versionLabel: '1.2' }),
      v({ versionLabel: 'Beta', labelSource: 'manual', addedAt: '2024-05-01 00:00:00' }),
      v({ versionLabel: '2.9' }),
      v({ versionLabel: 'v3' }),
      v({ versionLabel: '2.10' }),
      v({ versionLabel: '1.10', isCurrent: true }),
    ];
    expect(versionEntries(rows).map((e) => e.label)).toEqual(['1.10', 'v3', '2.10', '2.9', '1.2', 'Beta', '2024-03-12']);
  });
  it('folds a deleted name entry into the later date row of the same file name', () => {
    const named = v({ versionLabel: '1.0', storedFilename: null, addedAt: '2024-01-01 10:00:00' });
    const dated = v({ versionLabel: '2024-03-12', labelSource: 'file_date', isCurrent: true, storedFilename: null, addedAt: '2024-03-20 08:00:00' });
    const added = v({ versionLabel: 'x', labelSource: 'added', originalFilename: 'Arena.pugc', addedAt: '2023-12-01 00:00:00' });
    const entries = versionEntries([named, dated, added]);
    expect(entries.map((e) => [e.row.id, e.label, e.changedOn])).toEqual([
      [dated.id, '1.0', '2024-03-12'],
      // Older than the name entry: no partner, shown as it is.
      [added.id, 'x', null],
    ]);
  });
  it('takes the changed-on date from addedAt when the date row is not labelled with a date', () => {
    const named = v({ versionLabel: '1.0', storedFilename: null });
    const dated = v({ versionLabel: 'Mar', labelSource: 'added', addedAt: '2024-04-02 10:00:00' });
    expect(versionEntries([named, dated])[0]).toMatchObject({ label: '1.0', changedOn: '2024-04-02' });
  });
});

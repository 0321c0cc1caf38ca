// The versions list's folding and order: a map downloaded again under the
// same name shows as one entry, the current version first, real version
// numbers before dates.
import type { MapVersion } from '../../api/dialogCommands';

export interface VersionEntry {
  row: MapVersion;
  label: string;
  changedOn: string | null;
}

export const DATE_LABEL = /^\d{4}-\d{2}-\d{2}$/;
const VERSION_NUMBER = /^[vV]?\d+(?:\.\d+)*$/;

const isNameEntry = (r: MapVersion) =>
  !r.isCurrent &&
  r.storedFilename === null &&
  r.originalFilename !== null &&
  (r.labelSource === 'filename' || r.labelSource === 'manual');

export function foldVersions(rows: MapVersion[]): VersionEntry[] {
  const hidden = new Set<number>();
  const folded = new Map<number, VersionEntry>();
  for (const r of rows) {
    if ((r.labelSource !== 'file_date' && r.labelSource !== 'added') || r.originalFilename === null) continue;
    const partner = rows.find(
      (p) => p !== r && isNameEntry(p) && p.originalFilename === r.originalFilename && p.addedAt <= r.addedAt,
    );
    if (!partner) continue;
    hidden.add(partner.id);
    const changedOn = DATE_LABEL.test(r.versionLabel) ? r.versionLabel : r.addedAt.slice(0, 10);
    folded.set(r.id, { row: r, label: partner.versionLabel, changedOn });
  }
  return rows
    .filter((r) => !hidden.has(r.id))
    .map((r) => folded.get(r.id) ?? { row: r, label: r.versionLabel, changedOn: null });
}

function numberGroups(label: string): number[] {
  return label.replace(/^[vV]/, '').split('.').map(Number);
}

function compareNumbers(a: string, b: string): number {
  const x = numberGroups(a);
  const y = numberGroups(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (y[i] ?? 0) - (x[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

/** Current first, then version numbers (largest first), then the rest by newest `addedAt`. Stable. */
export function orderVersions(entries: VersionEntry[]): VersionEntry[] {
  const rank = (e: VersionEntry) => (e.row.isCurrent ? 0 : VERSION_NUMBER.test(e.label) ? 1 : 2);
  return entries
    .map((e, i) => ({ e, i }))
    .sort((a, b) => {
      const r = rank(a.e) - rank(b.e);
      if (r !== 0) return r;
      let d = 0;
      if (rank(a.e) === 1) d = compareNumbers(a.e.label, b.e.label);
      else if (rank(a.e) === 2) d = a.e.row.addedAt < b.e.row.addedAt ? 1 : a.e.row.addedAt > b.e.row.addedAt ? -1 : 0;
      return d !== 0 ? d : a.i - b.i;
    })
    .map((x) => x.e);
}

export const versionEntries = (rows: MapVersion[]) => orderVersions(foldVersions(rows));

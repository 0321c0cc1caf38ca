// The file-name rows' rules: names shown without the in-game number, when
// the proposal row shows, which earlier names can be restored.
import type { HistoryEntry, ItemResult } from '../../api/dialogCommands';
import { inBatches, type Progress } from '../../common/progress';

export function withoutNumber(name: string, prefix: string | null | undefined): string {
  return prefix && name.startsWith(prefix) ? name.slice(prefix.length) : name;
}

export function nameDiffers(
  m: { status: string; filename: string; pubgPrefix: string | null },
  proposal: string,
): boolean {
  return (
    m.status === 'installed' &&
    proposal !== '' &&
    withoutNumber(proposal, m.pubgPrefix) !== withoutNumber(m.filename, m.pubgPrefix)
  );
}

/** Newest first: by time, then by id (rows of one second keep their order of writing). */
export function newestFirst(rows: HistoryEntry[]): HistoryEntry[] {
  return [...rows].sort((a, b) => (a.changedAt < b.changedAt ? 1 : a.changedAt > b.changedAt ? -1 : b.id - a.id));
}

/**
 * The ids of the rows that get a restore button: none from the newest row
 * with source "version" on (its names belonged to another file), never the
 * present name, and only the newest row of each name.
 */
export function restorableRows(
  rows: HistoryEntry[],
  present: string,
  prefix: string | null,
  readOnly: boolean,
): Set<number> {
  const out = new Set<number>();
  if (readOnly) return out;
  const seen = new Set<string>();
  for (const r of newestFirst(rows)) {
    if (r.source === 'version') break;
    const isPresent = r.oldFilename === present || (r.withoutNumber && `${prefix ?? ''}${r.oldFilename}` === present);
    if (isPresent || seen.has(r.oldFilename)) continue;
    out.add(r.id);
    seen.add(r.oldFilename);
  }
  return out;
}

/** Whether the "Original file name" row shows. */
export function originalRowDue(
  original: string | null,
  present: string,
  prefix: string | null,
  rows: HistoryEntry[],
): boolean {
  if (!original || original === present || `${prefix ?? ''}${original}` === present) return false;
  return !rows.some((r) => r.oldFilename === original);
}

export interface BulkGroups<R> {
  toRename: R[];
  unchanged: R[];
  withProblem: R[];
}

/** To rename: changes without a problem; unchanged: no changes; with a problem: changes and a problem. */
export function bulkGroups<R extends { changes: boolean; problem: string | null }>(rows: R[]): BulkGroups<R> {
  return {
    toRename: rows.filter((r) => r.changes && !r.problem),
    unchanged: rows.filter((r) => !r.changes),
    withProblem: rows.filter((r) => r.changes && r.problem),
  };
}

/**
 * Renames `ids` in batches with their progress, one result per id in their
 * order. A rename may need the name that a map of a later batch gives up, so
 * the failed ones try again, as one batch, for as long as that renames more.
 */
export async function renameInBatches(
  ids: number[],
  rename: (ids: number[]) => Promise<ItemResult[]>,
  onProgress: (p: Progress) => void,
): Promise<ItemResult[]> {
  const byId = new Map<number, ItemResult>();
  const keep = (list: ItemResult[]) => list.forEach((r) => byId.set(r.id, r));
  keep(await inBatches(ids, rename, onProgress));
  for (;;) {
    const failed = ids.filter((id) => byId.get(id)?.ok === false);
    if (failed.length === 0) break;
    const again = await rename(failed);
    keep(again);
    if (!again.some((r) => r.ok)) break;
  }
  return ids.flatMap((id) => byId.get(id) ?? []);
}

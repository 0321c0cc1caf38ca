// Running a command over several maps, one after another.
import type { DeleteOutcome, LocalMap } from '../../api/commands';
import { errorText } from '../../common/errorText';
import { inBatches, type Progress } from '../../common/progress';
import { cardTitle } from './mapView';

export interface Failure {
  map: LocalMap;
  error: string;
}

/** Runs `fn` for every map; a failure does not stop the others. */
export async function runEach(maps: LocalMap[], fn: (m: LocalMap) => Promise<unknown>): Promise<Failure[]> {
  const failures: Failure[] = [];
  for (const m of maps) {
    try {
      await fn(m);
    } catch (e) {
      failures.push({ map: m, error: errorText(e) });
    }
  }
  return failures;
}

/** Runs `fn` for every map and stops at the first failure, which it throws. */
export async function runUntilFailure(maps: LocalMap[], fn: (m: LocalMap) => Promise<unknown>): Promise<void> {
  for (const m of maps) await fn(m);
}

/** The list part of "Didn't work for all: …"; null when all worked. A single target shows the bare text. */
export function failureList(failures: Failure[], targets: number): { single: string } | { list: string } | null {
  if (failures.length === 0) return null;
  if (targets <= 1) return { single: failures[0].error };
  return { list: failures.map((f) => `${cardTitle(f.map)}: ${f.error}`).join(' · ') };
}

/** Favourites: all on, or all off when every target already is one; only the maps whose state differs. */
export function favoriteChange(targets: LocalMap[]): { on: boolean; maps: LocalMap[] } {
  const on = !targets.every((m) => m.favorite);
  return { on, maps: targets.filter((m) => m.favorite !== on) };
}

/** Quick collection: all in, or all out when every target is in it. */
export function quickChange(targets: LocalMap[], members: Set<number>): { on: boolean; ids: number[] } {
  const on = !targets.every((m) => members.has(m.id));
  return { on, ids: targets.filter((m) => members.has(m.id) !== on).map((m) => m.id) };
}

/**
 * Empties the trash map by map, so that its progress shows, and then once as
 * a whole: that last call tries the maps that failed once more, in its own
 * words, and sweeps stray files out of the trash folder.
 */
export async function emptyTrashInBatches(
  trashed: LocalMap[],
  deleteOne: (id: number) => Promise<unknown>,
  emptyRest: () => Promise<DeleteOutcome>,
  onProgress: (p: Progress) => void,
): Promise<DeleteOutcome> {
  let deleted = 0;
  await inBatches(
    trashed,
    async (batch) => {
      const failures = await runEach(batch, (m) => deleteOne(m.id));
      deleted += batch.length - failures.length;
      return batch;
    },
    onProgress,
  );
  const rest = await emptyRest();
  return { deleted: deleted + rest.deleted, problems: rest.problems };
}

import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetCarrierConfig } from '../../api/config';
import { Failure, fakeCore } from '../../test/fakeCore';
import { mapRecord } from '../../test/mapRecord';
import { LibraryStore } from './libraryStore';

afterEach(() => {
  vi.unstubAllGlobals();
  resetCarrierConfig();
});

const listings = (names: () => string[]) => names().filter((n) => n === 'list_local_maps').length;
/** An answer that waits until `release` is called. */
function held<T>(value: T) {
  let release = () => {};
  const answer = () => new Promise<T>((r) => (release = () => r(value)));
  return { answer, release: () => release() };
}

describe('the library store', () => {
  it('starts with one scan and one listing after it; a slow scan shows the catalog meanwhile and lists again', async () => {
    const quick = fakeCore({ rescan_library: 3, list_local_maps: [mapRecord({ id: 1 })], list_categories: [] });
    const store = new LibraryStore();
    const started = store.start(50);
    // A screen that needs the maps meanwhile waits for the start's listing.
    await store.ensureLoaded();
    await started;
    await store.start(50);
    expect(quick.names().filter((n) => n !== 'list_categories')).toEqual(['rescan_library', 'list_local_maps']);
    expect(store.getSnapshot().maps?.map((m) => m.id)).toEqual([1]);
    expect(store.getSnapshot().byId.get(1)?.id).toBe(1);

    const scan = held(3);
    const slow = fakeCore({ rescan_library: scan.answer, list_local_maps: [mapRecord({ id: 1 })], list_categories: [] });
    const late = new LibraryStore();
    const lateStart = late.start(10);
    await vi.waitFor(() => expect(late.getSnapshot().maps).not.toBeNull());
    expect(late.getSnapshot().loading).toBe(true);
    scan.release();
    await lateStart;
    expect(slow.names().filter((n) => n !== 'list_categories')).toEqual(['rescan_library', 'list_local_maps', 'list_local_maps']);
    expect(late.getSnapshot().loading).toBe(false);
  });

  it('shares one more listing among the loads asked for while one runs; a failure keeps the list', async () => {
    const first = held([mapRecord({ id: 1 })]);
    let round = 0;
    const core = fakeCore({
      list_local_maps: () => {
        round++;
        if (round === 1) return first.answer();
        if (round === 2) return [mapRecord({ id: 1 }), mapRecord({ id: 2 })];
        return new Failure('catalog locked');
      },
      list_categories: [],
    });
    const store = new LibraryStore();
    const seen: number[] = [];
    store.subscribe(() => seen.push(store.getSnapshot().maps?.length ?? -1));
    const loads = [store.load(), store.load(), store.load()];
    const settled = store.settled();
    first.release();
    await Promise.all([...loads, settled]);
    expect(listings(core.names)).toBe(2);
    expect(store.getSnapshot().maps?.map((m) => m.id)).toEqual([1, 2]);

    await store.load();
    expect(store.getSnapshot().error).toBe('catalog locked');
    expect(store.getSnapshot().maps).toHaveLength(2);
    expect(seen).toContain(2);
  });
});

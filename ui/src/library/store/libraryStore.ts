// The library's records for the whole interface: one list of every map (all
// statuses) and the categories, loaded once at start and again after each
// change, and read by every screen (the library tab, the inbox, the
// fill-infos dialog, the settings). A listing of 10,000 maps is megabytes of
// JSON, so no screen asks for one of its own.
import { listCategories, listLocalMaps, rescanLibrary, type Category } from '../../api/commands';
import type { MapRecord } from '../../api/dialogCommands';
import { errorText } from '../../common/errorText';

export interface LibraryRecords {
  /** Every map of the catalog; null until the first load has answered. */
  maps: MapRecord[] | null;
  /** The same maps by id, made once per load. */
  byId: ReadonlyMap<number, MapRecord>;
  categories: Category[];
  /** A scan or a load runs. */
  loading: boolean;
  /** The last load's or scan's failure; the previous list stays. */
  error: string;
}

/**
 * How long the start's scan may run before the catalog is shown as it
 * stands: an unchanged library of 10,000 maps scans in about a tenth of
 * this (several times that on a busy machine), so it is listed once, after
 * its scan; a scan that hashes new files shows the library meanwhile and
 * lists it again when done.
 */
export const START_SCAN_WAIT_MS = 1000;

export class LibraryStore {
  private records: LibraryRecords = { maps: null, byId: new Map(), categories: [], loading: false, error: '' };
  private readonly listeners = new Set<() => void>();
  private busy = 0;
  private inFlight: Promise<void> | null = null;
  private queued: Promise<void> | null = null;
  /** The start's scan and first listing, once begun. */
  private starting: Promise<void> | null = null;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): LibraryRecords => this.records;

  /**
   * Lists the library again. While a load runs, calls share one more load
   * after it, so a burst of changes costs two listings, not one per change.
   */
  load(): Promise<void> {
    if (!this.inFlight) {
      this.inFlight = this.fetch().finally(() => {
        this.inFlight = null;
      });
      return this.inFlight;
    }
    this.queued ??= this.inFlight.then(() => {
      this.queued = null;
      return this.load();
    });
    return this.queued;
  }

  /** Lists the library unless a load has answered or is on its way (the start's, say); ends when it has answered. */
  ensureLoaded(): Promise<void> {
    if (this.records.maps !== null) return Promise.resolve();
    if (this.inFlight) return this.queued ?? this.inFlight;
    return this.starting ?? this.load();
  }

  /** Ends when the loads asked for so far have answered. */
  settled(): Promise<void> {
    return this.queued ?? this.inFlight ?? Promise.resolve();
  }

  /** Scans the UGC folder, then lists the library. */
  async rescan(): Promise<void> {
    await this.scan();
    await this.load();
  }

  /**
   * The first showing of the library: one scan and, for an unchanged
   * library, one listing after it (see START_SCAN_WAIT_MS). Later calls do
   * nothing but wait for it.
   */
  start(waitMs = START_SCAN_WAIT_MS): Promise<void> {
    this.starting ??= this.firstScanAndListing(waitMs);
    return this.starting;
  }

  private async firstScanAndListing(waitMs: number): Promise<void> {
    const scanned = this.scan();
    let timer = 0;
    const waited = new Promise<'late'>((r) => {
      timer = window.setTimeout(() => r('late'), waitMs);
    });
    const first = await Promise.race([scanned.then(() => 'done' as const), waited]);
    window.clearTimeout(timer);
    if (first === 'late') {
      await this.load();
      await scanned;
    }
    await this.load();
  }

  private async scan(): Promise<void> {
    this.setBusy(1);
    try {
      await rescanLibrary();
    } catch (e) {
      this.patch({ error: errorText(e) });
    } finally {
      this.setBusy(-1);
    }
  }

  private async fetch(): Promise<void> {
    this.setBusy(1);
    try {
      const [list, cats] = await Promise.all([listLocalMaps(), listCategories().catch(() => null)]);
      const maps = Array.isArray(list) ? list : [];
      this.patch({
        maps,
        byId: new Map(maps.map((m) => [m.id, m])),
        ...(Array.isArray(cats) ? { categories: cats } : {}),
        error: '',
      });
    } catch (e) {
      this.patch({ error: errorText(e) });
    } finally {
      this.setBusy(-1);
    }
  }

  private setBusy(step: number) {
    this.busy += step;
    const loading = this.busy > 0;
    if (loading !== this.records.loading) this.patch({ loading });
  }

  private patch(p: Partial<LibraryRecords>) {
    this.records = { ...this.records, ...p };
    for (const l of [...this.listeners]) l();
  }
}

// The one limiter for Steam previews: at most 4 requests run at a time, the
// others wait in arrival order, and a request given up before its turn (its
// tile left the view) never reaches the core. Thousands of tiles can come
// into view at once; the core reads each picture from disk.
export const PREVIEW_LIMIT = 4;

interface Waiting {
  start: () => void;
  signal?: AbortSignal;
  drop: () => void;
}

export class PreviewQueue {
  private running = 0;
  private readonly waiting: Waiting[] = [];

  constructor(private readonly limit = PREVIEW_LIMIT) {}

  /**
   * Runs `job` when a place is free. Fulfilled with its result, or with null
   * when `signal` was aborted before the job started; rejected as the job is.
   */
  run<T>(job: () => Promise<T>, signal?: AbortSignal): Promise<T | null> {
    if (signal?.aborted) return Promise.resolve(null);
    return new Promise<T | null>((resolve, reject) => {
      const start = () => {
        this.running++;
        let done: Promise<T>;
        try {
          done = job();
        } catch (e) {
          done = Promise.reject(e);
        }
        done.then(resolve, reject).finally(() => {
          this.running--;
          this.next();
        });
      };
      if (this.running < this.limit) {
        start();
        return;
      }
      const entry: Waiting = { start, signal, drop: () => resolve(null) };
      this.waiting.push(entry);
      signal?.addEventListener(
        'abort',
        () => {
          const at = this.waiting.indexOf(entry);
          if (at >= 0) {
            this.waiting.splice(at, 1);
            entry.drop();
          }
        },
        { once: true },
      );
    });
  }

  private next() {
    while (this.running < this.limit && this.waiting.length > 0) {
      const entry = this.waiting.shift()!;
      if (entry.signal?.aborted) entry.drop();
      else entry.start();
    }
  }
}

/** Shared by every tile of the interface. */
export const previewQueue = new PreviewQueue();

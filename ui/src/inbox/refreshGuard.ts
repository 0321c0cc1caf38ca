// One refresh at a time: the poll would otherwise stack listings behind a
// slow one. A forced refresh asked for while one runs is remembered once and
// runs right after it; a poll asked for meanwhile is dropped.
export interface RefreshHooks {
  /** The refresh itself; `force` says whether the user (or a change) asked for it. */
  run: (force: boolean) => Promise<void>;
  /** Whether the visible "checking" state is on. */
  setChecking: (on: boolean) => void;
}

export class RefreshGuard {
  private running = false;
  private pending = false;
  private stopped = false;

  constructor(private readonly hooks: RefreshHooks) {}

  async refresh(force: boolean): Promise<void> {
    if (this.stopped) return;
    if (this.running) {
      if (force) {
        this.pending = true;
        this.hooks.setChecking(true);
      }
      return;
    }
    this.running = true;
    if (force) this.hooks.setChecking(true);
    try {
      await this.hooks.run(force);
    } finally {
      this.running = false;
      if (this.pending && !this.stopped) {
        this.pending = false;
        void this.refresh(true);
      } else if (!this.stopped) {
        this.hooks.setChecking(false);
      }
    }
  }

  /** After this no refresh starts, and a remembered one is forgotten. */
  stop(): void {
    this.stopped = true;
    this.pending = false;
  }
}

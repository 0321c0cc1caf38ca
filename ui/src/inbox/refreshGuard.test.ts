import { describe, expect, it } from 'vitest';
import { RefreshGuard } from './refreshGuard';

/** A guard whose runs end only when the test lets them. */
function guarded() {
  const runs: { force: boolean; end: () => void }[] = [];
  const checking: boolean[] = [];
  const guard = new RefreshGuard({
    run: (force) => new Promise<void>((end) => runs.push({ force, end })),
    setChecking: (on) => checking.push(on),
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { guard, runs, checking, settle };
}

describe('the refresh guard', () => {
  it('runs exactly one more after two forced refreshes during a running one; polls meanwhile are dropped', async () => {
    const { guard, runs, checking, settle } = guarded();
    void guard.refresh(false);
    void guard.refresh(true);
    void guard.refresh(false);
    void guard.refresh(true);
    expect(runs.map((r) => r.force)).toEqual([false]);
    expect(checking).toEqual([true, true]);
    runs[0].end();
    await settle();
    expect(runs.map((r) => r.force)).toEqual([false, true]);
    runs[1].end();
    await settle();
    expect(runs).toHaveLength(2);
    expect(checking.at(-1)).toBe(false);
  });

  it('a poll alone shows no checking state', async () => {
    const { guard, runs, checking, settle } = guarded();
    void guard.refresh(false);
    runs[0].end();
    await settle();
    expect(checking).toEqual([false]);
  });

  it('a failing run still frees the guard', async () => {
    let runs = 0;
    const guard = new RefreshGuard({
      run: async () => {
        if (++runs === 1) throw new Error('x');
      },
      setChecking: () => {},
    });
    await expect(guard.refresh(true)).rejects.toThrow('x');
    await guard.refresh(false);
    expect(runs).toBe(2);
  });

  it('after stopping starts nothing, not even a remembered refresh', async () => {
    const { guard, runs, settle } = guarded();
    void guard.refresh(false);
    void guard.refresh(true);
    guard.stop();
    runs[0].end();
    await settle();
    void guard.refresh(true);
    expect(runs).toHaveLength(1);
  });
});

import { describe, expect, it } from 'vitest';
import { PreviewQueue } from './previewQueue';

/** A job that the test ends by hand, noting when it started. */
function gate(started: string[], name: string) {
  let end!: (ok: boolean) => void;
  const done = new Promise<string>((resolve, reject) => {
    end = (ok) => (ok ? resolve(name) : reject(new Error(name)));
  });
  return {
    job: () => {
      started.push(name);
      return done;
    },
    end,
  };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('the preview queue', () => {
  it('runs at most 4 at once and starts the waiting ones in arrival order, also after a failure', async () => {
    const q = new PreviewQueue(4);
    const started: string[] = [];
    const gates = Array.from({ length: 7 }, (_, i) => gate(started, `p${i}`));
    const results = gates.map((g) => q.run(g.job).catch((e: Error) => `failed ${e.message}`));
    expect(started).toEqual(['p0', 'p1', 'p2', 'p3']);

    gates[2].end(false);
    await settle();
    expect(started).toEqual(['p0', 'p1', 'p2', 'p3', 'p4']);
    gates[0].end(true);
    gates[1].end(true);
    await settle();
    expect(started).toEqual(['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p6']);
    for (const g of gates) g.end(true);
    expect(await Promise.all(results)).toEqual(['p0', 'p1', 'failed p2', 'p3', 'p4', 'p5', 'p6']);
  });

  it('never starts a request given up before its turn, and gives it null', async () => {
    const q = new PreviewQueue(1);
    const started: string[] = [];
    const first = gate(started, 'first');
    const late = gate(started, 'late');
    const after = gate(started, 'after');
    const gone = new AbortController();
    void q.run(first.job);
    const lateResult = q.run(late.job, gone.signal);
    const afterResult = q.run(after.job);
    gone.abort();
    expect(await lateResult).toBeNull();
    first.end(true);
    await settle();
    expect(started).toEqual(['first', 'after']);
    after.end(true);
    expect(await afterResult).toBe('after');
    // Already given up when asked: not even queued.
    expect(await q.run(late.job, gone.signal)).toBeNull();
    expect(started).toEqual(['first', 'after']);
  });

  it('frees the place of a job that throws at once', async () => {
    const q = new PreviewQueue(1);
    await expect(
      q.run(() => {
        throw new Error('boom');
      }),
    ).rejects.toThrow('boom');
    expect(await q.run(async () => 'next')).toBe('next');
  });
});

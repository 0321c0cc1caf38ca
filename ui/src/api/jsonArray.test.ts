import { describe, expect, it } from 'vitest';
import { readJsonArray } from './jsonArray';

/** The text as a stream of the given byte cuts. */
function stream(text: string, cuts: number[]): ReadableStream<Uint8Array> {
  const bytes = new TextEncoder().encode(text);
  const at = [0, ...cuts, bytes.length];
  let i = 0;
  return new ReadableStream({
    pull(c) {
      if (i + 1 >= at.length) return c.close();
      c.enqueue(bytes.slice(at[i], at[i + 1]));
      i++;
    },
  });
}

const records = [
  { id: 1, filename: 'Über "Harbor".pugc', description: 'a },{"id": in text, and },{\\"id\\": too' },
  { id: 2, filename: 'Zürich ✓.pugc', description: null, variantSuggestion: { of: 1, label: 'x', fix: false } },
  { id: 3, filename: 'c.pugc', tags: ['a', 'b'] },
];

describe('readJsonArray', () => {
  it.each([
    ['in one piece', []],
    ['cut every 7 bytes, also inside strings and characters', Array.from({ length: 60 }, (_, i) => (i + 1) * 7)],
    ['cut right at a record boundary', [JSON.stringify(records.slice(0, 1)).length]],
  ])('gives what JSON.parse gives, %s', async (_, cuts) => {
    const text = JSON.stringify(records);
    expect(await readJsonArray(stream(text, cuts.filter((c) => c < new TextEncoder().encode(text).length)))).toEqual(records);
  });

  it('answers the same where a cut falls wrong, and for answers that are no array of records', async () => {
    // A nested record of the same shape: its cut would split the outer one.
    const nested = [{ id: 1, parts: [{ id: 10 }, { id: 11 }] }, { id: 2 }];
    const text = JSON.stringify(nested);
    expect(await readJsonArray(stream(text, [text.indexOf('11')]))).toEqual(nested);
    for (const v of [[], null, { id: 1 }, [1, 2, 3]]) expect(await readJsonArray(stream(JSON.stringify(v), [1]))).toEqual(v);
    expect(await readJsonArray(stream('', []))).toBeNull();
  });
});

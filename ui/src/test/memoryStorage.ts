// A storage of its own for tests that pass one in place of the page's local
// storage; `failOnSet` makes every write after the first n throw, as a full
// or refused storage does.
export function memoryStorage(entries: Record<string, string> = {}, failOnSet = Infinity): Storage {
  const data = new Map(Object.entries(entries));
  let sets = 0;
  return {
    get length() {
      return data.size;
    },
    key: (i: number) => [...data.keys()][i] ?? null,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => {
      if (sets++ >= failOnSet) throw new DOMException('full', 'QuotaExceededError');
      data.set(k, String(v));
    },
    removeItem: (k: string) => {
      data.delete(k);
    },
    clear: () => data.clear(),
  };
}

/** The entries of a storage as a plain object, for comparing it whole. */
export function entriesOf(s: Storage): Record<string, string> {
  const out: Record<string, string> = {};
  for (let i = 0; i < s.length; i++) {
    const k = s.key(i)!;
    out[k] = s.getItem(k)!;
  }
  return out;
}

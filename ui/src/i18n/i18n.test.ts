import { describe, expect, it } from 'vitest';
import de from './de.json';
import en from './en.json';

type Tree = { [k: string]: string | Tree };

function flatten(tree: Tree, prefix = '', out = new Map<string, string>()): Map<string, string> {
  for (const [k, v] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${k}` : k;
    if (typeof v === 'string') out.set(key, v);
    else flatten(v, key, out);
  }
  return out;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((m) => m[1]).sort();

const GROUPS = [
  'common', 'app', 'library', 'playlists', 'map', 'category', 'bulk', 'bulkRename', 'detail', 'history',
  'versions', 'images', 'steam', 'variants', 'switch', 'quick', 'categorySwitch', 'menu', 'link', 'categories',
  'browserHelper', 'setup', 'fillInfos', 'cleanup', 'inbox', 'modes', 'comingSoon', 'window', 'about',
  'whatsNew', 'startup', 'settings', 'suggest', 'selection', 'shortcuts', 'tagInput', 'picker', 'collections',
];

describe('the German and English texts', () => {
  const fde = flatten(de as Tree);
  const fen = flatten(en as Tree);

  it('have the top-level groups in the fixed order', () => {
    expect(Object.keys(de)).toEqual(GROUPS);
    expect(Object.keys(en)).toEqual(GROUPS);
  });

  it('have the same keys', () => {
    expect([...fde.keys()].filter((k) => !fen.has(k))).toEqual([]);
    expect([...fen.keys()].filter((k) => !fde.has(k))).toEqual([]);
  });

  it('have the same placeholders per key', () => {
    const differ = [...fde.keys()].filter(
      (k) => fen.has(k) && placeholders(fde.get(k)!).join() !== placeholders(fen.get(k)!).join(),
    );
    expect(differ).toEqual([]);
  });

  it('carry counted texts as _one and _other pairs, with the count', () => {
    for (const flat of [fde, fen]) {
      for (const key of flat.keys()) {
        const m = /^(.*)_(one|other)$/.exec(key);
        if (!m) continue;
        expect(flat.has(`${m[1]}_one`) && flat.has(`${m[1]}_other`), key).toBe(true);
      }
    }
  });

  it('have no empty text', () => {
    expect([...fde, ...fen].filter(([, v]) => v.trim() === '').map(([k]) => k)).toEqual([]);
  });
});

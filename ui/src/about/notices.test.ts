// The notices name every package the interface bundles: a new dependency
// without its notice fails here.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = join(__dirname, '..', '..');
const notices = readFileSync(join(root, '..', 'licenses', 'THIRD-PARTY-NOTICES.txt'), 'utf8');

/** The names on the notices' "npm:" lines. */
function noticed(): Set<string> {
  const names = new Set<string>();
  for (const m of notices.matchAll(/^\s+npm: (.+)$/gm)) for (const n of m[1].split(',')) names.add(n.trim());
  return names;
}

/** What the build ships: the lock file's packages that neither development nor an optional peer pulled in. */
function bundled(): Set<string> {
  const lock = JSON.parse(readFileSync(join(root, 'package-lock.json'), 'utf8')) as {
    packages: Record<string, { dev?: boolean; devOptional?: boolean; optional?: boolean }>;
  };
  const names = new Set<string>();
  for (const [path, p] of Object.entries(lock.packages)) {
    if (!path || p.dev || p.devOptional || p.optional) continue;
    names.add(path.slice(path.lastIndexOf('node_modules/') + 'node_modules/'.length));
  }
  return names;
}

describe('third-party notices', () => {
  it('name exactly the packages the interface bundles', () => {
    const have = noticed();
    const need = bundled();
    expect([...need].filter((n) => !have.has(n)), 'bundled without a notice').toEqual([]);
    expect([...have].filter((n) => !need.has(n)), 'noticed but not bundled').toEqual([]);
  });
});

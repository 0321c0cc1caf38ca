// @vitest-environment node
// The interface's command map against the core's command table, read from the
// repository: a name the core does not know would fail on every call.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const here = dirname(fileURLToPath(import.meta.url));
const uiSrc = join(here, '..');
const repo = join(uiSrc, '..', '..');

/**
 * Commands the interface calls whose handlers the core does not have yet.
 * A name leaves this list when it lands in the table (the test says so).
 */
const AWAITED: string[] = [
];

function tableNames(): Set<string> {
  const text = readFileSync(join(repo, 'src', 'app', 'command_table.cpp'), 'utf8');
  return new Set([...text.matchAll(/Command\{"([a-z0-9_]+)"/g)].map((m) => m[1]));
}

function mapNames(): string[] {
  const file = join(here, 'commandMap.ts');
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.ES2022);
  const map = source.statements.find(
    (s): s is ts.InterfaceDeclaration => ts.isInterfaceDeclaration(s) && s.name.text === 'CommandMap',
  );
  if (!map) throw new Error('commandMap.ts declares no interface CommandMap');
  return map.members.map((m) => (m.name && ts.isIdentifier(m.name) ? m.name.text : m.getText(source)));
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

describe('the command map', () => {
  const table = tableNames();
  const names = mapNames();

  it('names only commands of the core table, or ones awaited', () => {
    expect(table.size).toBeGreaterThan(50);
    expect(names.filter((n) => !table.has(n) && !AWAITED.includes(n))).toEqual([]);
  });

  it('awaits only commands of the map that the table still lacks', () => {
    expect(AWAITED.filter((n) => table.has(n)), 'landed in the table: remove from AWAITED').toEqual([]);
    expect(AWAITED.filter((n) => !names.includes(n)), 'not in the map').toEqual([]);
  });

  it('is the only way to the core for wrappers: only the carrier layer calls invokeCommand', () => {
    const carrier = ['api/invoke.ts', 'api/commandMap.ts', 'api/shell.ts'];
    const direct = sourceFiles(uiSrc)
      .map((f) => relative(uiSrc, f))
      .filter((f) => !carrier.includes(f) && /\binvokeCommand\b/.test(readFileSync(join(uiSrc, f), 'utf8')));
    expect(direct).toEqual([]);
  });
});

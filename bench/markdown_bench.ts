// The description parser on worst-case descriptions of 20,000 characters:
// one line of " *a" (every star opens, none closes), one of " **a", a list
// nested ever deeper, and a table 200 cells wide. Each is parsed the way the
// fact sheet does (parseBlocks, which parses every line inline), next to the
// parser's own first step alone, splitting the same text into lines, in the
// same run. Prints the median of each and the ratio.
// Run from ui/: npx vitest run --config vitest.bench.config.ts markdown
import { parseBlocks } from '../ui/src/common/markdown';

declare const it: (name: string, fn: () => void | Promise<void>, timeout?: number) => void;

const SIZE = 20_000;
const RUNS = 41;

function fill(unit: (i: number) => string): string {
  let s = '';
  for (let i = 0; s.length < SIZE; i++) s += unit(i);
  return s.slice(0, SIZE);
}

const CASES: [string, string][] = [
  ['" *a" repeated', fill(() => ' *a')],
  ['" **a" repeated', fill(() => ' **a')],
  ['deep list', fill((i) => `${' '.repeat((i % 200) * 2)}- item *${i}*\n`)],
  ['wide table', (() => {
    const row = (c: string) => `|${Array.from({ length: 200 }, (_, i) => ` ${c}${i} `).join('|')}|\n`;
    return fill((i) => (i === 0 ? row('h') : i === 1 ? `|${'---|'.repeat(200)}\n` : row('**c**')));
  })()],
];

const splitLines = (text: string) => text.replace(/\r\n?/g, '\n').split('\n');

function median(fn: () => unknown): number {
  const times: number[] = [];
  let sink = 0;
  for (let r = 0; r < RUNS; r++) {
    const t0 = performance.now();
    const out = fn() as unknown[];
    times.push(performance.now() - t0);
    sink += out.length;
  }
  if (sink < 0) throw new Error('unreachable');
  return times.sort((a, b) => a - b)[RUNS >> 1];
}

it('parses worst-case descriptions near the cost of splitting them into lines', () => {
  // The first call of each case is what a user's first sheet meets (the
  // parser not yet compiled for it); the median is that of later sheets.
  console.log('case               first parse / split (ms)   median parse / split (ms)   ratios       goal: ≤ 10× and < 20 ms');
  for (const [name, text] of CASES) {
    let t0 = performance.now();
    parseBlocks(text);
    const firstParse = performance.now() - t0;
    t0 = performance.now();
    splitLines(text);
    const firstSplit = performance.now() - t0;
    const parse = median(() => parseBlocks(text));
    const split = median(() => splitLines(text));
    const ratio = parse / split;
    const met = ratio <= 10 && parse < 20 && firstParse < 20 ? 'met' : 'missed';
    console.log(
      `${name.padEnd(18)} ${firstParse.toFixed(2).padStart(8)} / ${firstSplit.toFixed(2).padEnd(8)}        ` +
        `${parse.toFixed(3).padStart(8)} / ${split.toFixed(3).padEnd(8)}        ` +
        `${(firstParse / firstSplit).toFixed(1).padStart(5)}× ${ratio.toFixed(1).padStart(5)}×   ${met}`,
    );
  }
});

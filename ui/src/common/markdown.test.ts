import { describe, expect, it } from 'vitest';
import { parseBlocks, parseInline, type Block, type Inline } from './markdown';

const tx = (text: string): Inline => ({ kind: 'text', text });
const b = (...content: Inline[]): Inline => ({ kind: 'bold', content });
const em = (...content: Inline[]): Inline => ({ kind: 'italic', content });
const code = (text: string): Inline => ({ kind: 'code', text });
const br: Inline = { kind: 'br' };
const para = (...content: Inline[]): Block => ({ kind: 'paragraph', content });

describe('parseInline', () => {
  it.each<[string, Inline[]]>([
    ['a **word** b', [tx('a '), b(tx('word')), tx(' b')]],
    ['a *word* b', [tx('a '), em(tx('word')), tx(' b')]],
    ['** not bold**', [tx('** not bold**')]],
    ['2*3*4', [tx('2*3*4')]],
    ['*italic with **bold** inside*', [em(tx('italic with '), b(tx('bold')), tx(' inside'))]],
    ['\\*plain\\* star', [tx('*plain* star')]],
    ['\\q stays, \\\\ is one', [tx('\\q stays, \\ is one')]],
    ['_under_ and __double__', [tx('_under_ and __double__')]],
    ['[site](https://example.org)', [tx('[site](https://example.org)')]],
    ['run `x*y*` now', [tx('run '), code('x*y*'), tx(' now')]],
    ['two `` side by side', [tx('two `` side by side')]],
    ['a lone ` tick', [tx('a lone ` tick')]],
    // Refused closers: after white space, before a letter, with nothing between.
    ['*a *', [tx('*a *')]],
    ['*a*b', [tx('*a*b')]],
    ['**a **', [tx('**a **')]],
    ['word*no*', [tx('word*no*')]],
    ['*a **b** c*', [em(tx('a '), b(tx('b')), tx(' c'))]],
    ['***both***', [b(tx('*both')), tx('*')]],
    ['*ä*', [em(tx('ä'))]],
    ['ü*x*', [tx('ü*x*')]],
    ['*a\\*b*', [em(tx('a*b'))]],
  ])('%j', (line, want) => {
    expect(parseInline(line)).toEqual(want);
  });
});

// The closing-delimiter search as the rule reads, scanning the rest of the
// range for each opener: the fast search must give the same result.
function naive(s: string): Inline[] {
  const white = (c: string | undefined) => c !== undefined && /\s/.test(c);
  const word = (c: string | undefined) => c !== undefined && /[\p{L}\p{N}]/u.test(c);
  const closer = (start: number, delim: string): number => {
    for (let j = start; j < s.length; ) {
      if (s[j] === '\\') {
        j += 2;
        continue;
      }
      if (s.startsWith(delim, j) && j > start && !white(s[j - 1])) {
        if (delim === '*' && s[j + 1] === '*') {
          j += 2;
          continue;
        }
        if (delim === '*' && word(s[j + 1])) {
          j++;
          continue;
        }
        return j;
      }
      j++;
    }
    return -1;
  };
  const out: Inline[] = [];
  let text = '';
  const push = (p: Inline) => {
    if (text) out.push(tx(text));
    text = '';
    out.push(p);
  };
  for (let i = 0; i < s.length; ) {
    if (s[i] === '\\' && '\\*`|#_-'.includes(s[i + 1] ?? 'x')) {
      text += s[i + 1];
      i += 2;
    } else if (s[i] === '`' && s.indexOf('`', i + 2) >= 0) {
      const e = s.indexOf('`', i + 2);
      push(code(s.slice(i + 1, e)));
      i = e + 1;
    } else if (s.startsWith('**', i) && i + 2 < s.length && !white(s[i + 2])) {
      const e = closer(i + 2, '**');
      if (e < 0) {
        text += '**';
        i += 2;
      } else {
        push(b(...naive(s.slice(i + 2, e))));
        i = e + 2;
      }
    } else if (s[i] === '*' && i + 1 < s.length && s[i + 1] !== '*' && !white(s[i + 1]) && !word(s[i - 1]) && closer(i + 1, '*') >= 0) {
      const e = closer(i + 1, '*');
      push(em(...naive(s.slice(i + 1, e))));
      i = e + 1;
    } else {
      text += s[i];
      i++;
    }
  }
  if (text) out.push(tx(text));
  return out;
}

describe('parseInline against the rule read literally', () => {
  it('agrees on random lines of stars, words, blanks, backslashes and ticks', () => {
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    const alphabet = ['*', '*', '*', 'a', '1', ' ', '\\', '`', '.'];
    for (let n = 0; n < 4000; n++) {
      const len = 1 + Math.floor(rnd() * 14);
      let s = '';
      for (let k = 0; k < len; k++) s += alphabet[Math.floor(rnd() * alphabet.length)];
      expect(parseInline(s), JSON.stringify(s)).toEqual(naive(s));
    }
  });

  it('keeps a line of 20,000 characters of openers without closers as text', () => {
    for (const unit of [' *a', ' **a']) {
      const line = unit.repeat(Math.ceil(20_000 / unit.length));
      expect(parseInline(line)).toEqual([tx(line)]);
    }
  });
});

describe('parseBlocks', () => {
  it.each<[string, string, Block[]]>([
    ['two and six "#" are headings', '## Two\n###### Six', [
      { kind: 'heading', content: [tx('Two')] },
      { kind: 'heading', content: [tx('Six')] },
    ]],
    ['"#" before a word, and seven "#", are text', '#tag\n####### Seven', [para(tx('#tag'), br, tx('####### Seven'))]],
    ['lines join with a break; a blank line parts', 'one\n  two  \n\nthree', [para(tx('one'), br, tx('two')), para(tx('three'))]],
    ['CR and CRLF end lines', 'a\r\nb\rc', [para(tx('a'), br, tx('b'), br, tx('c'))]],
    ['a fence keeps its lines verbatim', 'x\n```\n  **raw** \n\n<b>\n```\ny', [
      para(tx('x')),
      { kind: 'code', text: '  **raw** \n\n<b>' },
      para(tx('y')),
    ]],
    ['a fence without its closer is paragraph text', '```\ntext', [para(code('`'), br, tx('text'))]],
    ['nested and ordered lists', '- a\n  - a1\n- b\n\n3. one\n1. two', [
      {
        kind: 'list',
        ordered: false,
        items: [
          { content: [tx('a')], sub: { kind: 'list', ordered: false, items: [{ content: [tx('a1')], sub: null }] } },
          { content: [tx('b')], sub: null },
        ],
      },
      { kind: 'list', ordered: true, items: [{ content: [tx('one')], sub: null }, { content: [tx('two')], sub: null }] },
    ]],
    ['a depth between two keeps the nested items', '- a\n    - deep\n  - mid', [
      {
        kind: 'list',
        ordered: false,
        items: [
          {
            content: [tx('a')],
            sub: { kind: 'list', ordered: false, items: [{ content: [tx('deep')], sub: null }, { content: [tx('mid')], sub: null }] },
          },
        ],
      },
    ]],
    ['a tab before the marker, "1)", and a marker after text are paragraph text', 'intro\n- not a list\n\n\t- tab\n1) bracket', [
      para(tx('intro'), br, tx('- not a list')),
      para(tx('- tab'), br, tx('1) bracket')),
    ]],
    ['a table with padding, an escaped bar and short and long rows', '  | A | B |  \n|:---|---:|\n| 1 \\| 2 | x |\n|only|\n| p | q | extra |\nafter', [
      {
        kind: 'table',
        head: [[tx('A')], [tx('B')]],
        rows: [
          [[tx('1 | 2')], [tx('x')]],
          [[tx('only')], []],
          [[tx('p')], [tx('q')]],
        ],
      },
      para(tx('after')),
    ]],
    ['a table without a separator row is text', '| a | b |\n| c | d |', [para(tx('| a | b |'), br, tx('| c | d |'))]],
    ['HTML stays text', '<script>alert(1)</script>', [para(tx('<script>alert(1)</script>'))]],
  ])('%s', (_name, text, want) => {
    expect(parseBlocks(text)).toEqual(want);
  });

  it('pairs fences in order and leaves a last one without a closer as text', () => {
    expect(parseBlocks('```\na\n```\n```\nb')).toEqual([{ kind: 'code', text: 'a' }, para(code('`'), br, tx('b'))]);
  });
});

// The small Markdown subset of map descriptions, parsed into plain data that
// RichText turns into elements. Nothing here produces markup: every piece of
// the source ends up as text, so HTML in a description shows as written.

export type Inline =
  | { kind: 'text'; text: string }
  | { kind: 'br' }
  | { kind: 'code'; text: string }
  | { kind: 'bold'; content: Inline[] }
  | { kind: 'italic'; content: Inline[] };

export interface ListItem {
  content: Inline[];
  sub: ListBlock | null;
}

export interface ListBlock {
  kind: 'list';
  ordered: boolean;
  items: ListItem[];
}

export type Block =
  | { kind: 'heading'; content: Inline[] }
  | { kind: 'paragraph'; content: Inline[] }
  | ListBlock
  | { kind: 'code'; text: string }
  | { kind: 'table'; head: Inline[][]; rows: Inline[][][] };

// ---------------------------------------------------------------- blocks

const FENCE = /^\s*```$/;
const BLANK = /^\s*$/;
const HEADING = /^#{1,6}\s+(.*)$/;
const SEPARATOR = /^\s*\|(?:\s*:?-{3,}:?\s*\|)+\s*$/;
const LIST_LINE = /^( *)([-*+]|\d+\.)\s+(.*)$/;

const isTableLine = (line: string) => {
  const t = line.trim();
  return t.startsWith('|') && t.endsWith('|');
};

/** The cells of a table line: outer bars removed, split at every bar not after a backslash, trimmed. */
function tableCells(line: string): string[] {
  let t = line.trim();
  if (t.startsWith('|')) t = t.slice(1);
  if (t.endsWith('|')) t = t.slice(0, -1);
  const cells: string[] = [];
  let from = 0;
  for (let i = 0; i < t.length; i++) {
    if (t[i] === '|' && t[i - 1] !== '\\') {
      cells.push(t.slice(from, i));
      from = i + 1;
    }
  }
  cells.push(t.slice(from));
  return cells.map((c) => c.trim());
}

/** Each fence line's next fence line, found in one pass from the end (-1: none). */
function nextFences(lines: string[]): Int32Array {
  const next = new Int32Array(lines.length).fill(-1);
  let after = -1;
  for (let i = lines.length - 1; i >= 0; i--) {
    next[i] = after;
    if (FENCE.test(lines[i])) after = i;
  }
  return next;
}

interface ListLine {
  depth: number;
  ordered: boolean;
  text: string;
}

function listLine(line: string): ListLine | null {
  const m = LIST_LINE.exec(line);
  if (!m) return null;
  return { depth: Math.floor(m[1].length / 2), ordered: /\d/.test(m[2]), text: m[3].trimEnd() };
}

/** Builds the nested lists from the collected lines by their depth. */
function buildList(lines: ListLine[]): ListBlock {
  const top: ListBlock = { kind: 'list', ordered: lines[0].ordered, items: [] };
  const stack: { list: ListBlock; depth: number }[] = [];
  for (const l of lines) {
    while (stack.length > 0 && stack[stack.length - 1].depth > l.depth) stack.pop();
    if (stack.length === 0) {
      top.ordered = l.ordered;
      stack.push({ list: top, depth: l.depth });
    } else if (l.depth > stack[stack.length - 1].depth) {
      const items = stack[stack.length - 1].list.items;
      const last = items[items.length - 1];
      // An item holds one nested list: a line between two depths joins the
      // one it already has instead of replacing it (and losing its items).
      if (!last.sub) last.sub = { kind: 'list', ordered: l.ordered, items: [] };
      stack.push({ list: last.sub, depth: l.depth });
    }
    stack[stack.length - 1].list.items.push({ content: parseInline(l.text), sub: null });
  }
  return top;
}

export function parseBlocks(text: string): Block[] {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  const fences = nextFences(lines);
  const blocks: Block[] = [];
  let para: string[] = [];
  const flush = () => {
    if (para.length === 0) return;
    const content: Inline[] = [];
    para.forEach((l, i) => {
      if (i > 0) content.push({ kind: 'br' });
      content.push(...parseInline(l));
    });
    blocks.push({ kind: 'paragraph', content });
    para = [];
  };

  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (FENCE.test(line) && fences[i] >= 0) {
      flush();
      blocks.push({ kind: 'code', text: lines.slice(i + 1, fences[i]).join('\n') });
      i = fences[i] + 1;
      continue;
    }
    if (BLANK.test(line)) {
      flush();
      i++;
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      flush();
      blocks.push({ kind: 'heading', content: parseInline(heading[1].trim()) });
      i++;
      continue;
    }
    if (isTableLine(line) && i + 1 < lines.length && SEPARATOR.test(lines[i + 1])) {
      flush();
      const head = tableCells(line);
      const rows: Inline[][][] = [];
      i += 2;
      for (; i < lines.length && isTableLine(lines[i]); i++) {
        const cells = tableCells(lines[i]);
        rows.push(head.map((_, c) => parseInline(cells[c] ?? '')));
      }
      blocks.push({ kind: 'table', head: head.map((c) => parseInline(c)), rows });
      continue;
    }
    const first = para.length === 0 ? listLine(line) : null;
    if (first) {
      const collected = [first];
      for (i++; i < lines.length; i++) {
        const next = listLine(lines[i]);
        if (!next) break;
        collected.push(next);
      }
      blocks.push(buildList(collected));
      continue;
    }
    para.push(line.trim());
    i++;
  }
  flush();
  return blocks;
}

// ---------------------------------------------------------------- inline

const BACKSLASH = 0x5c;
const TICK = 0x60;
const STAR = 0x2a;
const ESCAPABLE = new Set(['\\', '*', '`', '|', '#', '_', '-'].map((c) => c.charCodeAt(0)));
const WHITE = /\s/;
const WORD = /[\p{L}\p{N}]/u;

// Character classes with a plain test for ASCII: the Unicode ones are only
// asked for other characters (the benchmark showed them dominating).
function isWhiteAt(s: string, i: number): boolean {
  const c = s.charCodeAt(i);
  if (Number.isNaN(c)) return false;
  if (c < 0x80) return c === 0x20 || (c >= 0x09 && c <= 0x0d);
  return WHITE.test(s[i]);
}

/** Whether the character (code point) starting at `i` is a letter or digit of any script. */
function wordAt(s: string, i: number): boolean {
  const c = s.charCodeAt(i);
  if (Number.isNaN(c)) return false;
  if (c < 0x80) return (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a);
  return WORD.test(String.fromCodePoint(s.codePointAt(i)!));
}

/** Whether the character ending just before `i` is a letter or digit of any script. */
function wordBefore(s: string, i: number): boolean {
  if (i <= 0) return false;
  const low = s.charCodeAt(i - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && i >= 2 ? i - 2 : i - 1;
  return wordAt(s, start);
}

/** First entry of the ascending list that is at least `min` (binary search), or -1. */
function firstAtLeast(list: number[], min: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < min) lo = mid + 1;
    else hi = mid;
  }
  return lo < list.length ? list[lo] : -1;
}

/**
 * The closing candidates of one line, found once. A closer search starts
 * just after an opening star, where no backslash is pending, so the
 * backslash pairing seen from the line's start is the one the search sees;
 * and a single-star search starts on a character that is no star, so every
 * run of stars is met at its start and paired from there. What depends on
 * the searched range is only the character after its last one, which the
 * search checks itself.
 */
class Closers {
  /** Stars that close bold: a second star follows, not escaped, not after white space. */
  readonly bold: number[] = [];
  /** Stars that close italics when a character follows inside the range. */
  readonly italic: number[] = [];
  /** Stars that close italics when they are the range's last character. */
  readonly italicAtEnd: number[] = [];

  constructor(readonly s: string) {
    if (s.indexOf('*') < 0) return;
    // Where the single-star search starts pairing the current run of stars:
    // a first star after white space is passed over alone, so the pairs
    // begin with the star after it.
    let pairStart = -1;
    for (let p = 0; p < s.length; p++) {
      const c = s.charCodeAt(p);
      if (c === BACKSLASH) {
        p++;
        pairStart = -1;
        continue;
      }
      if (c !== STAR) {
        pairStart = -1;
        continue;
      }
      const afterWhite = p === 0 || isWhiteAt(s, p - 1);
      if (pairStart < 0) pairStart = afterWhite ? p + 1 : p;
      if (afterWhite) continue;
      const next = s.charCodeAt(p + 1);
      if (next === STAR) this.bold.push(p);
      // A star that a star follows is skipped together with it.
      if ((p - pairStart) % 2 !== 0) continue;
      this.italicAtEnd.push(p);
      if (p + 1 < s.length && next !== STAR && !wordAt(s, p + 1)) this.italic.push(p);
    }
  }

  /** The "**" that closes a bold opened with its content at `from`, inside [from, to); -1 if none. */
  boldAt(from: number, to: number): number {
    const p = firstAtLeast(this.bold, from + 1);
    return p >= 0 && p + 1 < to ? p : -1;
  }

  /** The "*" that closes italics opened with its content at `from`, inside [from, to); -1 if none. */
  italicAt(from: number, to: number): number {
    const p = firstAtLeast(this.italic, from + 1);
    if (p >= 0 && p + 1 < to) return p;
    // The range's last character has no follower inside the range.
    const last = to - 1;
    return last >= from + 1 && firstAtLeast(this.italicAtEnd, last) === last ? last : -1;
  }
}

/** Inline pieces of one line: escapes, code, bold and italics; everything else text. */
export function parseInline(line: string): Inline[] {
  return parseRange(new Closers(line), 0, line.length);
}

// Plain text is kept as runs of the source, cut out when a piece ends them.
function parseRange(c: Closers, from: number, to: number): Inline[] {
  const s = c.s;
  const out: Inline[] = [];
  let text = '';
  let run = from;
  const emit = (at: number, piece: Inline) => {
    text += s.slice(run, at);
    if (text !== '') out.push({ kind: 'text', text });
    text = '';
    out.push(piece);
  };
  let i = from;
  while (i < to) {
    const ch = s.charCodeAt(i);
    if (ch === BACKSLASH) {
      if (i + 1 < to && ESCAPABLE.has(s.charCodeAt(i + 1))) {
        text += s.slice(run, i) + s[i + 1];
        i += 2;
        run = i;
        continue;
      }
    } else if (ch === TICK) {
      const end = s.indexOf('`', i + 2);
      if (end >= 0 && end < to) {
        emit(i, { kind: 'code', text: s.slice(i + 1, end) });
        i = run = end + 1;
        continue;
      }
    } else if (ch === STAR) {
      if (i + 2 < to && s.charCodeAt(i + 1) === STAR && !isWhiteAt(s, i + 2)) {
        const end = c.boldAt(i + 2, to);
        if (end >= 0) {
          emit(i, { kind: 'bold', content: parseRange(c, i + 2, end) });
          i = run = end + 2;
        } else {
          // Both opening stars stay text.
          i += 2;
        }
        continue;
      }
      if (i + 1 < to && s.charCodeAt(i + 1) !== STAR && !isWhiteAt(s, i + 1) && !(i > from && wordBefore(s, i))) {
        const end = c.italicAt(i + 1, to);
        if (end >= 0) {
          emit(i, { kind: 'italic', content: parseRange(c, i + 1, end) });
          i = run = end + 1;
          continue;
        }
      }
    }
    i++;
  }
  text += s.slice(run, to);
  if (text !== '') out.push({ kind: 'text', text });
  return out;
}

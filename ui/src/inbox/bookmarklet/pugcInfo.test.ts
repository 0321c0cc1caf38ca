import { describe, expect, it } from 'vitest';
import { CASES, expectedDocument, pageOf } from '../../../e2e/fixtures/bookmarklet/cases';
import { runBookmarklet, type PageOptions } from '../../test/bookmarkletPage';
import { BOOKMARKLET_SOURCE, buildBookmarklet, type BookmarkletOptions } from './build';
import script from './pugcInfo.js?raw';

const SECTION = 'https://www.curseforge.com/pubg-battlegrounds/';

const page = (body: string, head = '<title>Map</title>') =>
  `<!DOCTYPE html><html><head>${head}</head><body>${body}</body></html>`;

async function documentOf(html: string, url = `${SECTION}maps/some-map`, opts: BookmarkletOptions = {}, env?: PageOptions) {
  const run = await runBookmarklet(buildBookmarklet({ kind: 'clipboard', ...opts }), url, html, env);
  expect(run.alerts).toEqual([]);
  return JSON.parse(run.copied!) as Record<string, unknown>;
}

describe('the bookmarklet source', () => {
  it.each([
    ['fetch', /\bfetch\b/],
    ['XMLHttpRequest', /XMLHttpRequest/],
    ['eval', /\beval\b/],
    ['new Function', /\bFunction\s*\(/],
    ['dynamic import', /\bimport\s*\(/],
    ['script insertion', /createElement\(\s*['"`]script|\.src\s*=|appendChild\([^)]*script/i],
    ['markup into the live page', /innerHTML\s*=|outerHTML\s*=|insertAdjacentHTML|document\.write|createContextualFragment/],
    ['other ways out', /sendBeacon|WebSocket|EventSource|new\s+Image\b|window\.open|location\s*=[^=]|importScripts/],
  ])('uses no %s', (_what, pattern) => {
    expect(script).not.toMatch(pattern);
  });

  it('never declares or sets the three switches', () => {
    expect(script).not.toMatch(/\b(var|let|const)\s+(GALLERY|LANG_EN|CLIP_ONLY)\b/);
    expect(script).not.toMatch(/\b(GALLERY|LANG_EN|CLIP_ONLY)\s*=[^=]/);
  });

  it('carries the site constants in front of the script', () => {
    expect(BOOKMARKLET_SOURCE.startsWith('var PUBG_SECTION = "https://www.curseforge.com/pubg-battlegrounds/";\n')).toBe(true);
    expect(BOOKMARKLET_SOURCE).toContain('var CDN_ATTACHMENTS = "https://media.forgecdn.net/attachments/";\n');
    expect(BOOKMARKLET_SOURCE).toContain('var CDN_AVATARS = "https://media.forgecdn.net/avatars/";\n');
    expect(BOOKMARKLET_SOURCE.endsWith(script)).toBe(true);
  });
});

describe('buildBookmarklet', () => {
  const wrap = (prefix: string) =>
    'javascript:' + encodeURIComponent(`(function(){\n${prefix}${BOOKMARKLET_SOURCE.trim()}\n})();`);
  const G = 'var GALLERY = true;\n';
  const E = 'var LANG_EN = true;\n';
  const C = 'var CLIP_ONLY = true;\n';

  it.each<[BookmarkletOptions, string]>([
    [{}, ''],
    [{ gallery: false, language: 'de', kind: 'file' }, ''],
    [{ kind: 'clipboard' }, C],
    [{ language: 'en' }, E],
    [{ language: 'EN-gb', kind: 'clipboard' }, E + C],
    [{ language: 'en-US' }, E],
    [{ language: 'de-en' }, ''],
    [{ gallery: true }, G],
    [{ gallery: true, language: 'en', kind: 'clipboard' }, G + E + C],
    [{ gallery: true, kind: 'clipboard' }, G + C],
  ])('%j gives its switch lines', (opts, prefix) => {
    expect(buildBookmarklet(opts)).toBe(wrap(prefix));
  });

  it('is an address without raw spaces or line feeds', () => {
    expect(buildBookmarklet({ gallery: true, language: 'en', kind: 'clipboard' })).toMatch(/^javascript:\(function\(\)%7B%0A/);
    expect(buildBookmarklet()).not.toMatch(/[\s]/);
  });
});

describe('the fixture pages', () => {
  const documents = CASES.filter((c) => c.file);
  it.each(documents.map((c) => [c.name, c] as const))('%s gives its document, copied and saved', async (_n, c) => {
    const html = pageOf(c);
    const run = await runBookmarklet(buildBookmarklet({ gallery: c.gallery ?? false }), c.url, html);
    expect(run.alerts).toEqual([]);
    expect(run.downloads.map((d) => [d.name, d.type])).toEqual([[c.file, 'application/json']]);
    expect(run.copied).toBe(run.downloads[0].text);
    const text = run.downloads[0].text;
    expect(text.startsWith('{\n  "pugcInfo": 1,\n  "site": "curseforge",\n')).toBe(true);
    const doc = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(doc)).toEqual([
      'pugcInfo', 'site', 'url', 'title', 'creator', 'categories', 'fileIds', 'fileNames', 'summary', 'description',
      'mainFile', 'savedAt', ...(c.gallery ? ['images'] : []),
    ]);
    expect(doc.savedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    delete doc.savedAt;
    expect(doc).toEqual(expectedDocument(c.name));
    expect(run.notices).toEqual(['PUGC-Info gespeichert – in Vantrel im Steckbrief Strg+V drücken']);
  });

  it.each(CASES.filter((c) => c.alert).flatMap((c) => (['de', 'en'] as const).map((l) => [c.name, l, c] as const)))(
    '%s in %s: an alert and nothing else',
    async (_n, lang, c) => {
      const html = pageOf(c);
      const run = await runBookmarklet(buildBookmarklet({ language: lang }), c.url, html);
      expect(run.alerts).toEqual([c.alert![lang]]);
      expect(run).toMatchObject({ copied: null, downloads: [], notices: [], triedExecCommand: false });
    },
  );

  it('keeps the gallery out of a bookmark without the gallery switch', async () => {
    const c = CASES.find((x) => x.gallery)!;
    const doc = await documentOf(pageOf(c), c.url);
    expect(doc).not.toHaveProperty('images');
  });
});

describe('the title', () => {
  it.each([
    ['og title', '<meta property="og:title" content="  Big   Map - PUBG: BATTLEGROUNDS Mods - CurseForge ">', '', 'Big Map'],
    ['any case', '<meta property="og:title" content="Big Map - pubg stuff">', '', 'Big Map'],
    ['PUBG only after a spaced hyphen', '<title>Big-PUBG Map - Files</title>', '', 'Big-PUBG Map'],
    ['files page', '<title>Download Big Map - Files - PUBG: BATTLEGROUNDS Mods</title>', '', 'Big Map'],
    ['lower-case words', '<title>download Big Map - files</title>', '', 'Big Map'],
    ['download only as the first word', '<title>Big Download Map</title>', '', 'Big Download Map'],
    ['h1 before the document title', '<title>From Title</title>', '<h1>From  H1 - PUBG x</h1>', 'From H1'],
    ['blank og title falls through', '<meta property="og:title" content="   "><title>T</title>', '', 'T'],
  ])('%s', async (_what, head, body, want) => {
    expect((await documentOf(page(body, head))).title).toBe(want);
  });
});

describe('the file name', () => {
  const saveName = async (slug: string) => {
    const run = await runBookmarklet(buildBookmarklet(), `${SECTION}maps/${slug}`, page(''));
    return run.downloads.map((d) => d.name);
  };
  it.each([
    ['plain-slug-42', 'pugc-info-plain-slug-42.json'],
    ['sky_tower.v2', 'pugc-info-sky-tower-v2.json'],
    ['a__..__b', 'pugc-info-a-b.json'],
    ['%C3%BCber-map', 'pugc-info--C3-BCber-map.json'],
    ['x'.repeat(100), `pugc-info-${'x'.repeat(80)}.json`],
  ])('%s', async (slug, want) => {
    expect(await saveName(slug)).toEqual([want]);
  });
});

describe('the summary', () => {
  it.each([
    ['download count cut', 'Fast map.\n12,5K Downloads | Updated', 'Fast map.'],
    ['plain count', 'Fast map.\n 345 downloads', 'Fast map.'],
    ['count without a line break stays', 'Fast map. 345 Downloads', 'Fast map. 345 Downloads'],
    ['trailing phrase', 'Fast map. Download Fast Map on CurseForge.', 'Fast map.'],
    ['last phrase only', 'Download speed matters. Download Fast Map on CurseForge', 'Download speed matters.'],
  ])('%s', async (_what, content, want) => {
    const doc = await documentOf(page('', `<title>T</title><meta property="og:description" content="${content}">`));
    expect(doc.summary).toBe(want);
  });

  it('is null without a description meta', async () => {
    expect((await documentOf(page(''))).summary).toBeNull();
  });
});

describe('HTML to Markdown', () => {
  const md = async (html: string) => (await documentOf(page(`<div class="project-description">${html}</div>`))).description;

  it.each([
    ['text escapes and white space', 'a *b*  `c`\u00a0\\ d\n e', 'a \\*b\\* \\`c\\` \\\\ d e'],
    ['strong keeps outer white space outside', 'x<strong> bold </strong>y<b></b>z', 'x **bold** yz'],
    ['em and i', '<em>one</em> <i> two</i>.', '*one* *two*.'],
    ['code with a backtick', 'run <code>a`b *c*</code>', "run `a'b *c*`"],
    ['link with another address', '<a href="https://x.org/p">site</a>', 'site (https://x.org/p)'],
    ['link that shows its address', '<a href="HTTP://x.org">HTTP://x.org</a>', 'HTTP://x.org'],
    ['link to a page path', '<a href="/members/x">x</a>', 'x'],
    ['link without text', '<a href="https://x.org"> </a>end', 'end'],
    ['line break', 'one<br>two', 'one\ntwo'],
    ['pre keeps its inner indentation', 'a<pre>  x  = 1\n\n    y\n\n</pre>b', 'a\n\n```\n  x  = 1\n\n    y\n```\n\nb'],
    ['headings', '<h1>Big <em>one</em></h1><h4>small\n line</h4>text', '### Big *one*\n\n### small line\n\ntext'],
    ['ordered list', '<ol><li>a</li><li>b</li></ol>', '1. a\n2. b'],
    ['ordered list with a start', '<ol start="3"><li>a</li><li>b</li></ol>', '3. a\n4. b'],
    [
      'nested lists by four spaces per two levels',
      '<ul><li>a<ul><li>b<ol><li>c</li></ol></li></ul></li><li>d</li></ul>',
      '- a\n  - b\n    1. c\n- d',
    ],
    ['list between blank lines', 'x<ul><li>a</li></ul>y', 'x\n\n- a\n\ny'],
    [
      'padded table',
      '<table><tr><th>A</th><th>B|C</th></tr><tr><td>1</td></tr><tr><td>x</td><td>y</td><td>z</td></tr></table>',
      '| A | B\\|C | |\n| --- | --- | --- |\n| 1 | | |\n| x | y | z |',
    ],
    ['table without rows', 'a<table></table>b', 'ab'],
    ['blocks', '<p>one</p><div>two</div><blockquote>three</blockquote><hr><section>four</section>', 'one\n\ntwo\n\nthree\n\nfour'],
    ['skipped elements', 'a<script>x()</script><style>p{}</style><img src="x.png"><svg><text>t</text></svg>b', 'ab'],
    ['other elements give their content', '<span>a <u>b</u></span>', 'a b'],
    ['blank lines collapse', '<p>a</p><p></p><p></p><br><br><br><p>b</p>', 'a\n\nb'],
  ])('%s', async (_what, html, want) => {
    expect(await md(html)).toBe(want);
  });

  it('cuts at 20,000 characters without splitting a character', async () => {
    const text = await md(`<p>${'😀'.repeat(25_000)}</p>`);
    expect(Array.from(text as string)).toHaveLength(20_000);
    expect(JSON.stringify(text)).not.toMatch(/\\ud/);
  });

  it('is null when the description gives no text', async () => {
    expect(await md('<img src="x.png"><p> </p>')).toBeNull();
  });
});

describe('the output', () => {
  const html = page('<h1>Map</h1>');
  const url = `${SECTION}maps/m`;
  it.each<[string, PageOptions, string | null, string[], string[]]>([
    ['copy command', {}, 'copied', ['PUGC-Info kopiert – in Vantrel Strg+V drücken'], []],
    ['clipboard interface after a refused copy command', { execCommandCopies: false, clipboard: 'writes' }, 'copied', ['PUGC-Info kopiert – in Vantrel Strg+V drücken'], []],
    [
      'both refused',
      { execCommandCopies: false, clipboard: 'refuses' },
      null,
      [],
      ['PUGC-Info: Kopieren ging nicht. Nimm das Lesezeichen „PUGC-Info + Datei“.'],
    ],
    ['no clipboard interface', { execCommandCopies: false }, null, [], ['PUGC-Info: Kopieren ging nicht. Nimm das Lesezeichen „PUGC-Info + Datei“.']],
  ])('clipboard only, %s', async (_what, env, copied, notices, alerts) => {
    const run = await runBookmarklet(buildBookmarklet({ kind: 'clipboard' }), url, html, env);
    expect(run.copied === null ? null : 'copied').toBe(copied);
    expect(run.notices).toEqual(notices);
    expect(run.alerts).toEqual(alerts);
    expect(run.downloads).toEqual([]);
  });

  it('clipboard only in English', async () => {
    let run = await runBookmarklet(buildBookmarklet({ kind: 'clipboard', language: 'en' }), url, html);
    expect(run.notices).toEqual(['PUGC-Info copied – press Ctrl+V in Vantrel']);
    run = await runBookmarklet(buildBookmarklet({ kind: 'clipboard', language: 'en' }), url, html, { execCommandCopies: false });
    expect(run.alerts).toEqual(['PUGC-Info: Copying failed. Use the “PUGC-Info + file” bookmark.']);
  });

  it('the file bookmark saves even when copying fails, and says so in English', async () => {
    const run = await runBookmarklet(buildBookmarklet({ language: 'en' }), url, html, { execCommandCopies: false, clipboard: 'refuses' });
    expect(run.alerts).toEqual([]);
    expect(run.downloads.map((d) => d.name)).toEqual(['pugc-info-m.json']);
    expect(run.notices).toEqual(['PUGC-Info saved – press Ctrl+V in the map’s fact sheet in Vantrel']);
  });
});

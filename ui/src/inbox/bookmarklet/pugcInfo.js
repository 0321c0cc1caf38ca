// The browser helper: run as a bookmark on a map's page of the mod site's
// PUBG section. It reads that page and nothing else, then hands a PUGC-Info
// document to Vantrel by the clipboard and, unless it is the clipboard-only
// bookmark, also as a small download.
//
// This is the body of one function. The bookmark address wraps it, puts the
// site constants (PUBG_SECTION, MOD_SITE_DOMAIN, CDN_ATTACHMENTS,
// CDN_AVATARS) in front of it and, above those, the switch lines of the
// chosen bookmark. A switch counts only when it was declared and is true.
// Markup taken from the page is parsed into an inert document of its own and
// never put into the live page; nothing is loaded, run or sent.

var gallery = typeof GALLERY !== 'undefined' && GALLERY === true;
var english = typeof LANG_EN !== 'undefined' && LANG_EN === true;
var clipOnly = typeof CLIP_ONLY !== 'undefined' && CLIP_ONLY === true;

var MAX_GALLERY = 12;
var MAX_DESCRIPTION = 20000;
var MAX_PICTURE_URL = 500;
var INDENT = '\u0001';

var msg = function (de, en) {
  return english ? en : de;
};
var say = function (text) {
  alert('PUGC-Info: ' + text);
};

var collapse = function (s) {
  return String(s == null ? '' : s).replace(/\s+/g, ' ').trim();
};

// Cuts after `n` characters, counted as code points so that no half of a
// surrogate pair is left behind (the core refuses such a document).
var cutChars = function (s, n) {
  var count = 0;
  for (var i = 0; i < s.length; i++) {
    if (count === n) return s.slice(0, i);
    var c = s.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) i++;
    count++;
  }
  return s;
};
var charCount = function (s) {
  return Array.from(s).length;
};

var attr = function (el, name) {
  var v = el && el.getAttribute(name);
  return v == null ? '' : v;
};
var meta = function (key) {
  var el = document.querySelector('meta[property="' + key + '"]') || document.querySelector('meta[name="' + key + '"]');
  return attr(el, 'content');
};

// 1. Project address.
var here = String(location.href).split(/[?#]/)[0];
if (here.indexOf(PUBG_SECTION) !== 0) {
  say(msg('Das ist keine PUBG-Seite auf CurseForge.', 'This is not a PUBG page on CurseForge.'));
  return;
}
var segments = here.slice(PUBG_SECTION.length).split('/');
if (segments.length < 2 || segments[0] === '' || segments[1] === '') {
  say(msg('Bitte auf der Seite einer Map anklicken.', 'Please click it on a map’s page.'));
  return;
}
var slug = segments[1];
var projectUrl = PUBG_SECTION + segments[0] + '/' + slug;
var ownPath = projectUrl.replace(/^[a-z]+:\/\/[^/]+/i, '') + '/';
var siteHost = new RegExp('^https?://([a-z0-9-]+\\.)*' + MOD_SITE_DOMAIN.replace(/\./g, '\\.') + '(?=[/?#]|$)', 'i');

var fileRefId = function (path) {
  var m = /\/(?:download|files)\/(\d+)(?:[/?#]|$)/.exec(path);
  return m ? Number(m[1]) : 0;
};
// The id of a link that points to a file of this project, else 0.
var ownFileId = function (href) {
  var local = href.replace(siteHost, '');
  return local.indexOf(ownPath) === 0 ? fileRefId(local) : 0;
};

// 2. Structured data: the first work with a text name.
var work = null;
var ldScripts = document.querySelectorAll('script[type="application/ld+json"]');
for (var li = 0; li < ldScripts.length && !work; li++) {
  var parsed;
  try {
    parsed = JSON.parse(ldScripts[li].textContent);
  } catch (e) {
    continue;
  }
  var items = parsed && Array.isArray(parsed['@graph']) ? parsed['@graph'] : [parsed];
  for (var ii = 0; ii < items.length; ii++) {
    var item = items[ii];
    if (!item || typeof item !== 'object') continue;
    var w = item.mainEntity && typeof item.mainEntity === 'object' ? item.mainEntity : item['@type'] === 'CreativeWork' ? item : null;
    if (w && typeof w.name === 'string') {
      work = w;
      break;
    }
  }
}

// 3. Title.
var shorten = function (s) {
  s = collapse(s);
  var cut = /\s-\sPUBG\b/i.exec(s);
  if (cut) s = s.slice(0, cut.index);
  return s.replace(/\s-\sFiles$/i, '').replace(/^Download\s/i, '').trim();
};
var h1 = document.querySelector('h1');
var title = (work && collapse(work.name)) || shorten(meta('og:title')) || shorten(h1 ? h1.textContent : '') || shorten(document.title);

// 4. Creator.
var creator = '';
if (work && work.author) {
  var author = Array.isArray(work.author) ? work.author[0] : work.author;
  if (author && typeof author.name === 'string') creator = collapse(author.name);
}
if (!creator) {
  var member = document.querySelector('a.author-name[href*="/members/"]') || document.querySelector('a[href*="/members/"]');
  if (member) {
    creator = collapse(member.textContent);
    if (!creator) {
      var after = attr(member, 'href').split('/members/')[1] || '';
      creator = after.split(/[/?#]/)[0];
    }
  }
}

// 5. Categories.
var categories = [];
var catLinks = document.querySelectorAll('#project-categories a[href*="categories="]');
for (var ci = 0; ci < catLinks.length; ci++) {
  var cat = collapse(catLinks[ci].textContent);
  if (cat && categories.indexOf(cat) < 0) categories.push(cat);
}

// 6. File ids: the current address first, then the links to this project's files.
var fileIds = [];
var addId = function (id) {
  if (id > 0 && fileIds.indexOf(id) < 0) fileIds.push(id);
};
addId(fileRefId(location.pathname));
var links = document.querySelectorAll('a[href]');
for (var ai = 0; ai < links.length; ai++) addId(ownFileId(attr(links[ai], 'href')));

// 7. Main file.
var mainFile = null;
var h3s = document.querySelectorAll('h3');
for (var hi = 0; hi < h3s.length; hi++) {
  if (collapse(h3s[hi].textContent) !== 'Main File') continue;
  var box = h3s[hi].parentElement;
  var labelEl = box && box.querySelector('h4');
  var card = box && box.querySelector('a');
  var cardId = card ? ownFileId(attr(card, 'href')) : 0;
  var label = labelEl ? cutChars(collapse(labelEl.textContent), 100) : '';
  if (cardId > 0 && label) {
    var nameEl = card.querySelector('.name');
    mainFile = { id: cardId, label: label, name: (nameEl && collapse(nameEl.textContent)) || null };
  }
  break;
}

// 8. File names shown on the page.
var fileNames = [];
var leaves = document.querySelectorAll('a, span, div, td, p, li');
for (var fi = 0; fi < leaves.length; fi++) {
  if (leaves[fi].children.length > 0) continue;
  var shown = collapse(leaves[fi].textContent);
  if (/\.pugc$/i.test(shown) && charCount(shown) <= 255 && fileNames.indexOf(shown) < 0) fileNames.push(shown);
}

// 9. Summary.
var shortSummary = function (s) {
  var stats = /[\r\n]\s*[\d.,]+\s*[KMB]?\s*Downloads/i.exec(s);
  if (stats) s = s.slice(0, stats.index);
  s = collapse(s);
  var tail = /^(.*)\sDownload\s.*\son\sCurseForge\.?$/.exec(s);
  return tail ? tail[1].trim() : s;
};
var summary = shortSummary(attr(document.querySelector('meta[property="og:description"]'), 'content'));
if (!summary) summary = shortSummary(attr(document.querySelector('meta[name="description"]'), 'content'));

// The page data: the text pieces that the page pushes into its loader, in order.
var pageData = '';
var scripts = document.querySelectorAll('script');
for (var si = 0; si < scripts.length; si++) {
  var code = scripts[si].textContent.trim().replace(/;$/, '').trim();
  var head = 'self.__next_f.push(';
  if (code.indexOf(head) !== 0 || code.charAt(code.length - 1) !== ')') continue;
  try {
    var piece = JSON.parse(code.slice(head.length, -1));
    if (Array.isArray(piece) && piece[0] === 1 && typeof piece[1] === 'string') pageData += piece[1];
  } catch (e) {
    // a broken piece is left out
  }
}

// The JSON text literal that begins at `start` (a quote), or null.
var stringAt = function (text, start) {
  for (var i = start + 1; i < text.length; i++) {
    var c = text.charAt(i);
    if (c === '\\') i++;
    else if (c === '"') return text.slice(start, i + 1);
  }
  return null;
};

// A "$name" reference of the page data: a line "name:T<hex byte count>," and that many bytes of UTF-8.
var resolveRef = function (value) {
  if (value.indexOf('$$') === 0) return value.slice(1);
  var ref = /^\$([A-Za-z0-9]+)$/.exec(value);
  if (!ref) return value;
  var row = new RegExp('(?:^|\\n)' + ref[1] + ':T([0-9a-fA-F]+),').exec(pageData);
  if (!row) return '';
  var bytes = new TextEncoder().encode(pageData.slice(row.index + row[0].length));
  return new TextDecoder().decode(bytes.slice(0, parseInt(row[1], 16)));
};

var descriptionFromPageData = function () {
  var key = '"description":';
  for (var at = pageData.indexOf(key); at >= 0; at = pageData.indexOf(key, at + 1)) {
    var start = at + key.length;
    if (pageData.charAt(start) !== '"') continue;
    var literal = stringAt(pageData, start);
    if (!literal) return '';
    if (pageData.substr(start + literal.length, 18) !== ',"showHeader":true') continue;
    return resolveRef(JSON.parse(literal));
  }
  return '';
};

// HTML to the Markdown subset of the info document.
var oneLine = function (s) {
  return s.replace(/\s*\n\s*/g, ' ').replace(/ +/g, ' ').trim();
};
var wrapMarks = function (inner, mark) {
  var m = /^(\s*)([\s\S]*?)(\s*)$/.exec(inner);
  return m[2] ? m[1] + mark + m[2] + mark + m[3] : m[1] + m[3];
};
var BLOCKS = ['P', 'DIV', 'SECTION', 'ARTICLE', 'BLOCKQUOTE', 'FIGURE', 'FIGCAPTION', 'HR'];
var SKIPPED = ['SCRIPT', 'STYLE', 'IMG', 'SVG'];

var children = function (node, inList) {
  var out = '';
  for (var c = node.firstChild; c; c = c.nextSibling) out += convert(c, inList);
  return out;
};

// The lines of a list at `level`: each item's own content on one line, its nested lists below it.
var listLines = function (list, level) {
  var lines = [];
  var ordered = list.tagName === 'OL';
  var number = parseInt(attr(list, 'start'), 10);
  if (isNaN(number)) number = 1;
  for (var item = list.firstElementChild; item; item = item.nextElementSibling) {
    if (item.tagName !== 'LI') continue;
    var mark = ordered ? number++ + '. ' : '- ';
    lines.push(INDENT.repeat(2 * level) + mark + oneLine(children(item, true)));
    var nested = [];
    var collect = function (el) {
      for (var k = el.firstElementChild; k; k = k.nextElementSibling) {
        if (k.tagName === 'UL' || k.tagName === 'OL') nested.push(k);
        else collect(k);
      }
    };
    collect(item);
    for (var n = 0; n < nested.length; n++) lines = lines.concat(listLines(nested[n], level + 1));
  }
  return lines;
};

var tableText = function (table) {
  var rows = [];
  var width = 0;
  for (var r = 0; r < table.rows.length; r++) {
    var cells = [];
    var tr = table.rows[r];
    for (var c = 0; c < tr.cells.length; c++) cells.push(oneLine(children(tr.cells[c], false)).replace(/\|/g, '\\|'));
    width = Math.max(width, cells.length);
    rows.push(cells);
  }
  if (width === 0) return '';
  var line = function (cells) {
    while (cells.length < width) cells.push('');
    return '| ' + cells.join(' | ') + ' |';
  };
  var out = [line(rows[0]), line(new Array(width).fill('---'))];
  for (var i = 1; i < rows.length; i++) out.push(line(rows[i]));
  return '\n\n' + out.join('\n') + '\n\n';
};

var convert = function (node, inList) {
  if (node.nodeType === 3) {
    return node.nodeValue
      .replace(/[\u0000-\u0008]/g, '')
      .replace(/\s+/g, ' ')
      .replace(/([\\*`])/g, '\\$1');
  }
  if (node.nodeType !== 1) return '';
  var tag = node.tagName.toUpperCase();
  if (SKIPPED.indexOf(tag) >= 0) return '';
  if (tag === 'BR') return '\n';
  if (tag === 'STRONG' || tag === 'B') return wrapMarks(children(node, inList), '**');
  if (tag === 'EM' || tag === 'I') return wrapMarks(children(node, inList), '*');
  if (tag === 'CODE') return '`' + node.textContent.replace(/`/g, "'") + '`';
  if (tag === 'A') {
    var text = children(node, inList);
    var href = attr(node, 'href');
    var flat = oneLine(text);
    return /^https?:\/\//i.test(href) && flat !== '' && flat !== href ? text + ' (' + href + ')' : text;
  }
  if (tag === 'PRE') return '\n\n```\n' + node.textContent.replace(/\n+$/, '') + '\n```\n\n';
  if (/^H[1-6]$/.test(tag)) return '\n\n### ' + oneLine(children(node, inList)) + '\n\n';
  if (tag === 'UL' || tag === 'OL') return inList ? '' : '\n\n' + listLines(node, 0).join('\n') + '\n\n';
  if (tag === 'TABLE') return tableText(node);
  if (BLOCKS.indexOf(tag) >= 0) return '\n\n' + children(node, inList) + '\n\n';
  return children(node, inList);
};

var htmlToMarkdown = function (html) {
  var body = new DOMParser().parseFromString(html, 'text/html').body;
  if (!body) return '';
  var inCode = false;
  var lines = children(body, false)
    .split('\n')
    .map(function (line) {
      if (/^\s*```\s*$/.test(line)) {
        inCode = !inCode;
        return '```';
      }
      if (inCode) return line.replace(/\s+$/, '');
      return line.replace(/\s+/g, ' ').trim().split(INDENT).join(' ');
    });
  return cutChars(lines.join('\n').replace(/\n{3,}/g, '\n\n').trim(), MAX_DESCRIPTION);
};

// 10. Long description.
var description = '';
try {
  var shownDescription = document.querySelector('.project-description');
  if (shownDescription) description = htmlToMarkdown(shownDescription.innerHTML);
  if (!description) description = htmlToMarkdown(descriptionFromPageData());
} catch (e) {
  description = '';
}

// 11. Without a title there is nothing to hand over.
if (!title) {
  say(msg('Kein Titel auf dieser Seite gefunden.', 'No title found on this page.'));
  return;
}

// The gallery list of the page data: the balanced array after its key.
var galleryPictures = function () {
  var key = '"galleryItems":';
  var at = pageData.indexOf(key);
  if (at < 0) return [];
  var start = at + key.length;
  while (/\s/.test(pageData.charAt(start))) start++;
  if (pageData.charAt(start) !== '[') return [];
  var depth = 0;
  var end = -1;
  for (var i = start; i < pageData.length && end < 0; i++) {
    var c = pageData.charAt(i);
    if (c === '"') {
      var lit = stringAt(pageData, i);
      if (!lit) return [];
      i += lit.length - 1;
    } else if (c === '[') depth++;
    else if (c === ']' && --depth === 0) end = i;
  }
  if (end < 0) return [];
  var list;
  try {
    list = JSON.parse(pageData.slice(start, end + 1));
  } catch (e) {
    return [];
  }
  var kept = [];
  for (var k = 0; k < list.length; k++) {
    var g = list[k];
    if (!g || g.type !== 0 || typeof g.url !== 'string') continue;
    if (g.url.indexOf(CDN_ATTACHMENTS) !== 0 || /\s/.test(g.url) || g.url.length > MAX_PICTURE_URL) continue;
    var pos = kept.length;
    kept.push({ url: g.url, featured: g.isFeatured === true, index: typeof g.displayIndex === 'number' ? g.displayIndex : pos, pos: pos });
  }
  kept.sort(function (a, b) {
    return (b.featured ? 1 : 0) - (a.featured ? 1 : 0) || a.index - b.index || a.pos - b.pos;
  });
  var urls = [];
  for (var u = 0; u < kept.length && urls.length < MAX_GALLERY; u++) {
    if (urls.indexOf(kept[u].url) < 0) urls.push(kept[u].url);
  }
  return urls;
};

// The project picture at full size, or null.
var projectPicture = function () {
  var image = work && work.image;
  if (Array.isArray(image)) image = image[0];
  if (image && typeof image === 'object') image = image.url;
  var url = typeof image === 'string' && image ? image : meta('og:image');
  if (url.indexOf(CDN_AVATARS) !== 0 || url.length > MAX_PICTURE_URL) return null;
  var rest = url.slice(CDN_AVATARS.length);
  if (!/^[A-Za-z0-9_./-]+$/.test(rest)) return null;
  var parts = rest.split('/');
  if (parts.indexOf('.') >= 0 || parts.indexOf('..') >= 0) return null;
  var thumb = /^thumbnails\/(\d+)\/(\d+)\/\d+\/\d+\/([^/]+)$/.exec(rest);
  return thumb ? CDN_AVATARS + thumb[1] + '/' + thumb[2] + '/' + thumb[3] : url;
};

// 12. The document.
var doc = {
  pugcInfo: 1,
  site: 'curseforge',
  url: projectUrl,
  title: title,
  creator: creator || null,
  categories: categories,
  fileIds: fileIds,
  fileNames: fileNames,
  summary: summary || null,
  description: description || null,
  mainFile: mainFile,
  savedAt: new Date().toISOString(),
};
if (gallery) {
  var images = galleryPictures();
  var logo = projectPicture();
  if (logo && images.indexOf(logo) < 0) images.push(logo);
  doc.images = images;
}
var text = JSON.stringify(doc, null, 2);

// 13. Output.
var notice = function (message) {
  var box = document.createElement('div');
  box.setAttribute('data-pugc-info', '');
  box.style.cssText =
    'position:fixed;right:16px;bottom:16px;z-index:2147483647;padding:10px 14px;background:#111;color:#fce900;' +
    'border:1px solid #fce900;font:600 14px system-ui,sans-serif;';
  box.textContent = message;
  document.body.appendChild(box);
  setTimeout(function () {
    box.remove();
  }, 4000);
};

// The page's copy command on a hidden field first, then the browser's clipboard interface.
var copy = function (done) {
  var ok = false;
  var field = document.createElement('textarea');
  field.value = text;
  field.readOnly = true;
  field.style.cssText = 'position:fixed;top:0;left:0;opacity:0;';
  document.body.appendChild(field);
  try {
    field.select();
    ok = document.execCommand('copy') === true;
  } catch (e) {
    ok = false;
  }
  field.remove();
  if (ok) return done(true);
  if (!navigator.clipboard || !navigator.clipboard.writeText) return done(false);
  navigator.clipboard.writeText(text).then(
    function () {
      done(true);
    },
    function () {
      done(false);
    },
  );
};

if (clipOnly) {
  copy(function (ok) {
    if (ok) notice(msg('PUGC-Info kopiert – in Vantrel Strg+V drücken', 'PUGC-Info copied – press Ctrl+V in Vantrel'));
    else say(msg('Kopieren ging nicht. Nimm das Lesezeichen „PUGC-Info + Datei“.', 'Copying failed. Use the “PUGC-Info + file” bookmark.'));
  });
  return;
}

copy(function () {});
var blobUrl = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
var save = document.createElement('a');
save.href = blobUrl;
save.download = 'pugc-info-' + cutChars(slug.replace(/[^A-Za-z0-9-]+/g, '-'), 80) + '.json';
save.style.display = 'none';
document.body.appendChild(save);
save.click();
save.remove();
setTimeout(function () {
  URL.revokeObjectURL(blobUrl);
}, 1000);
notice(
  msg('PUGC-Info gespeichert – in Vantrel im Steckbrief Strg+V drücken', 'PUGC-Info saved – press Ctrl+V in the map’s fact sheet in Vantrel'),
);

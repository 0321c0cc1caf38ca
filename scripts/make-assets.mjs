#!/usr/bin/env node
// Draws the interface's own pictures as SVG: logo, mode icons, brand
// pictures, and the scenes for placeholders, backgrounds, banners and the
// setup step. Deterministic: the same input always gives the same files.
// Usage: node scripts/make-assets.mjs <out-dir> <svg-scratch-dir>
// Vector icons are written to <out-dir>; the raster scenes are written as SVG
// to <svg-scratch-dir>/<folder>/<name>.svg with a line "<folder>/<name> <w> <h>"
// on standard output, which make-assets.sh renders to WebP.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

const [outDir, scratch] = process.argv.slice(2);
if (!outDir || !scratch) {
  console.error('usage: make-assets.mjs <out-dir> <svg-scratch-dir>');
  process.exit(2);
}

const CATEGORIES = [
  '1v1', 'aim-map', 'bomb', 'br', 'conquest', 'ctf', 'ffa', 'fun', 'gungame', 'hide-and-seek', 'knockout',
  'logic', 'melee', 'ohne-kategorie', 'onlyup', 'pve', 'race', 'rush', 'sport', 'tdm', 'training', 'vehicle',
  'zombie',
];
const MIXTURES = [
  '1v1_aim-map', '1v1_ffa_gungame_tdm', '1v1_ffa_tdm', '1v1_tdm', 'aim-map_tdm', 'conquest_ctf',
  'conquest_rush_tdm', 'conquest_tdm', 'ctf_tdm', 'ffa_gungame', 'ffa_melee', 'ffa_tdm', 'fun_hide-and-seek',
  'fun_hide-and-seek_onlyup_race', 'fun_hide-and-seek_zombie', 'fun_knockout', 'fun_onlyup', 'fun_onlyup_race',
  'fun_race', 'fun_sport', 'fun_vehicle', 'fun_zombie', 'knockout_race', 'onlyup_race', 'pve_zombie',
  'race_vehicle', 'race_zombie', 'rush_tdm',
];

// One hue per category, spread around the circle; "ohne-kategorie" stays grey.
const HUE = Object.fromEntries(CATEGORIES.map((c, i) => [c, (i * 137.508) % 360]));

function write(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

function seedOf(text) {
  let h = 2166136261;
  for (const ch of text) {
    h ^= ch.codePointAt(0);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h;
}

function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const r1 = (n) => Math.round(n * 10) / 10;

function hsl(h, s, l) {
  return `hsl(${r1(h)} ${s}% ${l}%)`;
}

function colours(key) {
  if (key === 'ohne-kategorie' || key === 'unnamed') return { h: 40, s: 6 };
  if (key === 'favorites') return { h: 50, s: 90 };
  if (key === 'library') return { h: 54, s: 70 };
  return { h: HUE[key], s: 55 };
}

// A landscape: sky gradient, a low sun, three ridges of hills, a few poles.
function scene(name, keys, w, h, { dim = 0, vignette = true } = {}) {
  const rand = rng(seedOf(name));
  const hues = keys.map((k) => colours(k));
  const main = hues[0];
  const defs = [];
  const body = [];
  defs.push(
    `<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">` +
      `<stop offset="0" stop-color="${hsl(main.h, main.s * 0.5, 10 - dim)}"/>` +
      `<stop offset="0.7" stop-color="${hsl(main.h, main.s * 0.8, 26 - dim * 2)}"/>` +
      `<stop offset="1" stop-color="${hsl(main.h + 20, main.s, 38 - dim * 3)}"/></linearGradient>`,
  );
  body.push(`<rect width="${w}" height="${h}" fill="url(#sky)"/>`);
  const sx = r1(w * (0.2 + rand() * 0.6));
  const sy = r1(h * (0.45 + rand() * 0.15));
  defs.push(
    `<radialGradient id="sun"><stop offset="0" stop-color="${hsl(main.h + 30, 90, 75 - dim * 4)}" stop-opacity="0.9"/>` +
      `<stop offset="1" stop-color="${hsl(main.h + 30, 90, 60)}" stop-opacity="0"/></radialGradient>`,
  );
  body.push(`<circle cx="${sx}" cy="${sy}" r="${r1(h * 0.45)}" fill="url(#sun)"/>`);
  const ridges = 3;
  for (let i = 0; i < ridges; i++) {
    const tone = hues[i % hues.length];
    const base = h * (0.6 + i * 0.13);
    const amp = h * (0.16 - i * 0.035);
    const steps = 9 + i * 3;
    let d = `M0 ${h} L0 ${r1(base)}`;
    for (let s = 1; s <= steps; s++) {
      const x = (w * s) / steps;
      const y = base - amp * (0.3 + rand() * 0.7);
      const cx = x - w / steps / 2;
      d += ` Q${r1(cx)} ${r1(y - amp * 0.4 * rand())} ${r1(x)} ${r1(y)}`;
    }
    d += ` L${w} ${h} Z`;
    body.push(`<path d="${d}" fill="${hsl(tone.h, tone.s * 0.7, Math.max(3, 16 - i * 5 - dim))}"/>`);
  }
  // Stripes along the bottom edge name the mixture's categories by colour.
  if (keys.length > 1) {
    const sw = w / keys.length;
    keys.forEach((k, i) => {
      const c = colours(k);
      body.push(`<rect x="${r1(i * sw)}" y="${r1(h - h * 0.03)}" width="${r1(sw)}" height="${r1(h * 0.03)}" fill="${hsl(c.h, 70, 55)}"/>`);
    });
  }
  if (vignette) {
    defs.push(
      `<radialGradient id="vig" cx="0.5" cy="0.5" r="0.75"><stop offset="0.55" stop-color="#000" stop-opacity="0"/>` +
        `<stop offset="1" stop-color="#000" stop-opacity="0.55"/></radialGradient>`,
    );
    body.push(`<rect width="${w}" height="${h}" fill="url(#vig)"/>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}"><defs>${defs.join('')}</defs>${body.join('')}</svg>\n`;
}

function grunge(w, h) {
  const rand = rng(seedOf('world-grunge'));
  const parts = [`<rect width="${w}" height="${h}" fill="#121212"/>`];
  for (let i = 0; i < 420; i++) {
    const x = r1(rand() * w);
    const y = r1(rand() * h);
    const r = r1(1 + rand() * rand() * 22);
    const o = r1(0.02 + rand() * 0.07);
    parts.push(`<circle cx="${x}" cy="${y}" r="${r}" fill="${rand() < 0.5 ? '#fff' : '#000'}" fill-opacity="${o}"/>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${parts.join('')}</svg>\n`;
}

const raster = [];
function rasterSvg(folder, name, svg, w, h) {
  write(join(scratch, folder, `${name}.svg`), svg);
  raster.push(`${folder}/${name} ${w} ${h}`);
}

// Vector icons, shipped as they are.
const LOGO = `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<rect width="64" height="64" rx="12" fill="#141414"/>
<path d="M12 14h10l10 26 10-26h10L37 52H27Z" fill="#fce900"/>
<path d="M27 52h10l-5-13Z" fill="#b8a800"/>
</svg>
`;
write(join(outDir, 'logo.svg'), LOGO);
write(join(outDir, 'brand', 'vantrel.svg'), LOGO);
write(
  join(outDir, 'brand', 'kestrawn.svg'),
  `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<circle cx="32" cy="32" r="30" fill="#1f1f1f" stroke="#a3a39b" stroke-width="2"/>
<path d="M20 16v32M20 33l16-17M25 28l15 20" stroke="#ecebe3" stroke-width="5" stroke-linecap="round" fill="none"/>
<path d="M40 20l8-4-3 8Z" fill="#fce900"/>
</svg>
`,
);
const MODE_ICONS = {
  ugc: `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" fill="none" stroke="#fce900" stroke-width="2" stroke-linejoin="round">
<path d="M4 9l12-5 12 5-12 5Z"/><path d="M4 9v14l12 5V14M28 9v14l-12 5"/>
</svg>
`,
  killfeed: `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" fill="none" stroke="#36c5e0" stroke-width="2" stroke-linecap="round">
<circle cx="16" cy="16" r="9"/><path d="M16 3v6M16 23v6M3 16h6M23 16h6"/><circle cx="16" cy="16" r="2" fill="#36c5e0"/>
</svg>
`,
  config: `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" fill="none" stroke="#a9b8c9" stroke-width="2" stroke-linecap="round">
<path d="M6 8h20M6 16h20M6 24h20"/><circle cx="12" cy="8" r="2.5" fill="#0f0f0f"/><circle cx="21" cy="16" r="2.5" fill="#0f0f0f"/><circle cx="10" cy="24" r="2.5" fill="#0f0f0f"/>
</svg>
`,
};
for (const [k, svg] of Object.entries(MODE_ICONS)) write(join(outDir, 'modes', `${k}.svg`), svg);

// Raster scenes.
for (const c of CATEGORIES) rasterSvg('placeholders', c, scene(`placeholder-${c}`, [c], 640, 360, { vignette: false }), 640, 360);
for (const c of [...CATEGORIES, 'library']) rasterSvg('backgrounds', c, scene(`background-${c}`, [c], 1600, 900, { dim: 3 }), 1600, 900);
for (const c of CATEGORIES) rasterSvg('banners', c, scene(`banner-${c}`, [c], 1200, 240), 1200, 240);
for (const m of MIXTURES) rasterSvg('banners', m, scene(`banner-${m}`, m.split('_'), 1200, 240), 1200, 240);
for (const s of ['favorites', 'library', 'unnamed']) rasterSvg('banners', s, scene(`banner-${s}`, [s], 1200, 240), 1200, 240);
rasterSvg('setup', 'willkommen', scene('setup-willkommen', ['library', 'br', 'race'], 960, 540), 960, 540);
rasterSvg('brand', 'world-grunge', grunge(512, 512), 512, 512);
// Packaging icons (PNG), not served to the page.
rasterSvg('icons', '32x32', LOGO, 32, 32);
rasterSvg('icons', '128x128', LOGO, 128, 128);
rasterSvg('icons', '128x128@2x', LOGO, 256, 256);

write(
  join(outDir, 'placeholders', 'README.txt'),
  'The scene pictures in this folder are drawn by scripts/make-assets.mjs of the Vantrel\n' +
    'repository (generated SVG rendered to WebP). They contain no third-party material.\n',
);
process.stdout.write(raster.join('\n') + '\n');

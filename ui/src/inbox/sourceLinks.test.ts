import i18next from 'i18next';
import { beforeAll, describe, expect, it } from 'vitest';
import de from '../i18n/de.json';
import en from '../i18n/en.json';
import { modSiteSearchLink, originKindLabel, sourceLabel, sourceLinkKind, trimmedOrNull } from './sourceLinks';

const t = i18next.getFixedT('en');
const tDe = i18next.getFixedT('de');

beforeAll(async () => {
  await i18next.init({ lng: 'en', resources: { de: { translation: de }, en: { translation: en } } });
});

describe('trimmedOrNull', () => {
  it.each([
    [undefined, null],
    [null, null],
    ['', null],
    [' \t\n', null],
    ['  a b ', 'a b'],
  ])('%j gives %j', (text, want) => expect(trimmedOrNull(text)).toBe(want));
});

describe('sourceLinkKind', () => {
  it.each([
    ['', 'none', ''],
    ['   ', 'none', ''],
    ['not a link', 'none', ''],
    ['javascript:alert(1)', 'none', ''],
    ['ftp://curseforge.com/x', 'none', ''],
    ['https://user:pw@www.curseforge.com/x', 'none', ''],
    ['https://user@www.curseforge.com/x', 'none', ''],
    ['  https://www.CurseForge.com/pubg-battlegrounds/custom-maps/x  ', 'curseforge', 'www.curseforge.com'],
    ['https://curseforge.com', 'curseforge', 'curseforge.com'],
    ['https://notcurseforge.com/x', 'other', 'notcurseforge.com'],
    ['http://example.org:8080/a?b', 'other', 'example.org'],
  ])('%j is %s (%s)', (link, kind, host) => {
    const r = sourceLinkKind(link, t);
    expect([r.kind, r.host]).toEqual([kind, host]);
  });

  it('carries the button text in the current language', () => {
    expect(sourceLinkKind('https://www.curseforge.com/x', t).button).toBe('Open on CurseForge');
    expect(sourceLinkKind('https://www.curseforge.com/x', tDe).button).toBe('Auf CurseForge öffnen');
    expect(sourceLinkKind('https://example.org/x', t).button).toBe('Open source (example.org)');
    expect(sourceLinkKind('https://example.org/x', tDe).button).toBe('Quelle öffnen (example.org)');
  });
});

describe('modSiteSearchLink', () => {
  const search = 'https://www.curseforge.com/pubg-battlegrounds/search?search=';
  it.each([
    ['', null],
    ['  .PUGC ', null],
    ['(v2)', null],
    ['Zombie_Run (v2) [x].pugc', `${search}Zombie%20Run%20%5Bx%5D`],
    ['07 Desert Duel', `${search}Desert%20Duel`],
    ['07Desert', `${search}Desert`],
    ['07desert', `${search}07desert`],
    ['123 Maps', `${search}123%20Maps`],
    ['A ((nested)) b', `${search}A%20(%20)%20b`],
    ['Tom & Jerry?.Pugc', `${search}Tom%20%26%20Jerry%3F`],
  ])('%j gives %j', (name, want) => expect(modSiteSearchLink(name)).toBe(want));
});

describe('originKindLabel', () => {
  it.each([
    ['curseforge', 'CurseForge'],
    ['discord', 'Discord'],
    ['showroom', 'showroom'],
    ['files.example.org', 'files.example.org'],
    ['', null],
    [null, null],
  ])('%j gives %j', (host, want) => expect(originKindLabel(host)).toBe(want));
});

describe('sourceLabel', () => {
  it.each([
    [{ sourceUrl: 'https://www.curseforge.com/x', downloadHost: 'discord' }, 'CurseForge'],
    [{ sourceUrl: 'https://www.example.org/x', downloadHost: 'curseforge' }, 'example.org'],
    [{ sourceUrl: 'https://wwwx.example.org/x' }, 'wwwx.example.org'],
    [{ sourceUrl: 'not a link', downloadHost: 'curseforge' }, 'Downloaded from CurseForge'],
    [{ sourceUrl: null, downloadHost: 'cdn.example.net' }, 'Downloaded from cdn.example.net'],
    [{ sourceUrl: '', downloadHost: '' }, '—'],
    [{}, '—'],
  ])('%j gives %j', (map, want) => expect(sourceLabel(map, t)).toBe(want));

  it('speaks German too', () => {
    expect(sourceLabel({ downloadHost: 'curseforge' }, tDe)).toBe('Geladen von CurseForge');
  });
});

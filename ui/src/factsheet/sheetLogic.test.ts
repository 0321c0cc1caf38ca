import i18next from 'i18next';
import { beforeAll, describe, expect, it } from 'vitest';
import '../i18n';
import type { LocalMap, Screenshot } from '../api/commands';
import { sourceLabel } from '../inbox/sourceLinks';
import {
  autoFit,
  dropSlot,
  escapeStep,
  familyOf,
  fillNotice,
  isOwnSlot,
  localPictures,
  movedOrder,
  reordered,
  sheetKey,
  statusFact,
  topMargin,
} from './sheetLogic';

beforeAll(() => i18next.changeLanguage('en'));
const t = i18next.t.bind(i18next);

const shot = (id: number, path = `/data/screenshots/1/${id}.png`): Screenshot => ({
  id,
  mapId: 1,
  path,
  isPrimary: false,
  origin: 'external',
  addedAt: '2026-01-01 10:00:00',
  fit: null,
});

describe('autoFit', () => {
  it.each([
    [1600, 900, 'fill'],
    [2560, 1080, 'fill'],
    [1000, 1000, 'whole'],
    [1024, 768, 'whole'],
    [900, 1600, 'whole'],
    [3000, 1000, 'whole'],
    [1450, 1000, 'fill'],
    [2400, 1000, 'fill'],
    [0, 900, 'fill'],
    [1600, 0, 'fill'],
  ] as const)('%i × %i shows %s', (w, h, mode) => {
    expect(autoFit(w, h)).toBe(mode);
  });
});

describe('the picture list', () => {
  it('leaves out rows whose path is a web address, in any case', () => {
    const list = [shot(1), shot(2, 'https://cdn.example.org/a.png'), shot(3, 'HTTP://x/y.jpg'), shot(4, 'c:/pics/a.png'), shot(5, 'git+ssh://h/p')];
    expect(localPictures(list).map((s) => s.id)).toEqual([1, 4]);
  });

  it('puts a new order in place at once, the first one the title picture, the current picture kept', () => {
    const list = [shot(10), shot(11), shot(12)];
    const { shots, index } = reordered(list, [12, 10, 11], 2);
    expect(shots.map((s) => [s.id, s.isPrimary])).toEqual([[12, true], [10, false], [11, false]]);
    expect(index).toBe(0);
    expect(reordered(list, [12, 10, 11], 0).index).toBe(1);
  });
});

describe('sorting by drag', () => {
  // Thumbnails 100 px wide from x = 0: centres at 50, 150, 250, 350.
  const centres = [50, 150, 250, 350];
  const ids = [1, 2, 3, 4];

  it('finds the slot of the first centre right of the pointer, else the end', () => {
    expect([0, 49, 51, 260, 999].map((x) => dropSlot(centres, x))).toEqual([0, 0, 1, 3, 4]);
  });

  it('changes nothing on the own slot or the next one', () => {
    for (const slot of [1, 2]) {
      expect(isOwnSlot(1, slot)).toBe(true);
      expect(movedOrder(ids, 1, slot)).toBeNull();
    }
    expect(isOwnSlot(1, 0)).toBe(false);
  });

  it.each([
    [0, 4, [2, 3, 4, 1]],
    [3, 0, [4, 1, 2, 3]],
    [0, 2, [2, 1, 3, 4]],
    [2, 1, [1, 3, 2, 4]],
  ])('moves the thumbnail at %i to slot %i', (from, slot, want) => {
    expect(movedOrder(ids, from, slot)).toEqual(want);
  });
});

describe('keys', () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; defaultPrevented: boolean }> = {}) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    defaultPrevented: false,
    ...mods,
  });
  const open = { readOnly: false, typing: false, pictures: 3, hasQuick: true };

  it('closes the menus first, then the full-screen view, then the sheet', () => {
    expect(escapeStep({ menuOpen: true, fullscreen: true })).toBe('menus');
    expect(escapeStep({ menuOpen: false, fullscreen: true })).toBe('fullscreen');
    expect(escapeStep({ menuOpen: false, fullscreen: false })).toBe('close');
  });

  it.each([
    ['e', open, 'edit'],
    ['F', open, 'favorite'],
    ['b', open, 'quick'],
    ['b', { ...open, hasQuick: false }, null],
    ['e', { ...open, typing: true }, null],
    ['f', { ...open, readOnly: true }, null],
    ['ArrowRight', { ...open, readOnly: true }, 'next'],
    ['ArrowLeft', open, 'prev'],
    ['ArrowLeft', { ...open, pictures: 1 }, null],
  ] as const)('%s in %j gives %s', (k, state, want) => {
    expect(sheetKey(key(k), state)).toBe(want);
  });

  it('leaves E, F and B with Ctrl, Meta or Alt, or already handled, alone', () => {
    for (const mods of [{ ctrlKey: true }, { metaKey: true }, { altKey: true }, { defaultPrevented: true }]) {
      expect(sheetKey(key('e', mods), open)).toBeNull();
    }
  });
});

const record = (over: Partial<LocalMap>): LocalMap => ({ id: 1, status: 'installed', standby: false, pubgPrefix: null, variantOf: null, ...over }) as LocalMap;

describe('facts', () => {
  it.each([
    [{ status: 'trashed', pubgPrefix: '07 ' }, 'In the trash'],
    [{ status: 'archived' }, 'Archived'],
    [{ standby: true }, 'Parked'],
    [{ pubgPrefix: ' 07 ' }, 'In PUBG · 07'],
    [{}, 'In PUBG'],
    [{ status: 'wish' }, '—'],
  ] as const)('status of %j is %s', (over, want) => {
    expect(statusFact(t, record(over as Partial<LocalMap>))).toBe(want);
  });

  it.each([
    [{ sourceUrl: 'https://www.curseforge.com/pubg/maps/x' }, 'CurseForge'],
    [{ sourceUrl: ' https://www.example.org/page ' }, 'example.org'],
    [{ sourceUrl: 'javascript:alert(1)', downloadHost: 'discord' }, 'Downloaded from Discord'],
    [{ sourceUrl: null, downloadHost: null }, '—'],
  ])('source of %j is %s', (m, want) => {
    expect(sourceLabel(m, t)).toBe(want);
  });

  it.each([
    [{ sourceUrl: ' ', summary: null, description: '' }, 'both'],
    [{ sourceUrl: null, summary: 'x', description: null }, 'link'],
    [{ sourceUrl: 'https://a.b/', summary: ' ', description: null }, 'text'],
    [{ sourceUrl: 'https://a.b/', summary: null, description: 'd' }, null],
  ])('fill notice of %j is %s', (m, want) => {
    expect(fillNotice(m)).toBe(want);
  });

  it('groups a family around the original, from the original or a variant; one alone is none', () => {
    const original = record({ id: 1 });
    const a = record({ id: 2, variantOf: 1 });
    const b = record({ id: 3, variantOf: 1 });
    const other = record({ id: 4 });
    const all = [original, a, b, other];
    expect(familyOf(a, all).map((m) => m.id)).toEqual([1, 2, 3]);
    expect(familyOf(original, all).map((m) => m.id)).toEqual([1, 2, 3]);
    expect(familyOf(other, all)).toEqual([]);
  });
});

describe('placement', () => {
  it('opens a third of the way down and grows downwards, never above the top', () => {
    expect(topMargin(900, 300, 300)).toBe(200);
    expect(topMargin(900, 300, 800)).toBe(100);
    expect(topMargin(900, 300, 1000)).toBe(0);
    expect(topMargin(500, 700, 700)).toBe(0);
  });
});

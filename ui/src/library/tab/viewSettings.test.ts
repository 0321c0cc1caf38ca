import { describe, expect, it } from 'vitest';
import { parseCardTitle, parseView } from './viewSettings';

describe('the stored view', () => {
  const parse = (v: unknown, width = 1400) => parseView(JSON.stringify(v), width);

  it.each<[unknown, number]>([
    [2000, 1600],
    [100.4, 160],
    ['300', 280],
    [433.6, 434],
    [Infinity, 280],
    [null, 280],
  ])('tileSize %j loads as %d', (v, size) => {
    expect(parse({ tileSize: v }).tileSize).toBe(size);
  });

  it('drops values of the wrong shape and never restores the trash view', () => {
    const v = parse({
      status: 'trashed',
      sort: 'size',
      categories: ['Arena', 3, null, ''],
      tags: 'Duo',
      unnamedOnly: 'true',
      variants: 'only',
      placement: 'elsewhere',
      collapsed: ['categories', 'bogus', 'library'],
      playlistSort: 'name',
      categorySort: 7,
    });
    expect(v).toMatchObject({
      status: 'installed',
      sort: 'name',
      categories: ['Arena', ''],
      tags: [],
      unnamedOnly: false,
      variants: 'only',
      placement: 'all',
      collapsed: ['library', 'categories'],
      playlistSort: 'name',
      categorySort: 'custom',
    });
    expect(parse({ status: 'archived' }).status).toBe('archived');
  });

  it('opens the sidebar by the window width unless a boolean is stored', () => {
    expect(parseView(null, 1299).sidebarOpen).toBe(false);
    expect(parseView(null, 1300).sidebarOpen).toBe(true);
    expect(parseView(null, undefined).sidebarOpen).toBe(true);
    expect(parse({ sidebarOpen: false }, 2000).sidebarOpen).toBe(false);
    expect(parse({ sidebarOpen: 'yes' }, 800).sidebarOpen).toBe(false);
  });

  it('gives all defaults for a text that is not JSON or not an object', () => {
    for (const text of ['{', '[1,2]', '"x"', 'null']) expect(parseView(text, 1400)).toEqual(parseView(null, 1400));
  });

  it('reads the card title placement, "below" for anything else', () => {
    expect([parseCardTitle('overlay'), parseCardTitle('Overlay'), parseCardTitle(null)]).toEqual(['overlay', 'below', 'below']);
  });
});

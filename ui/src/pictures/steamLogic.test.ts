import { describe, expect, it } from 'vitest';
import type { SteamListing, SteamShotEntry } from '../api/commands';
import i18next from '../i18n';
import { importFailureText, keepSelectable, previewType, toggleShot } from './steamLogic';

const shot = (id: string, alreadyAdded = false): SteamShotEntry => ({ id, name: `${id}.jpg`, takenAt: '2024-03-15T10:00:00', alreadyAdded });

describe('the selection', () => {
  it('keeps the order of selecting; a deselection renumbers the rest', () => {
    let sel: string[] = [];
    for (const id of ['c', 'a', 'b']) sel = toggleShot(sel, shot(id));
    expect(sel).toEqual(['c', 'a', 'b']);
    sel = toggleShot(sel, shot('c'));
    // Positions are 1-based places in the list: a is now 1, b is 2.
    expect(sel).toEqual(['a', 'b']);
    sel = toggleShot(sel, shot('c'));
    expect(sel).toEqual(['a', 'b', 'c']);
  });

  it('never takes an added shot', () => {
    expect(toggleShot(['a'], shot('x', true))).toEqual(['a']);
  });

  it('keeps after a reload only ids still listed and not added, in their order', () => {
    const listing: SteamListing = {
      source: 'auto',
      found: true,
      truncated: false,
      shots: [shot('a'), shot('b', true), shot('d')],
    };
    expect(keepSelectable(['d', 'b', 'c', 'a'], listing)).toEqual(['d', 'a']);
  });
});

describe('the import result lines', () => {
  it.each([
    ['en', 'An image is no longer in the list — please open it again.', '1 of 2 images added.'],
    ['de', 'Ein Bild ist nicht mehr in der Liste – bitte neu öffnen.', '1 von 2 Bildern übernommen.'],
  ])('start with the count line, then each failure (%s)', async (lang, line, head) => {
    const t = i18next.getFixedT(lang);
    const text = importFailureText({ added: 1, failed: ['b.jpg: The image is gone.', line] }, 2, t);
    expect(text.split('\n')).toEqual([head, 'b.jpg: The image is gone.', line]);
  });
});

describe('the preview type', () => {
  it.each([
    ['shot.png', 'image/png'],
    ['SHOT.PNG', 'image/png'],
    ['shot.jpg', 'image/jpeg'],
    ['shot.jpeg', 'image/jpeg'],
    ['png', 'image/jpeg'],
  ])('of %s is %s', (name, type) => expect(previewType(name)).toBe(type));
});

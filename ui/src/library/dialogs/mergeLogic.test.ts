import { describe, expect, it } from 'vitest';
import type { LocalMap } from '../../api/commands';
import type { LostField } from '../../api/dialogCommands';
import i18n from '../../i18n';
import { lostSentence, mergeCandidates, pickerScore, pickerSuggestions, withLabel } from './mergeLogic';

let next = 1;
const m = (p: Partial<LocalMap>) => ({ id: next++, status: 'installed', filename: 'x.pugc', displayName: null, creator: null, gameMode: null, version: null, variantOf: null, variantLabel: null, tags: [], ...p }) as LocalMap;

describe('the map picker', () => {
  it('scores shared name words, creator and category', () => {
    const me = m({ displayName: 'Sky Arena v1.2', creator: ' Bob ', gameMode: 'TDM' });
    expect(pickerScore(me, m({ filename: 'sky_arena 2.pugc', creator: 'bob', gameMode: 'tdm' }))).toBe(4 + 4 + 2 + 1);
    // Words under 3 characters and version-like words count for nothing.
    expect(pickerScore(me, m({ displayName: 'v1.2 Sk', creator: '', gameMode: 'DM' }))).toBe(0);
    expect(pickerScore(m({ creator: '' }), m({ creator: '' }))).toBe(0);
  });
  it('suggests at most three with a score of 3 or more, highest first, ties by name', () => {
    const me = m({ displayName: 'Sky Arena', creator: 'Bob', gameMode: 'TDM' });
    const a = m({ displayName: 'Sky Arena 2' });
    const b = m({ displayName: 'Beta', creator: 'Bob', gameMode: 'TDM' });
    const c = m({ displayName: 'Alpha', creator: 'Bob', gameMode: 'TDM' });
    const d = m({ displayName: 'Zed', creator: 'Bob' });
    const e = m({ displayName: 'Sky', gameMode: 'TDM' });
    expect(pickerSuggestions(me, [a, b, c, d, e]).map((x) => x.displayName)).toEqual(['Sky Arena 2', 'Sky', 'Alpha']);
  });
  it('offers installed maps of the same variant link and label only', () => {
    const me = m({ variantLabel: 'Fix', variantOf: 7 });
    const ok = m({ variantLabel: 'fix', variantOf: 7 });
    const list = [me, ok, m({ variantLabel: 'fix', variantOf: 8 }), m({ variantOf: 7 }), m({ variantLabel: 'Fix', variantOf: 7, status: 'archived' })];
    expect(mergeCandidates(me, list)).toEqual([ok]);
  });
  it.each([
    ['Arena', '1.2', 'Arena v1.2'],
    ['Arena', 'Beta', 'Arena (Beta)'],
    ['Arena', null, 'Arena'],
  ])('names %s with %s as %s', (name, label, want) => expect(withLabel(name, label)).toBe(want));
});

describe('the lost-fields sentence', () => {
  it.each<[string, LostField[], string]>([
    ['en', ['notes', 'summary', 'rating'], 'Note, summary and rating of “B” are not taken over — “A” already has its own.'],
    ['de', ['notes', 'summary', 'rating'], 'Nicht übernommen werden Notiz, Kurzbeschreibung und Bewertung von „B“ – „A“ hat schon eigene.'],
    ['en', ['sourceUrl'], 'The source link of “B” is not taken over — “A” already has one.'],
    ['de', ['sourceUrl'], 'Nicht übernommen wird der Quell-Link von „B“ – „A“ hat schon einen eigenen.'],
    ['en', [], ''],
  ])('%s %o', async (lang, lost, want) => {
    const t = i18n.getFixedT(lang);
    expect(lostSentence(t, lost, 'A', 'B')).toBe(want);
  });
});

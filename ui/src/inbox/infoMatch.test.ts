import { describe, expect, it } from 'vitest';
import type { Category } from '../api/commands';
import { dialogCategoryFromInfo, fillInfosCategoryFromInfo, titleWithoutCreator } from './infoMatch';

const cat = (id: number, name: string, keywords: string[] = []): Category => ({
  id, name, keywords, sortOrder: id, builtin: false, builtinKey: null, color: '#888888', icon: 'tag',
});

describe('titleWithoutCreator', () => {
  it.each([
    ['Zombie Run by Kestrel', 'Kestrel', 'Zombie Run'],
    ['  Zombie Run  VON  kestrel ', 'Kestrel', 'Zombie Run'],
    ['Zombie Run - Kestrel', 'Kestrel', 'Zombie Run'],
    ['Zombie Run by K.L. (x)', 'K.L. (x)', 'Zombie Run'],
    ['Zombie Run by Kestrel', 'Other', 'Zombie Run by Kestrel'],
    ['Zombie Run byKestrel', 'Kestrel', 'Zombie Run byKestrel'],
    ['Zombie Run by Kestrel', null, 'Zombie Run by Kestrel'],
    ['Kestrel', 'Kestrel', 'Kestrel'],
  ])('%j without %j is %j', (title, creator, want) => {
    expect(titleWithoutCreator(title, creator)).toBe(want);
  });
});

describe('category from an info', () => {
  const cats = [cat(1, 'Zombie', ['Untote']), cat(2, 'Team Deathmatch', ['tdm', 'deathmatch']), cat(3, 'Parkour', ['jump'])];
  it.each([
    // info categories, the dialog's rule, the fill-infos rule
    [['Zombies'], null, null],
    [['zombie'], 'Zombie', 'Zombie'],
    [['Team-Deathmatch'], 'Team Deathmatch', 'Team Deathmatch'],
    [['TDM Maps'], 'Team Deathmatch', 'Team Deathmatch'],
    // A name counts in the dialog only by the joined form, in fill-infos also by a word.
    [['Zombie Survival'], null, 'Zombie'],
    [['Jump and Run'], 'Parkour', 'Parkour'],
    // Two categories match: none.
    [['Zombie', 'Parkour'], null, null],
    [['', '!!'], null, null],
  ])('%j gives %j and %j', (info, dialog, fill) => {
    expect(dialogCategoryFromInfo(cats, info)?.name ?? null).toBe(dialog);
    expect(fillInfosCategoryFromInfo(cats, info)?.name ?? null).toBe(fill);
  });
});

import { describe, expect, it } from 'vitest';
import type { LocalMap } from '../../api/commands';
import i18n from '../../i18n';
import { fileNameAfter, variantDescription, withKind } from './variantText';

const maps = [{ id: 5, displayName: 'Sky Arena', filename: 'Sky Arena.pugc' } as LocalMap];

describe('the variant line', () => {
  it.each([
    ['en', { variantLabel: 'Fix', variantFix: true, variantOf: 5, variantBaseLabel: '2024-03-12' }, 'Fix of “Sky Arena” · based on the version from 12 Mar 2024'],
    ['de', { variantLabel: 'Nur Sniper', variantFix: false, variantOf: null, variantBaseLabel: null }, 'Variante „Nur Sniper“ – Original nicht in der Library'],
    ['en', { variantLabel: 'variant', variantFix: false, variantOf: 5, variantBaseLabel: '1.2' }, 'Variant of “Sky Arena” · based on version 1.2'],
    ['en', { variantLabel: '  ', variantFix: false, variantOf: 5, variantBaseLabel: null }, ''],
  ])('%s %o', (lang, m, want) => expect(variantDescription(i18n.getFixedT(lang), m, maps, lang)).toBe(want));
});

describe('the variant form', () => {
  const v = { of: 5, label: '', fix: false, archive: false };
  it.each([
    ['Fix fills an empty label and ticks the archive box', v, true, { ...v, fix: true, label: 'Fix', archive: true }],
    ['Fix keeps a label of its own', { ...v, label: 'Level 5' }, true, { ...v, fix: true, label: 'Level 5', archive: true }],
    ['Variant empties the label "Fix"', { ...v, fix: true, label: 'Fix', archive: true }, false, { ...v, label: '', archive: true }],
    ['Variant keeps any other label', { ...v, fix: true, label: 'Fix 2' }, false, { ...v, label: 'Fix 2' }],
  ])('%s', (_what, from, fix, want) => expect(withKind(from, fix)).toEqual(want));

  it.each([
    ['en', ' Night ', 'Bob', '… [Night] - Bob'],
    ['en', '', null, '… [Label] - Creator'],
    ['de', '  ', ' ', '… [Bezeichnung] - Creator'],
  ])('%s: the file name afterwards for %j by %j', (lang, label, creator, want) =>
    expect(fileNameAfter(i18n.getFixedT(lang), label, creator)).toBe(want));
});

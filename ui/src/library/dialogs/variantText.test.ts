import { describe, expect, it } from 'vitest';
import type { LocalMap } from '../../api/commands';
import i18n from '../../i18n';
import { variantDescription } from './variantText';

const maps = [{ id: 5, displayName: 'Sky Arena', filename: 'Sky Arena.pugc' } as LocalMap];

describe('the variant line', () => {
  it.each([
    ['en', { variantLabel: 'Fix', variantFix: true, variantOf: 5, variantBaseLabel: '2024-03-12' }, 'Fix of “Sky Arena” · based on the version from 12 Mar 2024'],
    ['de', { variantLabel: 'Nur Sniper', variantFix: false, variantOf: null, variantBaseLabel: null }, 'Variante „Nur Sniper“ – Original nicht in der Library'],
    ['en', { variantLabel: 'variant', variantFix: false, variantOf: 5, variantBaseLabel: '1.2' }, 'Variant of “Sky Arena” · based on version 1.2'],
    ['en', { variantLabel: '  ', variantFix: false, variantOf: 5, variantBaseLabel: null }, ''],
  ])('%s %o', (lang, m, want) => expect(variantDescription(i18n.getFixedT(lang), m, maps, lang)).toBe(want));
});

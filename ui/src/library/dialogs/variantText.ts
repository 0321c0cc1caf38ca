// The line that says what a variant is: its kind, its label unless the label
// only repeats the kind, its original, and the version it was based on.
import type { TFunction } from 'i18next';
import type { LocalMap } from '../../api/commands';
import { formatDate } from '../../common/format';
import { cardTitle } from '../tab/mapView';
import { DATE_LABEL } from './versionsLogic';

const KIND_WORDS = ['fix', 'variant', 'variante'];

export function variantDescription(
  t: TFunction,
  m: Pick<LocalMap, 'variantLabel' | 'variantFix' | 'variantOf'> & { variantBaseLabel?: string | null },
  maps: LocalMap[],
  lang: string,
): string {
  const label = (m.variantLabel ?? '').trim();
  if (label === '') return '';
  const kind = m.variantFix ? t('variants.kindFix') : t('variants.kindVariant');
  let out = KIND_WORDS.includes(label.toLowerCase()) ? kind : t('variants.kindLabel', { kind, label });
  const original = m.variantOf === null ? null : maps.find((x) => x.id === m.variantOf);
  if (original) out += t('variants.of', { name: cardTitle(original) });
  else if (m.variantOf === null) out += t('variants.noOriginal');
  const base = (m.variantBaseLabel ?? '').trim();
  if (base !== '')
    out += DATE_LABEL.test(base)
      ? t('variants.basedOnDate', { date: formatDate(base, lang) })
      : t('variants.basedOnVersion', { version: base });
  return out;
}

/** The values of the variant form: the original (none: not in the library), label, kind, archive box. */
export interface VariantFormValues {
  of: number | null;
  label: string;
  fix: boolean;
  archive: boolean;
}

/** Choosing "Fix" fills an empty label with "Fix" and ticks the archive box; choosing "Variant" empties a label that is exactly "Fix". */
export function withKind(v: VariantFormValues, fix: boolean): VariantFormValues {
  if (fix) return { ...v, fix, label: v.label.trim() === '' ? 'Fix' : v.label, archive: true };
  return { ...v, fix, label: v.label === 'Fix' ? '' : v.label };
}

/** How the file name ends after the link: "… [label] - creator", with the words "Label" and "Creator" for what is not known yet. */
export function fileNameAfter(t: TFunction, label: string, creator: string | null | undefined): string {
  const c = (creator ?? '').trim();
  return `… [${label.trim() || t('variants.label')}] - ${c || t('detail.creator')}`;
}

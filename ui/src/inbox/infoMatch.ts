// The rules by which a bookmarklet info fills a map's fields, shared by the
// inbox file dialog and the fill-infos dialog: the title without its "by
// creator" tail, and the library category an info's categories point to.
import type { Category } from '../api/commands';

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * The title trimmed, without a trailing " by <creator>", " von <creator>" or
 * " - <creator>" (letter case ignored). Without a creator the title stays.
 */
export function titleWithoutCreator(title: string, creator: string | null | undefined): string {
  const text = title.trim();
  const who = (creator ?? '').trim();
  if (who === '') return text;
  const tail = new RegExp(`\\s+(?:by|von|-)\\s+${escapeRegExp(who)}$`, 'iu');
  return text.replace(tail, '').trim();
}

/** Letters and digits only, in lower case: the form in which category words are compared. */
export const alnumLower = (s: string) => s.toLowerCase().replace(/[^\p{L}\p{N}]/gu, '');

const wordsOf = (s: string) =>
  s
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w !== '');

/** The one category chosen by `matches`, or null when none or several match. */
function onlyMatch(categories: Category[], infoCategories: string[], matches: (c: Category, info: string) => boolean) {
  const hit = categories.filter((c) => infoCategories.some((info) => matches(c, info)));
  return hit.length === 1 ? hit[0] : null;
}

/**
 * The inbox file dialog's rule: a category's name counts when it equals an
 * info category in joined form; a keyword also when it is one of its words.
 */
export function dialogCategoryFromInfo(categories: Category[], infoCategories: string[]): Category | null {
  return onlyMatch(categories, infoCategories, (c, info) => {
    const joined = alnumLower(info);
    if (joined === '') return false;
    if (alnumLower(c.name) === joined) return true;
    const words = wordsOf(info);
    return c.keywords.some((k) => {
      const key = alnumLower(k);
      return key !== '' && (key === joined || words.includes(key));
    });
  });
}

/**
 * The fill-infos dialog's rule: the name and every keyword count by the
 * joined form and by single words alike.
 */
export function fillInfosCategoryFromInfo(categories: Category[], infoCategories: string[]): Category | null {
  return onlyMatch(categories, infoCategories, (c, info) => {
    const forms = [alnumLower(info), ...wordsOf(info)].filter((f) => f !== '');
    return [c.name, ...c.keywords].some((term) => {
      const key = alnumLower(term);
      return key !== '' && forms.includes(key);
    });
  });
}

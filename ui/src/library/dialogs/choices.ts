// The two category choices of the select that are not a category's name.
export const AUTO_CHOICE = '__auto__';
export const NONE_CHOICE = '__none__';

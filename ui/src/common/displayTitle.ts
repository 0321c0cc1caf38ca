// The title a map is shown under wherever the interface names it: cards,
// dialogs and the fact sheet all use this one rule.

// Two leading digits are a sort number (a marker such as "07 ") when a blank
// or an upper-case letter follows them.
const SORT_NUMBER = /^\d{2}(?: |(?=\p{Lu}))/u;

/** The display name, else the file name, trimmed and without a leading sort number; never empty when the name is not. */
export function displayTitle(displayName: string | null | undefined, filename: string): string {
  const name = (displayName != null && displayName.trim() !== '' ? displayName : filename).trim();
  const m = SORT_NUMBER.exec(name);
  if (!m) return name;
  const rest = name.slice(m[0].length).trim();
  return rest === '' ? name : rest;
}

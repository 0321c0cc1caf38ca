// What every collection screen shares: the file name an export proposes and
// the one its saved view names, and names joined into running text.

const RESERVED = /[<>:"/\\|?*\u0000-\u001f]/g;

/** The save dialog's proposal for a title: reserved characters become spaces, and ".vantrel" is added. */
export function defaultFileName(title: string): string {
  const base = title
    .replace(RESERVED, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[. ]+$/, '');
  return `${base === '' ? 'Vantrel' : base}.vantrel`;
}

/** The file a chosen path names, as the saved view shows it: the last part, with the extension the export gives it. */
export function savedFileName(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name.toLowerCase().endsWith('.vantrel') ? name : `${name}.vantrel`;
}

/** Names in running text, "A, B and C" in the page's language; ", " where the platform has no list format. */
export function joinList(names: string[], lang: string): string {
  const ListFormat = (Intl as { ListFormat?: typeof Intl.ListFormat }).ListFormat;
  if (!ListFormat) return names.join(', ');
  return new ListFormat(lang, { style: 'long', type: 'conjunction' }).format(names);
}

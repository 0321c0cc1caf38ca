// The release notes built into the interface and the reading of one
// release's section from them: the what's-new dialog shows the "New" section
// of the running version in the interface language.
import notesDe from './releaseNotes.de.md?raw';
import notesEn from './releaseNotes.en.md?raw';

export interface ReleaseItem {
  lead?: string;
  text: string;
}

export interface ReleaseNotesEntry {
  /** The release heading without its "## ". */
  title: string;
  items: ReleaseItem[];
}

/** Bold spans, then code spans, replaced by their content. */
function withoutMarkup(text: string): string {
  return text
    .replace(/\*\*(.*?)\*\*/g, '$1')
    .replace(/`([^`]+)`/g, '$1')
    .trim();
}

export function parseReleaseItem(line: string): ReleaseItem {
  const item = line.trim();
  const m = /^\*\*(.*?):\*\*\s*(.*)$/s.exec(item);
  if (m) return { lead: m[1], text: withoutMarkup(m[2]) };
  return { text: withoutMarkup(item) };
}

/** The release line: "## " and the version as its first word. */
function isReleaseLine(line: string, version: string): boolean {
  if (!line.startsWith('## ')) return false;
  const word = /^\S+/.exec(line.slice(3));
  return word !== null && word[0] === version;
}

/** The items of one section (default "Neu") of one release, or null when it has none. */
export function findReleaseSection(notes: string, version: string, section = 'Neu'): ReleaseNotesEntry | null {
  if (!version) return null;
  const lines = notes.split(/\r?\n/);
  const start = lines.findIndex((l) => isReleaseLine(l, version));
  if (start < 0) return null;
  const title = lines[start].slice(3).trim();
  const items: string[] = [];
  let reading = false;
  for (const line of lines.slice(start + 1)) {
    if (line.startsWith('## ')) break;
    if (line.startsWith('### ')) {
      reading = line.slice(4).trim() === section;
    } else if (!reading) {
      continue;
    } else if (line.startsWith('- ')) {
      items.push(line.slice(2));
    } else if (/^\s+\S/.test(line) && items.length > 0) {
      items[items.length - 1] += ` ${line.trim()}`;
    }
  }
  return items.length > 0 ? { title, items: items.map(parseReleaseItem) } : null;
}

/** The running version's new things in the interface language: German notes for "de…", else the English ones. */
export function releaseNotesEntry(lang: string, version: string): ReleaseNotesEntry | null {
  return lang.startsWith('de') ? findReleaseSection(notesDe, version, 'Neu') : findReleaseSection(notesEn, version, 'New');
}

/** The what's-new dialog is due once setup is done, for a known version not yet seen that has notes. */
export function shouldShowWhatsNew(setupDone: boolean, version: string | null, seen: string | null, hasEntry: boolean) {
  return setupDone && !!version && seen !== version && hasEntry;
}

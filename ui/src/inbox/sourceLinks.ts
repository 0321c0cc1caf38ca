// How source links and download origins are told apart and labelled wherever
// a map's provenance is shown. Checking a link before it is stored is the
// core's task; these only classify what is there.
import type { TFunction } from 'i18next';
import { SITES } from './sites';

export type SourceLinkKind = 'none' | 'curseforge' | 'other';

export interface SourceLink {
  kind: SourceLinkKind;
  host: string;
  /** The text of the button that opens the link; empty for kind "none". */
  button: string;
}

/** The text trimmed, or null when it is absent or blank. */
export function trimmedOrNull(text: string | null | undefined): string | null {
  const t = (text ?? '').trim();
  return t === '' ? null : t;
}

function onDomain(host: string, domain: string): boolean {
  return domain !== '' && (host === domain || host.endsWith(`.${domain}`));
}

/** What kind of page a source link points to, with its host and button text. */
export function sourceLinkKind(link: string | null | undefined, t: TFunction): SourceLink {
  const none: SourceLink = { kind: 'none', host: '', button: '' };
  const text = trimmedOrNull(link);
  if (text === null) return none;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return none;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return none;
  if (url.username !== '' || url.password !== '') return none;
  const host = url.hostname.toLowerCase();
  if (host === '') return none;
  if (onDomain(host, SITES.modSiteDomain)) return { kind: 'curseforge', host, button: t('map.openCurseForge') };
  return { kind: 'other', host, button: t('map.openSourceHost', { host }) };
}

/** The mod site's search for a map name, or null when nothing is left to search for. */
export function modSiteSearchLink(name: string | null | undefined): string | null {
  const text = (name ?? '')
    .trim()
    .replace(/\.pugc$/i, '')
    .replace(/\([^()]*\)/g, ' ')
    .replace(/_/g, ' ')
    .replace(/^\d{2}(?=\s|\p{Lu})/u, '')
    .replace(/\s+/g, ' ')
    .trim();
  if (text === '') return null;
  return `${SITES.modSiteSearch}${encodeURIComponent(text)}`;
}

/** The display name of a download origin's kind; null for an empty value. */
export function originKindLabel(downloadHost: string | null | undefined): string | null {
  if (!downloadHost) return null;
  switch (downloadHost) {
    case 'curseforge':
      return 'CurseForge';
    case 'discord':
      return 'Discord';
    case 'showroom':
      return SITES.showroomName || downloadHost;
    default:
      return downloadHost;
  }
}

/** Where a map is from, in a few words: its source page, else its download origin, else "—". */
export function sourceLabel(
  map: { sourceUrl?: string | null; downloadHost?: string | null },
  t: TFunction,
): string {
  const link = sourceLinkKind(map.sourceUrl, t);
  if (link.kind === 'curseforge') return 'CurseForge';
  if (link.kind === 'other') return link.host.replace(/^www\./, '');
  const origin = originKindLabel(map.downloadHost);
  if (origin !== null) return t('detail.loadedFrom', { host: origin });
  return '—';
}

// The bookmark addresses of the browser helper: the script's source with the
// site constants in front of it, wrapped into one function and preceded by
// the switch lines of the chosen bookmark.
import { PRIVATE_BUILD } from '../../shell/buildValues';
import { SITES } from '../sites';
import script from './pugcInfo.js?raw';

export type BookmarkletKind = 'file' | 'clipboard';

const constant = (name: string, value: string) => `var ${name} = ${JSON.stringify(value)};\n`;

/** The script as the bookmark runs it, with the addresses it must know. */
export const BOOKMARKLET_SOURCE =
  constant('PUBG_SECTION', SITES.modSitePubgSection) +
  constant('MOD_SITE_DOMAIN', SITES.modSiteDomain) +
  constant('CDN_ATTACHMENTS', SITES.mediaAttachments) +
  constant('CDN_AVATARS', SITES.mediaAvatars) +
  script;

export interface BookmarkletOptions {
  gallery?: boolean;
  language?: string;
  kind?: BookmarkletKind;
}

export function buildBookmarklet({ gallery = PRIVATE_BUILD, language = 'de', kind = 'file' }: BookmarkletOptions = {}): string {
  let prefix = '';
  if (gallery) prefix += 'var GALLERY = true;\n';
  if (language.toLowerCase().startsWith('en')) prefix += 'var LANG_EN = true;\n';
  if (kind === 'clipboard') prefix += 'var CLIP_ONLY = true;\n';
  return `javascript:${encodeURIComponent(`(function(){\n${prefix}${BOOKMARKLET_SOURCE.trim()}\n})();`)}`;
}

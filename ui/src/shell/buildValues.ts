// Values of the build. Empty addresses hide what would open them: the maker's
// streaming channel, chat, donation page and web address are not known for
// this program, so their buttons and links stay away.
// Written in by the interface's build; a test run that imports this without the build's values gets none.
export const BUILD_DATE: string = typeof __BUILD_DATE__ === 'string' ? __BUILD_DATE__ : '';
/** The source revision's short id, with "+" when the work tree had changes. */
export const BUILD_COMMIT: string = typeof __BUILD_COMMIT__ === 'string' ? __BUILD_COMMIT__ : '';
export const CHAT_URL: string = import.meta.env.VITE_VANTREL_CHAT_URL ?? '';
export const DOWNLOAD_URL: string = import.meta.env.VITE_VANTREL_DOWNLOAD_URL ?? '';

export interface AboutLink {
  id: 'twitch' | 'discord' | 'homepage' | 'kofi';
  url: string;
}
/** The about dialog's link buttons in this order; one with an empty address is not shown. */
export const ABOUT_LINKS: AboutLink[] = [
  { id: 'twitch', url: '' },
  { id: 'discord', url: CHAT_URL },
  { id: 'homepage', url: '' },
  { id: 'kofi', url: '' },
];
/** The private build: its bookmarks also note a page's gallery pictures. Off in this build. */
export const PRIVATE_BUILD: boolean = false;

export interface LicenseEntry {
  name: string;
  licenses: string[];
}
/** What the program ships and links, as the about dialog lists it; the full texts are in the notices. */
export const LICENSE_LIST: LicenseEntry[] = [
  { name: 'WebKitGTK, GTK', licenses: ['LGPL-2.1-or-later'] },
  { name: 'React, i18next', licenses: ['MIT'] },
  { name: 'SQLite', licenses: ['Public Domain'] },
  { name: 'nlohmann/json', licenses: ['MIT'] },
  { name: 'libzip', licenses: ['BSD-3-Clause'] },
  { name: 'OpenSSL', licenses: ['Apache-2.0'] },
  { name: 'ICU', licenses: ['MIT'] },
  { name: 'Brotli, zlib', licenses: ['MIT', 'Zlib'] },
  { name: 'spdlog, {fmt}', licenses: ['MIT'] },
  { name: 'cpp-httplib', licenses: ['MIT'] },
  { name: 'Tabler Icons', licenses: ['MIT'] },
  { name: 'Barlow Condensed', licenses: ['SIL Open Font License 1.1'] },
  { name: 'Inter', licenses: ['SIL Open Font License 1.1'] },
  { name: 'JetBrains Mono', licenses: ['SIL Open Font License 1.1'] },
];

// Values of the build. Empty addresses hide what would open them.
export const BUILD_DATE = '2026-10-28';
export const BUILD_COMMIT = '862f6ea';
export const CHAT_URL: string = import.meta.env.VITE_VANTREL_CHAT_URL ?? '';
export const DOWNLOAD_URL: string = import.meta.env.VITE_VANTREL_DOWNLOAD_URL ?? '';

export interface MakerLink {
  label: string;
  url: string;
}
/** The maker's link list shown in the about dialog. */
export const MAKER_LINKS: MakerLink[] = [];
/** The private build: its bookmarks also note a page's gallery pictures. Off in this build. */
export const PRIVATE_BUILD: boolean = false;

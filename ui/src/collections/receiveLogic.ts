// The receive dialog's rules: who sends, which own playlists receiving
// creates, and the figures after receiving.
import type { TFunction } from 'i18next';
import type { ReceivePreview, ReceiveSummary } from '../api/collectionCommands';

/** The sender's name, trimmed; null when the file names none. */
export function senderOf(p: Pick<ReceivePreview, 'sender'>): string | null {
  const s = p.sender?.trim() ?? '';
  return s === '' ? null : s;
}

/** The word the rules use for the sender: the name, or "Unknown". */
export function senderWord(t: TFunction, sender: string | null): string {
  return sender ?? t('collections.receive.anonymous');
}

/** The playlists receiving creates, each as the sidebar will name it, quoted. */
export function ownPlaylistNames(t: TFunction, p: ReceivePreview): string[] {
  const sender = senderOf(p);
  const names = [...(p.scope === 'library' ? [p.title] : []), ...p.playlists];
  return names.map((name) =>
    t('collections.receive.quoted', {
      name: sender ? t('collections.receive.suffix', { name, sender }) : t('collections.receive.suffixNoSender', { name }),
    }),
  );
}

/** The maps still missing after receiving, less the matches confirmed since. */
export function stillMissing(s: ReceiveSummary, confirmed: number): number {
  return s.missing + s.possible - confirmed;
}

/** The one button after receiving: "Later" while a possible match is open. */
export function closeKey(matches: number, confirmed: number): 'collections.receive.later' | 'collections.receive.finish' {
  return confirmed < matches ? 'collections.receive.later' : 'collections.receive.finish';
}

// Inbox listing records for tests, changed key by key.
import type { InboxFile } from '../api/commands';

export function inboxFile(over: Partial<InboxFile> = {}): InboxFile {
  return {
    filename: 'Alpha.pugc',
    absolutePath: `/in/${over.filename ?? 'Alpha.pugc'}`,
    fileSize: 2048,
    folderKind: 'downloads',
    fileHash: 'h',
    knownMapId: null,
    duplicateOf: null,
    duplicateOfFolder: null,
    olderVersionOf: null,
    olderVersionLabel: null,
    olderVersionHasFile: false,
    newVersionOf: null,
    suggestedLabel: '2026-12-31',
    info: null,
    collection: null,
    ...over,
  };
}

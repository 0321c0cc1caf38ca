// A map record as the library lists it, for component tests: an installed
// map "Arena" with nothing filled in, changed by `over`.
import type { LocalMap } from '../api/commands';

export function mapRecord(over: Record<string, unknown> = {}): LocalMap {
  return {
    id: 7, status: 'installed', filename: 'Arena.pugc', displayName: 'Arena', creator: null, version: null, tags: [], gameMode: null,
    rating: null, favorite: false, addedAt: '2026-01-01 10:00:00', standby: false, pubgPrefix: null, proposedFilename: 'Arena.pugc',
    variantLabel: null, variantFix: false, variantOf: null, variantCount: 0, variantOutdated: false, variantSuggestion: null,
    thumbnailPath: null, thumbnailFit: null, trashedAt: null, sourceUrl: null, summary: null, description: null, playlistIds: [],
    categorySource: 'hint', detectedCategory: null, notes: null, fileHash: null, fileSize: null, originalFilename: null,
    downloadHost: null, variantBaseLabel: null, updatedAt: '2026-01-01 10:00:00',
    ...over,
  } as unknown as LocalMap;
}

// Pure rules of the frame: its modes, the request to show what is in the game,
// and the start decisions, kept apart from the components for tests.
import type { Playlist, StartupProblem } from '../api/commands';

export type ModeKey = 'ugc' | 'killfeed' | 'config';
export interface Mode {
  key: ModeKey;
  label: string;
  soon: boolean;
}
export const MODES: Mode[] = [
  { key: 'ugc', label: 'UGC', soon: false },
  { key: 'killfeed', label: 'Killfeed', soon: true },
  { key: 'config', label: 'Config', soon: true },
];

export type Pick = { kind: 'playlist'; id: number } | { kind: 'all' };
export interface ShowRequest {
  pick: Pick;
  key: number;
  categories?: string[];
}

export function nextShowRequest(
  prev: ShowRequest | null,
  playlist: Playlist | null,
  categories: string[],
): ShowRequest {
  const req: ShowRequest = {
    pick: playlist ? { kind: 'playlist', id: playlist.id } : { kind: 'all' },
    key: (prev?.key ?? 0) + 1,
  };
  if (!playlist && categories.length > 0) req.categories = categories;
  return req;
}

export function cleanupFound(a: { names?: unknown[]; categories?: unknown[]; groups?: unknown[] } | null): boolean {
  if (!a) return false;
  return (a.names?.length ?? 0) + (a.categories?.length ?? 0) + (a.groups?.length ?? 0) > 0;
}

export function hasProblem(p: StartupProblem | null | undefined): p is StartupProblem {
  return p != null && typeof p === 'object';
}

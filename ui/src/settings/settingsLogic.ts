// The settings dialog's rules without React: the example name of the naming
// switches and the count of maps that no longer carry their proposed name.
import type { LocalMap } from '../api/commands';
import type { NamingOptions } from '../api/dialogCommands';

export const NAMING_SWITCHES = ['category', 'version', 'creator'] as const;
export type NamingSwitch = (typeof NAMING_SWITCHES)[number];

export function exampleName(o: NamingOptions): string {
  return `${o.category ? 'GUNGAME - ' : ''}Boxingarena${o.version ? ' v1.4' : ''} [Fix]${o.creator ? ' - MapBauer' : ''}.pugc`;
}

/** Installed maps whose proposal is set and differs from their file name; archive and trash never count. */
export function mapsToBeNamed(maps: Pick<LocalMap, 'status' | 'filename' | 'proposedFilename'>[]): number {
  return maps.filter((m) => m.status === 'installed' && m.proposedFilename !== '' && m.proposedFilename !== m.filename)
    .length;
}

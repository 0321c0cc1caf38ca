// Libraries for the collection tests: generated map files scanned into a
// fresh core, and a sender's playlist exported as a collection file.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { callCore, mapBytes, startCore, type Core } from './harness';

export async function must(core: Core, name: string, args: unknown = {}) {
  const r = await callCore(core, name, args);
  if (r.status !== 200) throw new Error(`${name}: ${JSON.stringify(r.body)}`);
  return r.body;
}

/** A core whose UGC folder holds these files, scanned; its inbox folder exists. */
export async function library(files: Record<string, Buffer>, cores: Core[]): Promise<Core> {
  const c = await startCore(({ root }) => {
    mkdirSync(join(root, 'inbox'));
    mkdirSync(join(root, 'UGC'), { recursive: true });
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(root, 'UGC', name), bytes);
  });
  cores.push(c);
  await must(c, 'rescan_library');
  return c;
}

export const NO_META = {
  displayName: null, creator: null, version: null, notes: null, sourceUrl: null, summary: null, description: null, rating: null, tags: [],
};

export const SENT = ['Alpha', 'Bravo', 'Charlie', 'Delta'];

/**
 * Mara's library: the four maps in the playlist "Zombies", Alpha with a
 * creator, stars, a tag and a note in the category "Zombie", Charlie with a
 * CurseForge link. Answers the core and the playlist's id.
 */
export async function sendersLibrary(cores: Core[]): Promise<{ from: Core; playlist: number }> {
  const from = await library(Object.fromEntries(SENT.map((n) => [`${n}.pugc`, mapBytes(n)])), cores);
  const maps = (await must(from, 'list_local_maps')) as { id: number; filename: string }[];
  const id = (name: string) => maps.find((m) => m.filename === `${name}.pugc`)!.id;
  await must(from, 'create_category', { name: 'Night Ops', keywords: [] });
  await must(from, 'update_map_metadata', {
    id: id('Alpha'),
    update: { ...NO_META, creator: 'Kestrel', rating: 4, tags: ['night'], notes: 'Go left at the tower.', category: { mode: 'set', name: 'Night Ops' } },
  });
  await must(from, 'update_map_metadata', { id: id('Charlie'), update: { ...NO_META, sourceUrl: 'https://www.curseforge.com/pubg/custom-maps/charlie' } });
  const playlist = (await must(from, 'create_playlist', { name: 'Zombies' })) as number;
  await must(from, 'add_to_playlist', { playlistId: playlist, mapIds: SENT.map(id) });
  return { from, playlist };
}

/** A receiver with Alpha as Mara has it and another file named Bravo.pugc, its messages in `lang`. */
export async function receiversLibrary(cores: Core[], lang: 'de' | 'en'): Promise<Core> {
  const to = await library({ 'Alpha.pugc': mapBytes('Alpha'), 'Bravo.pugc': mapBytes('Bravo, another file') }, cores);
  await must(to, 'set_language', { language: lang });
  return to;
}

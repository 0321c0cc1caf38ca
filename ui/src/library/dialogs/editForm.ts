// The edit dialog's form: its values from the record and the update sent.
import type { CategoryChoice } from '../../api/commands';
import type { MapMetadataUpdate, MapRecord } from '../../api/dialogCommands';
import { AUTO_CHOICE, NONE_CHOICE } from './choices';

export interface EditForm {
  name: string;
  choice: string;
  creator: string;
  version: string;
  notes: string;
  sourceUrl: string;
  summary: string;
  description: string;
  rating: number;
  tags: string[];
}

export function initialChoice(m: Pick<MapRecord, 'categorySource' | 'gameMode'>): string {
  if (m.categorySource !== 'manual') return AUTO_CHOICE;
  return m.gameMode ?? NONE_CHOICE;
}

export function formOf(m: MapRecord): EditForm {
  return {
    name: m.displayName ?? '',
    choice: initialChoice(m),
    creator: m.creator ?? '',
    version: m.version ?? '',
    notes: m.notes ?? '',
    sourceUrl: m.sourceUrl ?? '',
    summary: m.summary ?? '',
    description: m.description ?? '',
    rating: m.rating ?? 0,
    tags: m.tags,
  };
}

function choiceOf(v: string): CategoryChoice {
  if (v === AUTO_CHOICE) return { mode: 'auto' };
  if (v === NONE_CHOICE) return { mode: 'none' };
  return { mode: 'set', name: v };
}

const text = (v: string) => (v.trim() === '' ? null : v.trim());

/** The update of the form; the category only when the choice differs from the one last saved. */
export function buildUpdate(f: EditForm, savedChoice: string): MapMetadataUpdate {
  const u: MapMetadataUpdate = {
    displayName: text(f.name),
    creator: text(f.creator),
    version: text(f.version),
    notes: text(f.notes),
    sourceUrl: text(f.sourceUrl),
    summary: text(f.summary),
    description: text(f.description),
    rating: f.rating > 0 ? f.rating : null,
    tags: f.tags,
  };
  if (f.choice !== savedChoice) u.category = choiceOf(f.choice);
  return u;
}

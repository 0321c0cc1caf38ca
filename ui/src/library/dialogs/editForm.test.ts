import { describe, expect, it } from 'vitest';
import type { MapRecord } from '../../api/dialogCommands';
import { buildUpdate, formOf } from './editForm';

const rec = (p: Partial<MapRecord>) =>
  ({ displayName: ' Arena ', creator: null, version: '1.0', notes: '', sourceUrl: null, summary: null, description: null, rating: 3, tags: ['fun'], categorySource: 'manual', gameMode: 'TDM', ...p }) as MapRecord;

describe('the edit form', () => {
  it('sends no category when the choice stayed, texts trimmed or null', () => {
    const f = formOf(rec({}));
    expect(f.choice).toBe('TDM');
    expect(buildUpdate(f, f.choice)).toEqual({
      displayName: 'Arena', creator: null, version: '1.0', notes: null, sourceUrl: null, summary: null, description: null, rating: 3, tags: ['fun'],
    });
  });
  it.each([
    [{ categorySource: 'hint' }, '__auto__'],
    [{ categorySource: 'manual', gameMode: null }, '__none__'],
  ])('%o starts as %s', (p, choice) => expect(formOf(rec(p)).choice).toBe(choice));
  it('sends the changed choice and a cleared rating as null', () => {
    const f = { ...formOf(rec({})), rating: 0 };
    expect(buildUpdate({ ...f, choice: '__auto__' }, 'TDM')).toMatchObject({ rating: null, category: { mode: 'auto' } });
    expect(buildUpdate({ ...f, choice: '__none__' }, 'TDM').category).toEqual({ mode: 'none' });
    expect(buildUpdate({ ...f, choice: 'DM' }, 'TDM').category).toEqual({ mode: 'set', name: 'DM' });
  });
});

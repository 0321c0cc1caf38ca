import { describe, expect, it } from 'vitest';
import type { SteamShotEntry } from '../api/commands';
import { dayHeight, dayLabel, groupShotsByDay, metricsForWidth, parseTakenAt, tileTime } from './steamDays';

const now = new Date(2024, 2, 15, 10, 0, 0);
const shot = (id: string, takenAt: string): SteamShotEntry => ({ id, name: `${id}.jpg`, takenAt, alreadyAdded: false });

describe('day headings', () => {
  it.each([
    ['2024-03-15T21:07:45', 'Today', 'Heute'],
    ['2024-03-14T12:00:00', 'Yesterday', 'Gestern'],
    ['2024-03-14T00:30:00', 'Yesterday', 'Gestern'],
    ['2024-03-05T08:00:00', '5 March', '5. März'],
    ['2023-12-31T23:59:59', '31 December 2023', '31. Dezember 2023'],
    ['2023-03-15T10:00:00', '15 March 2023', '15. März 2023'],
    ['2024-03-16T01:00:00', '16 March', '16. März'],
  ])('%s reads %s / %s', (takenAt, en, de) => {
    expect(dayLabel(parseTakenAt(takenAt), now, 'en')).toBe(en);
    expect(dayLabel(parseTakenAt(takenAt), now, 'de')).toBe(de);
  });

  it('is German for every language but exactly "en"', () => {
    expect(dayLabel(parseTakenAt('2024-03-05T08:00:00'), now, 'en-GB')).toBe('5. März');
  });

  it('counts Yesterday across the turn of a month and a year', () => {
    expect(dayLabel(parseTakenAt('2024-02-29T23:00:00'), new Date(2024, 2, 1, 0, 10), 'en')).toBe('Yesterday');
    expect(dayLabel(parseTakenAt('2023-12-31T00:30:00'), new Date(2024, 0, 1, 9, 0), 'de')).toBe('Gestern');
  });

  it.each([
    ['2024-03-15', new Date(2024, 2, 15, 0, 0, 0)],
    ['2024-03', new Date(2024, 2, 1, 0, 0, 0)],
    ['2024', new Date(2024, 0, 1, 0, 0, 0)],
    ['2024-03-15T21', new Date(2024, 2, 15, 21, 0, 0)],
  ])('reads %s with the missing parts as midnight and the first', (takenAt, date) => {
    expect(parseTakenAt(takenAt).getTime()).toBe(date.getTime());
  });
});

describe('day groups', () => {
  it('groups in listing order by date, headed by the first shot of each day', () => {
    const shots = [
      shot('a', '2024-03-15T21:07:45'),
      shot('b', '2024-03-15T09:00:00'),
      shot('c', '2024-03-14T00:30:00'),
      shot('d', '2023-12-31T18:00:00'),
      // Out of order in the listing: joins its day's group, no new one.
      shot('e', '2024-03-15T08:00:00'),
    ];
    const groups = groupShotsByDay(shots, now, 'en');
    expect(groups.map((g) => [g.key, g.heading, g.shots.map((s) => s.id).join('')])).toEqual([
      ['2024-03-15', 'Today', 'abe'],
      ['2024-03-14', 'Yesterday', 'c'],
      ['2023-12-31', '31 December 2023', 'd'],
    ]);
    expect(groupShotsByDay(shots, now, 'de').map((g) => g.heading)).toEqual(['Heute', 'Gestern', '31. Dezember 2023']);
  });

  it('gives no groups for no shots', () => {
    expect(groupShotsByDay([], now, 'en')).toEqual([]);
  });
});

describe('the tile time', () => {
  it.each([
    ['2024-03-15T21:07:45', '21:07'],
    ['2024-03-15T00:05:00', '00:05'],
  ])('of %s is %s', (takenAt, time) => expect(tileTime(takenAt)).toBe(time));
});

describe('dayHeight', () => {
  // 800 px wide: four columns of 194 px, tiles 110.9 px high with their border, gaps of 8 px, a 22 px heading.
  const m = metricsForWidth(800);
  it.each([
    [1, 22 + 110.875],
    [4, 22 + 110.875],
    [5, 22 + 2 * 110.875 + 8],
    [100, 22 + 25 * 110.875 + 24 * 8],
  ])('of %i tiles', (count, height) => {
    expect(m.columns).toBe(4);
    expect(dayHeight(count, m)).toBe(Math.round(height));
  });
});

// Day groups and headings of the Steam screenshot picker. The month names are
// the program's own lists, not the browser's locale data, so both languages
// read exactly as written whatever the system offers.
import type { SteamShotEntry } from '../api/commands';

const MONTHS: Record<'de' | 'en', readonly string[]> = {
  en: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
  de: ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'],
};

export interface DayGroup {
  /** The date, "YYYY-MM-DD" as the listing gives it. */
  key: string;
  heading: string;
  shots: SteamShotEntry[];
}

const part = (text: string | undefined, missing: number) => {
  const n = Number(text);
  return text === undefined || text === '' || !Number.isFinite(n) ? missing : n;
};

/** A listing's "YYYY-MM-DDTHH:MM:SS" as local time; a missing time is midnight, a missing month or day the first. */
export function parseTakenAt(takenAt: string): Date {
  const [date = '', time = ''] = takenAt.split('T');
  const [y, m, d] = date.split('-');
  const [hh, mm, ss] = time.split(':');
  const out = new Date(part(y, 1970), part(m, 1) - 1, part(d, 1), part(hh, 0), part(mm, 0), part(ss, 0));
  // Years below 100 would otherwise be read as 19xx.
  out.setFullYear(part(y, 1970));
  return out;
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** The heading of a day: Today, Yesterday, else day and month, with the year when it is not the present one. */
export function dayLabel(date: Date, now: Date, lang: string): string {
  const en = lang === 'en';
  if (sameDay(date, now)) return en ? 'Today' : 'Heute';
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (sameDay(date, yesterday)) return en ? 'Yesterday' : 'Gestern';
  const month = MONTHS[en ? 'en' : 'de'][date.getMonth()];
  const label = en ? `${date.getDate()} ${month}` : `${date.getDate()}. ${month}`;
  return date.getFullYear() === now.getFullYear() ? label : `${label} ${String(date.getFullYear()).padStart(4, '0')}`;
}

/** The shots by their date, in listing order (newest first); a day's heading comes from its first shot. */
export function groupShotsByDay(shots: readonly SteamShotEntry[], now: Date, lang: string): DayGroup[] {
  const groups: DayGroup[] = [];
  const byKey = new Map<string, DayGroup>();
  for (const shot of shots) {
    const key = shot.takenAt.slice(0, 10);
    let group = byKey.get(key);
    if (!group) {
      group = { key, heading: dayLabel(parseTakenAt(shot.takenAt), now, lang), shots: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.shots.push(shot);
  }
  return groups;
}

/** Hours and minutes of a shot: "21:07" from "2024-03-15T21:07:45". */
export const tileTime = (takenAt: string) => takenAt.slice(11, 16);

/** How the picker's grid lays out tiles: its columns, a tile's height, the gap and a day heading's height with its margin (px). */
export interface TileMetrics {
  columns: number;
  tile: number;
  gap: number;
  head: number;
}

/** The grid's layout for a width, as its CSS makes it (columns of at least 168 px, 16:9 tiles with a 2 px border, gaps of 8 px). */
export function metricsForWidth(width: number): TileMetrics {
  const gap = 8;
  const columns = Math.max(1, Math.floor((width + gap) / (168 + gap)));
  const tileWidth = (width - gap * (columns - 1)) / columns;
  return { columns, tile: (tileWidth - 4) * (9 / 16) + 4, gap, head: 22 };
}

/** The height a day of `count` tiles takes, drawn or not yet: what its place holds before its tiles come. */
export function dayHeight(count: number, m: TileMetrics): number {
  const rows = Math.ceil(count / Math.max(1, m.columns));
  return Math.round(m.head + rows * m.tile + Math.max(0, rows - 1) * m.gap);
}

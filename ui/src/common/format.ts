// Date and size formatting used wherever the interface shows a date or a size.
import i18next from 'i18next';

const MONTHS_EN = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const DATE_AT_START = /^(\d{4})-(\d{1,2})-(\d{1,2})/;

function currentLanguage(): string {
  return i18next.language ?? 'de';
}

/** "2026-03-05…" → "05.03.2026" (German, and any language but English) or "5 Mar 2026"; else "". */
export function formatDate(text: string, lang: string): string {
  const m = DATE_AT_START.exec(text ?? '');
  if (!m) return '';
  const [, year, month, day] = m;
  if (lang === 'en') {
    const mi = Number(month);
    const name = mi >= 1 && mi <= 12 ? MONTHS_EN[mi - 1] : month;
    return `${Number(day)} ${name} ${year}`;
  }
  return `${day.padStart(2, '0')}.${month.padStart(2, '0')}.${year}`;
}

/** A database timestamp ("YYYY-MM-DD hh:mm:ss", UTC) or an ISO one, as the local calendar date. */
export function formatTimestamp(ts: string, lang: string = currentLanguage()): string {
  const iso = ts.includes('T') ? ts : `${ts.replace(' ', 'T')}Z`;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return ts;
  const local = `${String(d.getFullYear()).padStart(4, '0')}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(
    d.getDate(),
  ).padStart(2, '0')}`;
  return formatDate(local, lang);
}

/** A database timestamp (UTC) or an ISO one as the local date and time, "31.12.2026, 14:05" or "31/12/2026, 14:05". */
export function formatDateTime(ts: string, lang: string = currentLanguage()): string {
  const d = new Date(ts.includes('T') ? ts : `${ts.replace(' ', 'T')}Z`);
  if (Number.isNaN(d.getTime())) return ts;
  return new Intl.DateTimeFormat(lang === 'en' ? 'en-GB' : 'de-DE', {
    day: '2-digit',
    month: '2-digit',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  }).format(d);
}

/** Bytes as "512 B", "1.5 KB", "2.00 MB" (binary units; a decimal comma outside English). */
export function formatSize(bytes: number, lang: string = currentLanguage()): string {
  let text: string;
  if (bytes < 1024) text = `${bytes} B`;
  else if (bytes < 1024 * 1024) text = `${(bytes / 1024).toFixed(1)} KB`;
  else text = `${(bytes / (1024 * 1024)).toFixed(2)} MB`;
  return lang === 'en' ? text : text.replace('.', ',');
}

/** Counts in tabs: German digit grouping in both languages; "—" before the first report. */
export function formatCount(n: number | null | undefined): string {
  return n == null ? '—' : n.toLocaleString('de-DE');
}

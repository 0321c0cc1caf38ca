import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatCount, formatDate, formatDateTime, formatSize, formatTimestamp } from './format';

describe('formatDate', () => {
  it.each([
    ['2026-03-05', 'de', '05.03.2026'],
    ['2026-03-05', 'en', '5 Mar 2026'],
    ['2026-12-31 23:59:59', 'de', '31.12.2026'],
    ['2026-12-31T10:00:00Z', 'en', '31 Dec 2026'],
    ['2026-13-01', 'en', '1 13 2026'],
    ['2026-00-10', 'en', '10 00 2026'],
    ['2026-01-09', 'fr', '09.01.2026'],
    ['2026-1-9', 'de', '09.01.2026'],
    ['05.03.2026', 'de', ''],
    ['', 'en', ''],
    ['Gestern', 'de', ''],
  ])('%s in %s gives %j', (text, lang, want) => {
    expect(formatDate(text, lang)).toBe(want);
  });
});

describe('formatDateTime', () => {
  it('reads the database form as UTC and shows local date and time; anything else as it came', () => {
    expect(formatDateTime('2026-01-31 23:30:00', 'de')).toBe('01.02.2026, 00:30');
    expect(formatDateTime('2026-01-31 23:30:00', 'en')).toBe('01/02/2026, 00:30');
    expect(formatDateTime('soon', 'en')).toBe('soon');
  });
});

describe('formatTimestamp', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it('reads the database form as UTC and shows the local date', () => {
    // The test configuration fixes the zone: Europe/Berlin (UTC+1 in winter).
    expect(formatTimestamp('2026-01-31 23:30:00', 'de')).toBe('01.02.2026');
    expect(formatTimestamp('2026-01-31 22:30:00', 'en')).toBe('31 Jan 2026');
  });

  it('reads a timestamp with "T" unchanged', () => {
    expect(formatTimestamp('2026-06-01T12:00:00+02:00', 'de')).toBe('01.06.2026');
  });

  it.each(['', 'kaputt', '2026-02-30x'])('gives an unreadable %j back unchanged', (ts) => {
    expect(formatTimestamp(ts, 'de')).toBe(ts);
  });
});

describe('formatSize', () => {
  it.each([
    [0, 'de', '0 B'],
    [1023, 'en', '1023 B'],
    [1024, 'en', '1.0 KB'],
    [1536, 'de', '1,5 KB'],
    [1048575, 'en', '1024.0 KB'],
    [1048576, 'en', '1.00 MB'],
    [5 * 1048576 + 524288, 'de', '5,50 MB'],
    [3 * 1073741824, 'en', '3072.00 MB'],
    [2048, 'fr', '2,0 KB'],
  ])('%d bytes in %s gives %j', (bytes, lang, want) => {
    expect(formatSize(bytes, lang)).toBe(want);
  });
});

describe('formatCount', () => {
  it.each([
    [null, '—'],
    [undefined, '—'],
    [0, '0'],
    [12345, '12.345'],
    [1234567, '1.234.567'],
  ])('%j gives %j', (n, want) => {
    expect(formatCount(n as number | null | undefined)).toBe(want);
  });
});

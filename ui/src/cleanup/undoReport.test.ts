import { describe, expect, it } from 'vitest';
import i18next from '../i18n';
import { undoReportText } from './undoReport';

const t = (lang: string) => i18next.getFixedT(lang);

describe('the undo report', () => {
  it.each([
    ['everything back, whatever the count', { restored: 0, kept: [], problems: [] }, 'Everything is back the way it was.'],
    ['one map back and one kept', { restored: 1, kept: ['Sky Arena'], problems: [] },
      '1 map is back the way it was.\n\nYou changed these maps yourself since tidying up – they stay as they are:\nSky Arena'],
    ['only problems', { restored: 0, kept: [], problems: ['A: gone', 'B: taken'] },
      "These maps couldn't be reset (try again later):\nA: gone\nB: taken"],
    ['all three blocks', { restored: 3, kept: ['K'], problems: ['P: why'] },
      '3 maps are back the way they were.\n\nYou changed these maps yourself since tidying up – they stay as they are:\nK\n\n' +
        "These maps couldn't be reset (try again later):\nP: why"],
  ])('%s', (_what, result, text) => {
    expect(undoReportText(result, t('en'))).toBe(text);
  });

  it('speaks German too', () => {
    expect(undoReportText({ restored: 2, kept: [], problems: ['X: weg'] }, t('de'))).toBe(
      '2 Maps sind wieder wie vorher.\n\nDiese Maps ließen sich nicht zurücksetzen (später noch einmal versuchen):\nX: weg',
    );
    expect(undoReportText({ restored: 1, kept: [], problems: [] }, t('de'))).toBe('Alles ist wieder wie vorher.');
  });
});

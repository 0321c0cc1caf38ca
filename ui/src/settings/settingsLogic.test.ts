import { describe, expect, it } from 'vitest';
import { exampleName, mapsToBeNamed } from './settingsLogic';

describe('the example name of the naming switches', () => {
  it.each([
    [{ category: true, version: false, creator: true }, 'GUNGAME - Boxingarena [Fix] - MapBauer.pugc'],
    [{ category: true, version: true, creator: true }, 'GUNGAME - Boxingarena v1.4 [Fix] - MapBauer.pugc'],
    [{ category: false, version: false, creator: false }, 'Boxingarena [Fix].pugc'],
    [{ category: false, version: true, creator: false }, 'Boxingarena v1.4 [Fix].pugc'],
  ])('%o gives %s', (o, name) => expect(exampleName(o)).toBe(name));
});

describe('maps still to be named', () => {
  it('counts installed maps whose set proposal differs, never the archive or the trash', () => {
    const m = (status: string, filename: string, proposedFilename: string) => ({ status, filename, proposedFilename });
    expect(
      mapsToBeNamed([
        m('installed', 'a.pugc', 'A - x.pugc'),
        m('installed', 'b.pugc', 'b.pugc'),
        m('installed', 'c.pugc', ''),
        m('archived', 'd.pugc', 'D.pugc'),
        m('trashed', 'e.pugc', 'E.pugc'),
      ]),
    ).toBe(1);
  });
});

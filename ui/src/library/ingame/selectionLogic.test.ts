import i18next from 'i18next';
import { beforeEach, describe, expect, it } from 'vitest';
import '../../i18n';
import type { Playlist, PlacementPreview, PubgSelection } from '../../api/commands';
import {
  activateEntry,
  categoryMenu,
  confirmLabel,
  dialogBody,
  dialogTitle,
  inPubgName,
  liveState,
  notice,
  sameAsk,
  sameSelection,
  skippedLines,
  toolbarButton,
  type Ask,
  type Block,
} from './selectionLogic';

const t = i18next.t.bind(i18next);

const pl = (over: Partial<Playlist>): Playlist => ({
  id: 7,
  name: 'Abend',
  position: 3,
  active: false,
  isFavorites: false,
  isQuick: false,
  mapIds: [1, 2],
  themeCategoryId: null,
  collectionId: null,
  archived: false,
  ...over,
});
const fav = pl({ id: 1, name: 'Favoriten', isFavorites: true, position: 0 });
const evening = pl({});
const empty = pl({ id: 9, name: 'Leer', mapIds: [] });

const pv = (over: Partial<PlacementPreview> = {}): PlacementPreview => ({
  inPubg: 5,
  toPubg: 0,
  toStandby: 0,
  renumbered: 0,
  changes: 0,
  missing: [],
  archivedMembers: [],
  emptyPubg: false,
  parked: 0,
  numbered: [],
  ahead: 0,
  ...over,
});

const sel = (s: PubgSelection) => s;
const texts = (blocks: Block[]) => blocks.map((b) => (b.kind === 'text' ? b.text : `[${b.label}] ${b.names.join(' | ')}${b.more ? ` / ${b.more}` : ''}`));

beforeEach(async () => {
  await i18next.changeLanguage('de');
});

describe('live state', () => {
  it('an active playlist wins over stored categories; categories only without one', () => {
    const withActive = liveState([fav, { ...evening, active: true }], sel({ kind: 'categories', names: ['TDM'] }), null);
    expect(withActive.active?.id).toBe(7);
    expect(withActive.liveCategories).toEqual([]);
    expect(withActive.allLive).toBe(false);
    const cats = liveState([fav, evening], sel({ kind: 'categories', names: ['TDM'] }), pv({ emptyPubg: true }));
    expect(cats).toMatchObject({ active: null, liveCategories: ['TDM'], allLive: false, emptyActive: true });
    expect(liveState([fav], sel({ kind: 'all' }), null)).toMatchObject({ allLive: true, emptyActive: false });
  });

  it('same selection ignores letter case, surrounding blanks and order', () => {
    expect(sameSelection([' tdm', 'Zombie '], ['zombie', 'TDM'])).toBe(true);
    expect(sameSelection(['TDM'], ['TDM', 'Zombie'])).toBe(false);
    expect(sameSelection([''], [' '])).toBe(true);
  });
});

describe('menu entries and the toolbar button', () => {
  const liveEvening = liveState([fav, { ...evening, active: true }, empty], sel({ kind: 'playlist', id: 7 }), null);
  const liveAll = liveState([fav, evening, empty], sel({ kind: 'all' }), null);

  it.each([
    ['de', liveEvening, evening, false, 'In PUBG aktivieren (ist schon aktiv)', true],
    ['de', liveEvening, null, false, 'In PUBG aktivieren', false],
    ['de', liveEvening, null, true, 'In PUBG aktivieren', true],
    ['de', liveEvening, empty, false, 'In PUBG aktivieren (Playlist ist leer)', true],
    ['en', liveAll, null, false, 'Activate in PUBG (already active)', true],
    ['en', liveAll, fav, false, 'Activate in PUBG', false],
  ])('%s: activate entry', async (lang, live, target, busy, label, disabled) => {
    await i18next.changeLanguage(lang);
    expect(activateEntry(t, live, target, busy)).toEqual({ label, disabled });
  });

  it('toolbar: none for the live list, the name otherwise, disabled for an empty playlist', async () => {
    expect(toolbarButton(t, liveEvening, evening, false)).toBeNull();
    expect(toolbarButton(t, liveEvening, fav, false)).toEqual({ label: '„Favoriten“ aktivieren', disabled: false });
    expect(toolbarButton(t, liveEvening, null, false)).toEqual({ label: 'Alle Maps aktivieren', disabled: false });
    expect(toolbarButton(t, liveEvening, empty, false)).toEqual({
      label: '„Leer“ aktivieren',
      disabled: true,
      title: 'Playlist ist leer',
    });
    await i18next.changeLanguage('en');
    expect(toolbarButton(t, liveAll, pl({ isQuick: true, id: 2 }), false)?.label).toBe('Activate “Quick collection”');
    expect(toolbarButton(t, liveAll, null, false)).toBeNull();
  });
});

describe('category menu', () => {
  const live = liveState([fav], sel({ kind: 'categories', names: ['TDM', 'Zombie'] }), null);

  it('offers the ticked categories and this one alone; the live set reads as already active', () => {
    const m = categoryMenu(t, { name: 'zombie ', count: 1, ticked: [' tdm', 'ZOMBIE'], live, busy: false });
    expect(m.head).toBe('Kategorie zombie  · 1 Map');
    expect(m.entries).toEqual([
      {
        names: [' tdm', 'ZOMBIE'],
        label: '„Kategorien  tdm + ZOMBIE“ in PUBG aktivieren (ist schon aktiv)',
        disabled: true,
      },
      { names: ['zombie '], label: 'Nur „zombie “ in PUBG aktivieren', disabled: false },
    ]);
  });

  it.each([
    ['de', 'TDM', 4, [], false, 'Kategorie TDM · 4 Maps', ['„TDM“ in PUBG aktivieren'], [false]],
    ['de', '', 2, ['', 'TDM'], true, 'Kategorie Ohne Kategorie · 2 Maps', ['Kategorien Ohne Kategorie + TDM in PUBG aktivieren', 'Nur „Ohne Kategorie“ in PUBG aktivieren'], [true, true]],
    ['en', 'Race', 1, ['TDM'], false, 'Category Race · 1 map', ['Activate “Race” in PUBG'], [false]],
    ['en', 'Race', 3, ['Race', 'TDM'], false, 'Category Race · 3 maps', ['Activate Categories Race + TDM in PUBG', 'Only activate “Race” in PUBG'], [false, false]],
  ])('%s %j with ticked %j', async (lang, name, count, ticked, busy, head, labels, disabled) => {
    await i18next.changeLanguage(lang);
    const m = categoryMenu(t, { name, count, ticked, live: liveState([], sel({ kind: 'all' }), null), busy });
    expect(m.head).toBe(head);
    expect(m.entries.map((e) => e.label)).toEqual(labels);
    expect(m.entries.map((e) => e.disabled)).toEqual(disabled);
  });

  it('one live category: its own entry is blocked, another is not', async () => {
    const one = liveState([], sel({ kind: 'categories', names: ['TDM'] }), null);
    await i18next.changeLanguage('en');
    expect(categoryMenu(t, { name: ' tdm ', count: 2, ticked: [], live: one, busy: false }).entries[0]).toEqual({
      names: [' tdm '],
      label: 'Activate “ tdm ” in PUBG (already active)',
      disabled: true,
    });
    expect(categoryMenu(t, { name: 'Race', count: 2, ticked: [], live: one, busy: false }).entries[0].disabled).toBe(false);
  });
});

describe('notices', () => {
  const liveEvening = liveState([{ ...evening, active: true }], sel({ kind: 'playlist', id: 7 }), null);
  const liveCats = liveState([], sel({ kind: 'categories', names: ['TDM'] }), null);

  it('empty selection: the warning offers all maps', () => {
    const n = notice(t, liveEvening, pv({ emptyPubg: true, changes: 4 }));
    expect(n).toEqual({
      kind: 'empty',
      text: '„Abend“ enthält keine installierte Map – PUBG zeigt weiter die bisherigen Maps.',
      button: 'Alle Maps aktivieren …',
      ask: { kind: 'playlist', playlist: null, mode: 'activate' },
    });
  });

  it('out of line: pending with the count, aligning the live playlist or categories again', async () => {
    expect(notice(t, liveEvening, pv({ changes: 1 }))).toMatchObject({
      kind: 'pending',
      text: 'Aktiv in PUBG: „Abend“. 1 Map passt noch nicht dazu – vielleicht hält PUBG sie gerade fest.',
      button: 'Angleichen …',
      ask: { kind: 'playlist', playlist: { id: 7 }, mode: 'align' },
    });
    await i18next.changeLanguage('en');
    expect(notice(t, liveCats, pv({ changes: 3 }))).toMatchObject({
      text: "Active in PUBG: “Category TDM”. 3 maps don't fit yet – maybe PUBG is holding on to them right now.",
      button: 'Bring in line …',
      ask: { kind: 'categories', names: ['TDM'] },
    });
  });

  it('nothing without a preview or with a folder in line', () => {
    expect(notice(t, liveEvening, null)).toBeNull();
    expect(notice(t, liveEvening, pv())).toBeNull();
  });
});

describe('confirmation dialog', () => {
  const all: Ask = { kind: 'playlist', playlist: null, mode: 'activate' };
  const evAsk: Ask = { kind: 'playlist', playlist: evening, mode: 'activate' };

  it.each([
    ['de', all, 'Alle Maps aktivieren?', 'Alle Maps aktivieren'],
    ['de', { ...all, mode: 'align' }, 'Alle Maps angleichen?', 'Angleichen'],
    ['de', evAsk, 'Playlist „Abend“ aktivieren?', '„Abend“ aktivieren'],
    ['de', { ...evAsk, mode: 'align' }, '„Abend“ angleichen?', 'Angleichen'],
    ['de', { kind: 'categories', names: [''] }, '„Ohne Kategorie“ in PUBG aktivieren?', '„Ohne Kategorie“ in PUBG aktivieren'],
    ['en', { kind: 'categories', names: ['TDM', 'Race'] }, 'Activate Categories TDM + Race in PUBG?', 'Activate Categories TDM + Race in PUBG'],
    ['en', { kind: 'playlist', playlist: fav, mode: 'activate' }, 'Activate playlist “Favorites”?', 'Activate “Favorites”'],
    ['en', { ...all, mode: 'align' }, 'Bring all maps back in line?', 'Bring in line'],
  ] as [string, Ask, string, string][])('%s: title and confirm button of %j', async (lang, ask, title, button) => {
    await i18next.changeLanguage(lang);
    expect(dialogTitle(t, ask)).toBe(title);
    expect(confirmLabel(t, ask, null)).toBeNull();
    expect(confirmLabel(t, ask, pv())).toBe(button);
    expect(confirmLabel(t, ask, pv({ emptyPubg: true }))).toBeNull();
  });

  it('a playlist: its order, at most 12 names and a count of the rest, parked, archived, missing, collection', () => {
    const numbered = Array.from({ length: 14 }, (_, i) => `${String(i + 1).padStart(2, '0')} Map ${i + 1}.pugc`);
    const body = texts(
      dialogBody(t, evAsk, pv({ inPubg: 14, numbered, parked: 1, archivedMembers: ['A.pugc', 'B.pugc'], missing: ['C.pugc'] }), 2),
    );
    expect(body).toEqual([
      'Danach sieht PUBG nur diese 14 Maps, in dieser Reihenfolge:',
      `[Reihenfolge in PUBG] ${numbered.slice(0, 12).join(' | ')} / und 2 weitere`,
      'Die anderen 1 Map legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.',
      'Gelöscht wird nichts, die Namen bleiben – nur die Nummer vorn kommt dazu oder fällt weg.',
      'Archiviert, bleiben im Archiv: A.pugc, B.pugc',
      '2 Maps aus der Sammlung fehlen dir noch – PUBG bekommt erst einmal nur die vorhandenen. Lädst du sie später, kommen sie dazu.',
      'Datei fehlt: C.pugc',
    ]);
    const exactly12 = dialogBody(t, evAsk, pv({ inPubg: 12, numbered: numbered.slice(0, 12) }));
    expect(exactly12[1]).toMatchObject({ kind: 'order', more: null });
    expect(exactly12[1].kind === 'order' && exactly12[1].names).toHaveLength(12);
  });

  it('all maps: the count with those coming back, the favourites numbered, maps ahead; no parking line', async () => {
    await i18next.changeLanguage('en');
    const body = texts(dialogBody(t, all, pv({ inPubg: 1, toPubg: 1, numbered: ['1 Fav.pugc'], ahead: 2, parked: 3 })));
    expect(body).toEqual([
      'PUBG then sees all 1 map again. 1 map comes back from the _Standby folder.',
      'Your favorites get a number in front:',
      '[Order in PUBG] 1 Fav.pugc',
      '2 maps with your own marker (e.g. “00 …”) sit before or between them in PUBG – “Needs naming” tidies that up.',
      'Nothing is deleted and the names stay – only the number in front is added or removed.',
    ]);
    expect(texts(dialogBody(t, all, pv({ inPubg: 3 })))[0]).toBe('PUBG then sees all 3 maps again.');
  });

  it('categories: the count, a blank and the live sentence; the favourites line only with numbers', () => {
    expect(texts(dialogBody(t, { kind: 'categories', names: ['TDM'] }, pv({ inPubg: 1, parked: 2 })))).toEqual([
      'Danach sieht PUBG nur die 1 Map dieser Kategorie. Neue Maps der Kategorie kommen von selbst dazu.',
      'Die anderen 2 Maps legt die App in den Ordner _Standby – dort sieht PUBG sie nicht.',
      'Gelöscht wird nichts, die Namen bleiben – nur die Nummer vorn kommt dazu oder fällt weg.',
    ]);
    expect(texts(dialogBody(t, { kind: 'categories', names: ['TDM', 'Race'] }, pv({ inPubg: 2, numbered: ['1 X.pugc'], ahead: 5 })))).toEqual([
      'Danach sieht PUBG nur die 2 Maps dieser Kategorien. Neue Maps dieser Kategorien kommen von selbst dazu.',
      'Deine Favoriten bekommen vorn eine Nummer:',
      '[Reihenfolge in PUBG] 1 X.pugc',
      'Gelöscht wird nichts, die Namen bleiben – nur die Nummer vorn kommt dazu oder fällt weg.',
    ]);
  });

  it('an empty result says so and nothing else, with the category label for categories', async () => {
    expect(texts(dialogBody(t, evAsk, pv({ emptyPubg: true, parked: 3 })))).toEqual([
      '„Abend“ enthält keine installierte Map – PUBG wäre danach leer. Nimm zuerst Maps auf.',
    ]);
    await i18next.changeLanguage('en');
    expect(texts(dialogBody(t, { kind: 'categories', names: ['TDM'] }, pv({ emptyPubg: true })))).toEqual([
      '“Category TDM” has no installed map – PUBG would be empty afterwards. Add maps first.',
    ]);
    expect(texts(dialogBody(t, evAsk, pv(), 1)).at(-1)).toBe(
      'You don’t have 1 map from the collection yet – PUBG only gets the ones you have for now. Once you download it, it joins in.',
    );
  });

  it('late answers are matched to the asked selection', () => {
    expect(sameAsk(evAsk, { ...evAsk, mode: 'align' })).toBe(true);
    expect(sameAsk(evAsk, all)).toBe(false);
    expect(sameAsk({ kind: 'categories', names: ['TDM '] }, { kind: 'categories', names: ['tdm'] })).toBe(true);
    expect(sameAsk({ kind: 'categories', names: ['TDM'] }, all)).toBe(false);
    expect(sameAsk(null, all)).toBe(false);
  });

  it('skipped maps: file name, colon, reason', () => {
    expect(skippedLines([{ id: 3, filename: '02 Foo.pugc', reason: 'Datei ist in Benutzung' }])).toEqual([
      '02 Foo.pugc: Datei ist in Benutzung',
    ]);
  });
});

describe('in-game name', () => {
  const t = i18next.t.bind(i18next);
  const pl = (over: object) => ({ id: 1, name: 'Meine Liste', position: 0, active: true, isFavorites: false, isQuick: false, mapIds: [], themeCategoryId: null, collectionId: null, archived: false, ...over });

  it.each([
    ['de', pl({ isFavorites: true }), [], 12, 'In PUBG: Favoriten · 12 Maps'],
    ['en', pl({ isFavorites: true }), [], 1, 'In PUBG: Favorites · 1 map'],
    ['de', pl({ isQuick: true }), [], 0, 'In PUBG: Schnellsammlung · 0 Maps'],
    ['de', pl({}), ['Zombie'], 2, 'In PUBG: Meine Liste · 2 Maps'],
    ['de', null, ['', 'Zombie'], 2, 'In PUBG: Kategorien Ohne Kategorie + Zombie · 2 Maps'],
    ['en', null, ['TDM'], 1, 'In PUBG: Category TDM · 1 map'],
    ['en', null, [], 5, 'In PUBG: All maps · 5 maps'],
  ])('%s %j %j', async (lang, playlist, cats, count, want) => {
    await i18next.changeLanguage(lang);
    expect(t('app.inPubg.label', { name: inPubgName(t, playlist, cats), count })).toBe(want);
  });
});

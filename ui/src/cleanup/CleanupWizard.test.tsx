import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CleanupAnalysis, CleanupNameRow } from '../api/commands';
import '../i18n';
import { Failure, fakeCore, type Answer } from '../test/fakeCore';
import { libraryWrapper } from '../test/library';
import { mapRecord } from '../test/mapRecord';
import { CleanupWizard } from './CleanupWizard';

const nameRow = (mapId: number, over: Partial<CleanupNameRow> = {}): CleanupNameRow => ({
  mapId,
  currentFilename: `map_${mapId}.pugc`,
  displayName: `Map ${mapId}`,
  version: null,
  creator: null,
  category: null,
  proposedFilename: `Map ${mapId}.pugc`,
  sure: true,
  checked: true,
  reason: null,
  storedName: null,
  storedVersion: null,
  storedCreator: null,
  ...over,
});

const analysis = (over: Partial<CleanupAnalysis> = {}): CleanupAnalysis => ({
  mapCount: 12,
  names: [],
  categories: [],
  groups: [],
  firstPlaylist: false,
  ...over,
});

const FULL = analysis({
  names: [nameRow(1), nameRow(2, { sure: false, checked: false, reason: 'Who made this map?', version: '2', creator: 'Mo' })],
  categories: [
    { mapId: 3, name: 'Zombie Arena', suggested: 'Zombie', similarTo: null, nameContains: 'Zombie', preselected: null },
    { mapId: 4, name: 'Drift Road', suggested: 'Racing', similarTo: 'Drift King', nameContains: null, preselected: 'Racing' },
  ],
  groups: [
    {
      kind: 'version', keepId: 5, keepName: 'Sky', keepFilename: 'Sky v2.pugc', keepLabel: '2.0', otherId: 6, otherName: 'Sky old',
      otherFilename: 'Sky v1.pugc', otherLabel: '', variantLabel: null, archiveOriginal: false,
    },
    {
      kind: 'fix', keepId: 7, keepName: 'Base', keepFilename: 'Base.pugc', keepLabel: null, otherId: 8, otherName: 'Base Fix',
      otherFilename: 'Base [Fix].pugc', otherLabel: null, variantLabel: 'Fix', archiveOriginal: true,
    },
  ],
  firstPlaylist: true,
});

const CATEGORIES = [
  { id: 1, name: 'Racing', keywords: [], sortOrder: 1, builtin: true, builtinKey: 'racing', color: '#ff0000', icon: 'tag' },
  { id: 2, name: 'Zombie', keywords: [], sortOrder: 2, builtin: true, builtinKey: 'zombie', color: '#00ff00', icon: 'tag' },
];

const ok = (id: number, filename = `new_${id}.pugc`) => ({ id, ok: true, filename, error: null });

function open(answers: Record<string, Answer>) {
  const core = fakeCore({ list_categories: CATEGORIES, list_local_maps: [], ...answers });
  const onClose = vi.fn();
  const onChanged = vi.fn();
  render(<CleanupWizard onClose={onClose} onChanged={onChanged} />, { wrapper: libraryWrapper() });
  return { core, onClose, onChanged, args: (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args) };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const click = (name: string | RegExp) => fireEvent.click(button(name));
const title = () => screen.getByRole('heading', { level: 2 }).textContent;

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

describe('the overview', () => {
  it('looks through the maps, then lists the steps and leads to the first', async () => {
    open({ analyze_cleanup: FULL });
    expect(screen.getByText('Looking through the maps …')).toBeTruthy();
    await screen.findByText('Overview');
    expect(screen.getByText(/looked through your 12 maps/).textContent).toBe(
      'The app has looked through your 12 maps. Nothing has changed yet – you decide step by step.',
    );
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      '2 maps get clearer names',
      '2 maps have no category yet',
      '2 pairs of maps belong together',
      'Favorites and a first playlist',
    ]);
    click("Let's go");
    expect(title()).toBe('Tidy up library · Step 1 of 4');
  });

  it('has nothing to do: only Close, no Later', async () => {
    const { onClose } = open({ analyze_cleanup: analysis() });
    await screen.findByText('All tidy – nothing to do here.');
    expect(screen.queryByRole('button', { name: 'Later' })).toBeNull();
    click('Close');
    expect(onClose).toHaveBeenCalled();
  });

  it('offers the favourites alone as step 1 of 1', async () => {
    open({ analyze_cleanup: analysis({ firstPlaylist: true }) });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    expect(title()).toBe('Tidy up library · Step 1 of 1');
    expect(screen.getByText('Favorites and first playlist')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
  });

  it('shows a failed analysis and lets the user only close', async () => {
    open({ analyze_cleanup: new Failure('The catalog is locked.') });
    expect((await screen.findByRole('alert')).textContent).toBe('The catalog is locked.');
    expect(screen.queryByRole('button', { name: 'Later' })).toBeNull();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Close']);
  });
});

describe('the names step', () => {
  it('lists five sure rows at once and folds six behind "Show list"', async () => {
    open({ analyze_cleanup: analysis({ names: [1, 2, 3, 4, 5].map((i) => nameRow(i)) }) });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    expect(screen.getAllByRole('checkbox')).toHaveLength(5);
    expect(screen.queryByRole('button', { name: 'Show list' })).toBeNull();
    cleanup();

    open({ analyze_cleanup: analysis({ names: [1, 2, 3, 4, 5, 6].map((i) => nameRow(i)) }) });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    expect(screen.queryAllByRole('checkbox')).toHaveLength(0);
    expect(screen.getByText('6 clear')).toBeTruthy();
    click('Show list');
    expect(screen.getAllByRole('checkbox')).toHaveLength(6);
    click('Hide list');
    expect(screen.queryAllByRole('checkbox')).toHaveLength(0);
  });

  it('turns Skip and Apply into Next when every row is unticked', async () => {
    open({ analyze_cleanup: FULL });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    expect(button('Apply 1 map and continue')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Apply map_1.pugc' }));
    expect(screen.queryByRole('button', { name: 'Skip' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Apply/ })).toBeNull();
    click('Next');
    expect(screen.getByText('Categories')).toBeTruthy();
  });

  it('previews edited names after a pause, drops an overtaken answer, and shows the proposal again once edited back', async () => {
    const answers: ((v: Record<string, string>) => void)[] = [];
    const { args } = open({
      analyze_cleanup: FULL,
      preview_cleanup_names: () => new Promise((done) => answers.push(done)),
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    const row = screen.getByRole('checkbox', { name: 'Apply map_2.pugc' }).closest('li')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Edit …' }));
    expect(within(row).getByRole('checkbox')).toHaveProperty('checked', true);
    const [name, version] = within(row).getAllByRole('textbox');
    fireEvent.change(name, { target: { value: 'Harbor' } });
    await waitFor(() => expect(answers).toHaveLength(1));
    expect(args('preview_cleanup_names')[0]).toEqual({
      choices: [
        { mapId: 1, displayName: 'Map 1', version: null, creator: null },
        { mapId: 2, displayName: 'Harbor', version: '2', creator: 'Mo' },
      ],
    });
    fireEvent.change(version, { target: { value: '3' } });
    await waitFor(() => expect(answers).toHaveLength(2));
    // The first answer comes last: it is dropped.
    act(() => answers[1]({ '2': 'Harbor v3.pugc' }));
    act(() => answers[0]({ '2': 'Harbor.pugc' }));
    await within(row).findByText('Harbor v3.pugc');

    fireEvent.change(name, { target: { value: 'Map 2' } });
    fireEvent.change(version, { target: { value: '2' } });
    await within(row).findByText('Map 2.pugc');
    await new Promise((r) => setTimeout(r, 400));
    expect(answers).toHaveLength(2);
  });

  it('sends the ticked rows as choices, new pass first, and lists the failures on the done page', async () => {
    let first = true;
    const { args, onChanged } = open({
      analyze_cleanup: analysis({ names: [nameRow(1), nameRow(2), nameRow(3, { checked: false })] }),
      apply_cleanup_names: () => {
        if (first) {
          first = false;
          return new Failure('The UGC folder is missing.');
        }
        return [
          { id: 1, ok: false, filename: 'map_1.pugc', error: 'The name “Map 1.pugc” is taken.' },
          { id: 2, ok: false, filename: 'map_2.pugc', error: null },
        ];
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    const row1 = screen.getByRole('checkbox', { name: 'Apply map_1.pugc' }).closest('li')!;
    fireEvent.click(within(row1).getByRole('button', { name: 'Edit …' }));
    const [name, version, creator] = within(row1).getAllByRole('textbox');
    fireEvent.change(name, { target: { value: '  ' } });
    fireEvent.change(version, { target: { value: ' ' } });
    fireEvent.change(creator, { target: { value: ' Ann ' } });
    click('Apply 2 maps and continue');
    expect((await screen.findByRole('alert')).textContent).toBe('The UGC folder is missing.');
    expect(onChanged).not.toHaveBeenCalled();

    click('Apply 2 maps and continue');
    await waitFor(() => expect(args('apply_cleanup_names')).toHaveLength(2));
    const choices = [
      { mapId: 1, displayName: 'Map 1', version: null, creator: 'Ann' },
      { mapId: 2, displayName: 'Map 2', version: null, creator: null },
    ];
    expect(args('apply_cleanup_names')).toEqual([
      { choices, newPass: true },
      { choices, newPass: false },
    ]);
    await screen.findByText('Done');
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Nothing changed.')).toBeTruthy();
    expect(screen.getByText("It didn't work for these maps:")).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      'map_1.pugc: The name “Map 1.pugc” is taken.',
      "map_2.pugc: Didn't work.",
    ]);
    // Nothing counted: nothing to undo.
    expect(screen.queryByRole('button', { name: 'Undo everything' })).toBeNull();
  });
});

describe('going through the steps', () => {
  it('offers Back only before an unapplied step and carries the pass through every apply', async () => {
    const { args, onChanged } = open({
      analyze_cleanup: FULL,
      apply_cleanup_names: [ok(1)],
      apply_cleanup_categories: [ok(3), ok(4)],
      apply_cleanup_groups: [
        { otherId: 6, ok: true, error: null },
        { otherId: 8, ok: false, error: 'Linked, but the original could not be archived: busy' },
      ],
      apply_cleanup_favorites: { favorites: 1, playlist: 'Keepers' },
      list_local_maps: [
        mapRecord({ id: 10, displayName: 'Map 10', favorite: true }),
        mapRecord({ id: 11, displayName: 'Map 2' }),
        mapRecord({ id: 12, displayName: 'Parked', status: 'archived' }),
      ],
      undo_cleanup: { restored: 4, kept: [], problems: [] },
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    // Skipped names: Back returns there.
    click('Skip');
    click('Back');
    expect(screen.getByText('Names')).toBeTruthy();
    click('Apply 1 map and continue');
    await screen.findByText('Categories');
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();

    // The suggestion chip picks and unpicks; the list picks any other.
    expect(screen.getByText('1 of 2 gets a category')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Zombie' }));
    expect(screen.getByRole('button', { name: 'Zombie' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(screen.getByRole('combobox', { name: 'Category for Drift Road' }), { target: { value: 'Zombie' } });
    expect(screen.getByText('2 of 2 get a category')).toBeTruthy();
    click('Apply 2 categories and continue');
    await screen.findByText('Versions and fixes');

    expect(screen.getByText('v2.0 stays in PUBG · The older version goes to the archive as an older version')).toBeTruthy();
    expect(screen.getByText('“Base Fix” is a fix of “Base”')).toBeTruthy();
    const fix = within(screen.getByRole('group', { name: 'Base Fix' }));
    fireEvent.click(fix.getByRole('button', { name: 'Different maps' }));
    expect(screen.queryByRole('checkbox', { name: /Move original/ })).toBeNull();
    fireEvent.click(fix.getByRole('button', { name: 'Link' }));
    click('Apply and continue');
    await screen.findByText('Favorites and first playlist');
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();

    // The favourite chosen before comes first; blank name, no apply.
    await screen.findByRole('button', { name: 'Map 2' });
    expect(screen.getAllByRole('button', { pressed: true }).map((b) => b.textContent)).toEqual(['All 2', expect.stringContaining('Map 10')]);
    fireEvent.click(screen.getByRole('button', { name: 'Map 2' }));
    const name = screen.getByRole('textbox', { name: 'First playlist' });
    expect((name as HTMLInputElement).value).toBe('My top maps');
    fireEvent.change(name, { target: { value: '   ' } });
    expect(button('Create 2 favorites + playlist')).toHaveProperty('disabled', true);
    fireEvent.change(name, { target: { value: ' Keepers ' } });
    click('Create 2 favorites + playlist');
    await screen.findByText('Done');

    expect(args('apply_cleanup_categories')).toEqual([
      { picks: [{ mapId: 3, category: 'Zombie' }, { mapId: 4, category: 'Zombie' }], newPass: false },
    ]);
    expect(args('apply_cleanup_groups')).toEqual([
      {
        picks: [
          { kind: 'version', keepId: 5, otherId: 6, apply: true, archiveOriginal: false },
          { kind: 'fix', keepId: 7, otherId: 8, apply: true, archiveOriginal: true },
        ],
        newPass: false,
      },
    ]);
    expect(args('apply_cleanup_favorites')).toEqual([{ mapIds: [10, 11], playlistName: 'Keepers', newPass: false }]);
    expect(args('apply_cleanup_names')[0]).toMatchObject({ newPass: true });
    expect(onChanged).toHaveBeenCalledTimes(4);

    expect(screen.getByText('1 name adjusted · 2 categories set · 1 version merged · 1 favorite set · Playlist “Keepers” created')).toBeTruthy();
    expect(screen.getByText('Base Fix: Linked, but the original could not be archived: busy')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Later' })).toBeNull();
    click('Undo everything');
    expect((await screen.findByRole('status')).textContent).toBe('Everything is back the way it was.');
    expect(screen.queryByRole('button', { name: 'Undo everything' })).toBeNull();
    expect(onChanged).toHaveBeenCalledTimes(5);
  });

  it('ends with "Nothing changed." and no undo when every step is skipped', async () => {
    open({ analyze_cleanup: FULL });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    for (const page of ['Names', 'Categories', 'Versions and fixes', 'Favorites and first playlist']) {
      expect(screen.getByRole('heading', { level: 3 }).textContent).toBe(page);
      click('Skip');
    }
    expect(screen.getByText('Nothing changed.')).toBeTruthy();
    expect(screen.queryByText(/undo everything with one click/)).toBeNull();
    expect(screen.queryByRole('button', { name: 'Undo everything' })).toBeNull();
  });

  it('keeps the wizard open while a command runs: no Escape, no Later, no footer', async () => {
    let release: (v: unknown) => void = () => undefined;
    const { onClose } = open({
      analyze_cleanup: FULL,
      apply_cleanup_names: () => new Promise((done) => (release = done)),
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    click('Apply 1 map and continue');
    await waitFor(() => expect(button('Later')).toHaveProperty('disabled', true));
    expect(button('Skip')).toHaveProperty('disabled', true);
    expect(button('Back')).toHaveProperty('disabled', true);
    fireEvent.keyDown(window, { key: 'Escape' });
    const backdrop = document.querySelector('.modal-backdrop')!;
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    expect(onClose).not.toHaveBeenCalled();
    act(() => release([ok(1)]));
    await screen.findByText('Categories');
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });
});

describe('failures on the way', () => {
  it('keeps the loading text when the maps cannot be listed, and the summary and undo when the undo fails', async () => {
    open({
      analyze_cleanup: analysis({ names: [nameRow(1)], firstPlaylist: true }),
      apply_cleanup_names: [ok(1)],
      list_local_maps: new Failure('The catalog is busy.'),
      undo_cleanup: new Failure('The journal cannot be read.'),
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    click('Apply 1 map and continue');
    expect((await screen.findByRole('alert')).textContent).toBe('The catalog is busy.');
    expect(screen.getByText('Loading the maps …')).toBeTruthy();
    click('Skip');
    click('Undo everything');
    expect((await screen.findByRole('alert')).textContent).toBe('The journal cannot be read.');
    expect(screen.getByText('1 name adjusted')).toBeTruthy();
    expect(button('Undo everything')).toHaveProperty('disabled', false);
  });
});

describe('the groups step in batches', () => {
  it('counts the picks as they go and, after a batch failed, sends only the rest in the same pass', async () => {
    const groups = Array.from({ length: 9 }, (_, i) => ({
      ...FULL.groups[0],
      keepId: 100 + i,
      otherId: 200 + i,
      otherName: `Old ${i}`,
    }));
    let release: (v: unknown) => void = () => undefined;
    let calls = 0;
    const { args } = open({
      analyze_cleanup: analysis({ groups }),
      apply_cleanup_groups: ({ picks }: { picks: { otherId: number }[] }) => {
        calls += 1;
        const answer = picks.map((p) => ({ otherId: p.otherId, ok: true, error: null }));
        if (calls === 1) return new Promise((done) => (release = () => done(answer)));
        if (calls === 2) return new Failure('The catalog is busy.');
        return answer;
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: "Let's go" }));
    click('Apply and continue');
    const status = await screen.findByRole('status');
    expect(status.textContent).toBe('Applying your choices …0 / 9');
    act(() => release(undefined));
    expect((await screen.findByRole('alert')).textContent).toBe('The catalog is busy.');
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('Versions and fixes');
    click('Apply and continue');
    await screen.findByText('Done');

    const sent = args('apply_cleanup_groups') as { picks: { otherId: number }[]; newPass: boolean }[];
    const ids = (a: { picks: { otherId: number }[] }[]) => a.flatMap((c) => c.picks.map((p) => p.otherId));
    expect(sent.map((a) => a.newPass)).toEqual([true, ...sent.slice(1).map(() => false)]);
    expect(ids(sent.slice(0, 1))).toEqual([200, 201, 202, 203]);
    // The failed batch's picks go again, the four applied ones do not.
    expect(ids(sent.slice(1, 2))[0]).toBe(204);
    expect(ids(sent.slice(2))).toEqual([204, 205, 206, 207, 208]);
    expect(screen.getByText('9 versions merged')).toBeTruthy();
  });
});

describe('in German', () => {
  beforeEach(() => void i18next.changeLanguage('de'));

  it('speaks German on the overview and a step', async () => {
    open({ analyze_cleanup: FULL });
    await screen.findByText('Überblick');
    expect(screen.getByText(/deine 12 Maps/).textContent).toBe(
      'Die App hat deine 12 Maps durchgesehen. Noch ist nichts verändert – du entscheidest Schritt für Schritt.',
    );
    click('Los geht’s');
    expect(title()).toBe('Library aufräumen · Schritt 1 von 4');
    expect(screen.getByText('1 sicher')).toBeTruthy();
    expect(screen.getByText('1 bitte kurz prüfen')).toBeTruthy();
    expect(button('1 Map übernehmen und weiter')).toBeTruthy();
    expect(screen.getByText('Haken weg = bleibt, wie es ist')).toBeTruthy();
  });
});

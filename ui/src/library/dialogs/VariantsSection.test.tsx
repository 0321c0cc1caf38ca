import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import type { LocalMap } from '../../api/commands';
import type { MapRecord } from '../../api/dialogCommands';
import { Failure, fakeCore } from '../../test/fakeCore';
import { mapRecord } from '../../test/mapRecord';
import { VariantsSection } from './VariantsSection';

beforeEach(() => void i18next.changeLanguage('en'));
afterEach(cleanup);

const mine = mapRecord({ id: 7, displayName: 'Arena Fixed', filename: 'Arena Fixed.pugc', creator: 'Me' }) as MapRecord;
const original = mapRecord({ id: 3, displayName: 'Arena', filename: 'Arena.pugc', creator: 'Bob', thumbnailPath: '/d/screenshots/3/1.png' });

function section(map: MapRecord, maps: LocalMap[], answers: Record<string, unknown> = {}) {
  const core = fakeCore({ update_map_metadata: null, set_map_variant: 'x.pugc', archive_map: null, ...answers });
  const props = { saveQuiet: vi.fn(async () => undefined), onReported: vi.fn(), onChanged: vi.fn() };
  render(<VariantsSection map={map} maps={maps} categories={[]} {...props} />);
  const sent = () => core.calls.filter((c) => c.name === 'set_map_variant' || c.name === 'archive_map').map((c) => [c.name, c.args]);
  return { core, props, sent };
}

describe('the variant form', () => {
  it('records a variant whose original is not in the library', async () => {
    const { props, sent } = section(mine, [mine, original]);
    fireEvent.click(screen.getByRole('button', { name: 'Mark as variant/fix …' }));
    screen.getByText("Nothing picked: the original isn't in your library.");
    const save = screen.getByRole('button', { name: 'Save as variant' });
    expect(save).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Fix' }));
    expect(screen.getByLabelText('Label')).toHaveProperty('value', 'Fix');
    expect(screen.getByText('… [Fix] - Me')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Variant' }));
    expect(screen.getByLabelText('Label')).toHaveProperty('value', '');
    fireEvent.change(screen.getByLabelText('Label'), { target: { value: ' Snipers only ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save as variant' }));
    await waitFor(() => expect(props.onReported).toHaveBeenCalledTimes(1));
    expect(props.saveQuiet).toHaveBeenCalledTimes(1);
    expect(sent()).toEqual([['set_map_variant', { id: 7, variant: { label: 'Snipers only', fix: false, of: null } }]]);
  });

  it('links a fix to a picked original and archives the installed original when ticked', async () => {
    const { props, sent } = section(mine, [mine, original]);
    fireEvent.click(screen.getByRole('button', { name: 'Mark as variant/fix …' }));
    fireEvent.click(within(screen.getByRole('listbox')).getByText('Arena'));
    // Collapsed, with its picture, "Change" and "Not in the library".
    expect(document.querySelector('.variant-original img')?.getAttribute('src')).toContain('1.png');
    screen.getByRole('button', { name: 'Change' });
    expect(screen.queryByRole('checkbox')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Fix' }));
    const archive = screen.getByRole('checkbox', { name: 'Archive the original – PUBG only shows the fix' });
    expect(archive).toHaveProperty('checked', true);
    expect(screen.getByText('… [Fix] - Bob')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save as fix' }));
    await waitFor(() => expect(props.onReported).toHaveBeenCalledTimes(1));
    expect(sent()).toEqual([
      ['set_map_variant', { id: 7, variant: { label: 'Fix', fix: true, of: 3 } }],
      ['archive_map', { id: 3 }],
    ]);
  });

  it('edits a linked variant: "Not in the library" drops the original; a failed archiving keeps the dialog open and says so', async () => {
    const variant = { ...mine, variantLabel: 'Fix', variantFix: true, variantOf: 3 } as MapRecord;
    const { props, sent } = section(variant, [variant, original]);
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    screen.getByText('Arena');
    fireEvent.click(screen.getByRole('button', { name: 'Not in the library' }));
    screen.getByText("Nothing picked: the original isn't in your library.");
    fireEvent.click(screen.getByRole('button', { name: 'Save as fix' }));
    await waitFor(() => expect(props.onReported).toHaveBeenCalledTimes(1));
    expect(sent()).toEqual([['set_map_variant', { id: 7, variant: { label: 'Fix', fix: true, of: null } }]]);
    cleanup();

    const failing = section(mine, [mine, original], { archive_map: new Failure('“Arena.pugc” is not in the UGC folder.') });
    fireEvent.click(screen.getByRole('button', { name: 'Mark as variant/fix …' }));
    fireEvent.click(within(screen.getByRole('listbox')).getByText('Arena'));
    fireEvent.click(screen.getByRole('button', { name: 'Fix' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save as fix' }));
    await screen.findByText("Variant saved, but the original couldn't be archived: “Arena.pugc” is not in the UGC folder.");
    expect(failing.props.onChanged).toHaveBeenCalledTimes(1);
    expect(failing.props.onReported).not.toHaveBeenCalled();
  });

  it('shows a suggested original with its picture', () => {
    const suggested = { ...mine, variantSuggestion: { of: 3, label: 'Fix', fix: true } } as unknown as MapRecord;
    section(suggested, [suggested, original]);
    screen.getByText('Looks like a fix of “Arena”');
    expect(document.querySelector('.variant-original img')?.getAttribute('src')).toContain('1.png');
  });
});

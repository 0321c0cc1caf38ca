import { describe, expect, it } from 'vitest';
import { favoriteChange, quickChange } from './actions';
import { isTypingTarget, keyAction, type KeyInput } from './keys';
import { clickSelect, pruneSelection, selectAll, type Selection } from './selectionModel';
import type { LocalMap } from '../../api/commands';

const shown = [1, 2, 3, 4, 5];

describe('selection by clicks', () => {
  it.each<[string, Selection, number, { ctrl: boolean; shift: boolean }, Selection]>([
    ['a plain click empties and anchors', { ids: [1, 2], anchor: 1 }, 4, { ctrl: false, shift: false }, { ids: [], anchor: 4 }],
    ['Ctrl adds', { ids: [1], anchor: 1 }, 3, { ctrl: true, shift: false }, { ids: [1, 3], anchor: 3 }],
    ['Ctrl takes out', { ids: [1, 3], anchor: 3 }, 1, { ctrl: true, shift: false }, { ids: [3], anchor: 1 }],
    ['Shift replaces with the range, backwards too', { ids: [5], anchor: 4 }, 2, { ctrl: false, shift: true }, { ids: [2, 3, 4], anchor: 4 }],
    ['Ctrl+Shift adds the range without doubles', { ids: [5, 3], anchor: 2 }, 4, { ctrl: true, shift: true }, { ids: [5, 3, 2, 4], anchor: 2 }],
    ['Shift without anchor takes the card alone', { ids: [], anchor: null }, 3, { ctrl: false, shift: true }, { ids: [3], anchor: 3 }],
    ['Shift with an anchor that left the list takes the card alone', { ids: [], anchor: 9 }, 3, { ctrl: false, shift: true }, { ids: [3], anchor: 3 }],
  ])('%s', (_name, sel, id, mods, out) => {
    expect(clickSelect(sel, shown, id, mods)).toEqual(out);
  });

  it('drops ids that left the shown list, and keeps the same object when nothing left', () => {
    const sel = { ids: [1, 7, 3], anchor: 7 };
    expect(pruneSelection(sel, shown)).toEqual({ ids: [1, 3], anchor: null });
    const kept = { ids: [1, 3], anchor: 3 };
    expect(pruneSelection(kept, shown)).toBe(kept);
  });

  it('select all adds the missing ones in shown order', () => {
    expect(selectAll({ ids: [4, 2], anchor: 2 }, shown)).toEqual({ ids: [4, 2, 1, 3, 5], anchor: 2 });
  });
});

describe('keys of the tab', () => {
  const k = (key: string, mods: Partial<KeyInput> = {}): KeyInput => ({ key, ctrlKey: false, altKey: false, metaKey: false, ...mods });
  it.each<[string, KeyInput, boolean, boolean, unknown]>([
    ['Ctrl+F while typing', k('f', { ctrlKey: true }), true, false, { kind: 'focusSearch' }],
    ['Ctrl+A', k('a', { ctrlKey: true }), false, false, { kind: 'selectAll' }],
    ['Ctrl+A while typing', k('a', { ctrlKey: true }), true, false, null],
    ['Escape', k('Escape'), false, false, { kind: 'clearSelection' }],
    ['3', k('3'), false, false, { kind: 'rate', rating: 3 }],
    ['0', k('0'), false, false, { kind: 'rate', rating: null }],
    ['6', k('6'), false, false, null],
    ['F (upper case with Shift)', k('F', { shiftKey: true }), false, false, { kind: 'favorite' }],
    ['B', k('b'), false, false, { kind: 'quick' }],
    ['E', k('e'), false, false, { kind: 'edit' }],
    ['Delete', k('Delete'), false, false, { kind: 'trash' }],
    ['Alt+1', k('1', { altKey: true }), false, false, null],
    ['Meta+Delete', k('Delete', { metaKey: true }), false, false, null],
    ['5 while typing', k('5'), true, false, null],
    ['Ctrl+F under a dialog', k('f', { ctrlKey: true }), false, true, null],
  ])('%s', (_n, e, typing, blocked, out) => {
    expect(keyAction(e, typing, blocked)).toEqual(out);
  });

  it('counts text fields, areas, drop-downs and editable elements as typing, not check boxes', () => {
    const el = (html: string) => {
      const d = document.createElement('div');
      d.innerHTML = html;
      return d.firstElementChild!;
    };
    expect(isTypingTarget(el('<input type="search">'))).toBe(true);
    expect(isTypingTarget(el('<textarea></textarea>'))).toBe(true);
    expect(isTypingTarget(el('<select></select>'))).toBe(true);
    expect(isTypingTarget(el('<div contenteditable="true"></div>'))).toBe(true);
    expect(isTypingTarget(el('<input type="checkbox">'))).toBe(false);
    expect(isTypingTarget(el('<button></button>'))).toBe(false);
    expect(isTypingTarget(null)).toBe(false);
  });
});

describe('favourites and quick collection over targets', () => {
  const m = (id: number, favorite: boolean) => ({ id, favorite }) as LocalMap;
  it('F makes all favourites, and takes all out when all are', () => {
    expect(favoriteChange([m(1, true), m(2, false)])).toEqual({ on: true, maps: [m(2, false)] });
    expect(favoriteChange([m(1, true), m(2, true)])).toEqual({ on: false, maps: [m(1, true), m(2, true)] });
  });
  it('B puts the missing ones in, and takes all out when all are in', () => {
    expect(quickChange([m(1, false), m(2, false)], new Set([1]))).toEqual({ on: true, ids: [2] });
    expect(quickChange([m(1, false), m(2, false)], new Set([1, 2]))).toEqual({ on: false, ids: [1, 2] });
  });
});

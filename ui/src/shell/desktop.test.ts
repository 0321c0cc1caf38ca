import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import {
  installContextMenuGuard,
  installHeaderDrag,
  installHelpKeys,
  installSidewaysWheel,
} from './desktop';

let removers: (() => void)[] = [];
afterEach(() => {
  removers.forEach((r) => r());
  removers = [];
  document.body.innerHTML = '';
});

function box(el: HTMLElement, size: { sw?: number; cw?: number; sh?: number; ch?: number }) {
  Object.defineProperty(el, 'scrollWidth', { configurable: true, value: size.sw ?? 0 });
  Object.defineProperty(el, 'clientWidth', { configurable: true, value: size.cw ?? 0 });
  Object.defineProperty(el, 'scrollHeight', { configurable: true, value: size.sh ?? 0 });
  Object.defineProperty(el, 'clientHeight', { configurable: true, value: size.ch ?? 0 });
}

describe('header drag', () => {
  let start: Mock<() => Promise<void>>;
  let clicked: Mock<() => void>;
  let button: HTMLButtonElement;
  let control: HTMLButtonElement;

  beforeEach(() => {
    document.body.innerHTML = `
      <header class="app-header"><span class="plain">Vantrel</span><button id="gear">⚙</button>
        <div class="window-controls"><button id="close">x</button></div></header>
      <main><button id="outside">o</button></main>`;
    start = vi.fn(async () => {});
    clicked = vi.fn<() => void>();
    button = document.getElementById('gear') as HTMLButtonElement;
    control = document.getElementById('close') as HTMLButtonElement;
    document.querySelectorAll('button').forEach((b) => b.addEventListener('click', clicked));
    removers.push(installHeaderDrag(document, start));
  });

  function pressMoveRelease(el: Element, dx: number, dy: number, detail = 1) {
    el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail, clientX: 100, clientY: 20 }));
    el.dispatchEvent(
      new MouseEvent('mousemove', { bubbles: true, buttons: 1, clientX: 100 + dx, clientY: 20 + dy }),
    );
    el.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));
    el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, detail }));
  }

  it.each([
    ['no move', 0, 0, false],
    ['4 px', 4, 0, false],
    ['3-4-5 triangle below 5', 3, 3.9, false],
    ['5 px', 5, 0, true],
    ['3 and 4 px, 5 straight-line', 3, 4, true],
  ])('%s on a header button: drag %s', (_name, dx, dy, drags) => {
    pressMoveRelease(button, dx, dy);
    expect(start).toHaveBeenCalledTimes(drags ? 1 : 0);
    expect(clicked).toHaveBeenCalledTimes(drags ? 0 : 1);
  });

  it('never drags from the second press of a double click, the window controls, or outside the header', () => {
    pressMoveRelease(button, 20, 0, 2);
    pressMoveRelease(control, 20, 0);
    pressMoveRelease(document.getElementById('outside')!, 20, 0);
    expect(start).not.toHaveBeenCalled();
    expect(clicked).toHaveBeenCalledTimes(3);
  });

  it('forgets the press once the button is no longer held', () => {
    button.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1, clientX: 0, clientY: 0 }));
    button.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, buttons: 0, clientX: 50, clientY: 0 }));
    button.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, buttons: 1, clientX: 60, clientY: 0 }));
    expect(start).not.toHaveBeenCalled();
  });

  it('writes a console error when the drag fails', async () => {
    start.mockRejectedValueOnce('nein');
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    pressMoveRelease(button, 10, 0);
    await vi.waitFor(() => expect(err).toHaveBeenCalledWith('Fenster verschieben fehlgeschlagen', 'nein'));
  });
});

describe('sideways wheel', () => {
  let list: HTMLElement;
  let row: HTMLElement;
  let cell: HTMLElement;

  beforeEach(() => {
    document.body.innerHTML = `<div id="list" style="overflow-y:auto"><div id="row" style="overflow-x:auto"><div id="cell">x</div></div></div>`;
    list = document.getElementById('list')!;
    row = document.getElementById('row')!;
    cell = document.getElementById('cell')!;
    box(list, { sh: 2000, ch: 500, sw: 800, cw: 800 });
    box(row, { sw: 2000, cw: 800, sh: 100, ch: 100 });
    removers.push(installSidewaysWheel(window));
  });

  const wheel = (target: Element, init: WheelEventInit) => {
    const e = new WheelEvent('wheel', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(e);
    return e;
  };

  it.each([
    ['line mode, 3 lines', { deltaY: 3, deltaMode: 1 }, 120],
    ['pixel mode', { deltaY: 57, deltaMode: 0 }, 57],
    ['page mode', { deltaY: 1, deltaMode: 2 }, 800],
    ['past the end, clamped', { deltaY: 5000, deltaMode: 0 }, 1200],
  ])('%s scrolls the row by the delta', (_n, init, want) => {
    const e = wheel(cell, init);
    expect(row.scrollLeft).toBe(want);
    expect(e.defaultPrevented).toBe(true);
  });

  it.each([
    ['Shift held', { deltaY: 3, deltaMode: 1, shiftKey: true }],
    ['Ctrl held', { deltaY: 3, deltaMode: 1, ctrlKey: true }],
    ['no vertical delta', { deltaX: 30, deltaY: 0 }],
    ['the device scrolls sideways already', { deltaX: 40, deltaY: 40 }],
  ])('%s: left alone', (_n, init) => {
    const e = wheel(cell, init);
    expect(row.scrollLeft).toBe(0);
    expect(e.defaultPrevented).toBe(false);
  });

  it('at the end of the row in that direction the page scrolls as usual', () => {
    row.scrollLeft = 1200;
    expect(wheel(cell, { deltaY: 3, deltaMode: 1 }).defaultPrevented).toBe(false);
    row.scrollLeft = 0;
    expect(wheel(cell, { deltaY: -3, deltaMode: 1 }).defaultPrevented).toBe(false);
  });

  it('a vertical scroller met first keeps the wheel', () => {
    const inner = document.createElement('div');
    inner.style.overflowY = 'scroll';
    box(inner, { sh: 300, ch: 100 });
    cell.appendChild(inner);
    expect(wheel(inner, { deltaY: 3, deltaMode: 1 }).defaultPrevented).toBe(false);
    expect(row.scrollLeft).toBe(0);
  });

  it('an SVG target finds no row', () => {
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    cell.appendChild(svg);
    expect(wheel(svg, { deltaY: 3, deltaMode: 1 }).defaultPrevented).toBe(false);
  });
});

describe('help keys', () => {
  let open: Mock<() => void>;
  beforeEach(() => {
    document.body.innerHTML = `<input id="search" type="search"><input id="box" type="checkbox"><textarea id="ta"></textarea><div id="ce" contenteditable="true"></div><button id="b">b</button>`;
    open = vi.fn<() => void>();
    removers.push(installHelpKeys(window, open));
  });

  const press = (key: string, init: KeyboardEventInit = {}) => {
    const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
    (document.activeElement ?? document.body).dispatchEvent(e);
    return e;
  };

  it.each([
    ['?', {}, true],
    ['?', { shiftKey: true }, true],
    ['F1', {}, true],
    ['?', { ctrlKey: true }, false],
    ['F1', { altKey: true }, false],
    ['F1', { metaKey: true }, false],
    ['h', {}, false],
  ])('%s %j opens: %s', (key, init, want) => {
    document.getElementById('b')!.focus();
    press(key, init);
    expect(open).toHaveBeenCalledTimes(want ? 1 : 0);
  });

  it.each(['search', 'ta', 'ce'])('typing in #%s: no overview, and F1 is still prevented', (id) => {
    document.getElementById(id)!.focus();
    expect(press('?').defaultPrevented).toBe(false);
    expect(press('F1').defaultPrevented).toBe(true);
    expect(open).not.toHaveBeenCalled();
  });

  it('a checkbox is no typing target', () => {
    document.getElementById('box')!.focus();
    press('?');
    expect(open).toHaveBeenCalledOnce();
  });

  it.each(['<div aria-modal="true"></div>', '<ul data-menu-open="true"></ul>'])('stays silent while %s is open', (html) => {
    document.body.insertAdjacentHTML('beforeend', html);
    press('?');
    press('F1');
    expect(open).not.toHaveBeenCalled();
  });

  it('ignores a key whose default was already prevented', () => {
    const e = new KeyboardEvent('keydown', { key: '?', bubbles: true, cancelable: true });
    e.preventDefault();
    document.body.dispatchEvent(e);
    expect(open).not.toHaveBeenCalled();
  });
});

describe('context-menu guard', () => {
  beforeEach(() => {
    document.body.innerHTML = `<p id="p">Ein Text</p><input id="i"><div contenteditable=""><span id="ce">x</span></div>`;
    removers.push(installContextMenuGuard(document));
  });
  const menu = (el: Element) => {
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    el.dispatchEvent(e);
    return e.defaultPrevented;
  };

  it('suppresses the menu on plain parts, not in fields', () => {
    expect(menu(document.getElementById('p')!)).toBe(true);
    expect(menu(document.getElementById('i')!)).toBe(false);
    expect(menu(document.getElementById('ce')!)).toBe(false);
  });

  it('leaves the menu for a real selection, not for a white-space one', () => {
    const p = document.getElementById('p')!;
    const range = document.createRange();
    range.selectNodeContents(p);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    expect(menu(p)).toBe(false);
    p.textContent = '   ';
    range.selectNodeContents(p);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    expect(menu(p)).toBe(true);
    document.getSelection()!.removeAllRanges();
  });
});

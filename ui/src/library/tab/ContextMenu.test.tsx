import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu, type MenuEntry } from './ContextMenu';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const entries = (pick: (what: string) => void): MenuEntry[] => [
  { kind: 'item', label: 'View', onSelect: () => pick('view') },
  { kind: 'item', label: 'Edit', onSelect: () => pick('edit'), disabled: true },
  {
    kind: 'sub',
    label: 'Add to playlist',
    entries: [
      { kind: 'item', label: 'Evening', onSelect: () => pick('evening') },
      { kind: 'item', label: 'Weekend', onSelect: () => pick('weekend') },
    ],
  },
  { kind: 'sep' },
  { kind: 'item', label: 'Show in file manager', onSelect: () => pick('reveal') },
];

/** A card-like opener that opens the menu with its context-menu key and keeps the focus. */
function Opened({ pick }: { pick: (what: string) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onKeyDown={(e) => e.key === 'ContextMenu' && setOpen(true)}>
        card
      </button>
      {open && <ContextMenu x={10} y={10} title="Arena" entries={entries(pick)} onClose={() => setOpen(false)} />}
    </>
  );
}

const focused = () => document.activeElement?.textContent ?? '';
const key = (k: string) => fireEvent.keyDown(document.activeElement!, { key: k });

describe('the context menu', () => {
  it('is entered with ArrowDown from the opener, walked by the arrows, and gives the focus back on Escape', () => {
    const pick = vi.fn();
    render(<Opened pick={pick} />);
    const card = screen.getByRole('button', { name: 'card' });
    card.focus();
    key('ContextMenu');
    expect(document.activeElement).toBe(card);
    key('ArrowDown');
    expect(focused()).toContain('View');
    key('ArrowDown'); // the disabled entry is passed over
    expect(focused()).toContain('Add to playlist');
    key('ArrowRight');
    expect(focused()).toContain('Evening');
    key('ArrowDown');
    expect(focused()).toContain('Weekend');
    key('ArrowLeft');
    expect(focused()).toContain('Add to playlist');
    key('ArrowUp');
    key('ArrowUp'); // wraps to the last entry
    expect(focused()).toContain('Show in file manager');
    key('Escape');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(card);

    key('ContextMenu');
    key('ArrowDown');
    key('ArrowDown');
    key('ArrowRight');
    fireEvent.click(document.activeElement!);
    expect(pick).toHaveBeenCalledWith('evening');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(card);
  });

  it('opens a submenu to the left and higher up where it would leave the window', () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      // The menu stands at the right edge of an 800 × 600 window, its submenu entry low down.
      if (this.classList.contains('ctx-flyout')) return { top: 0, left: 0, right: 220, bottom: 300, width: 220, height: 300 } as DOMRect;
      if (this.classList.contains('ctx-sub')) return { top: 500, left: 600, right: 790, bottom: 530, width: 190, height: 30 } as DOMRect;
      return { top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0 } as DOMRect;
    });
    vi.stubGlobal('innerWidth', 800);
    vi.stubGlobal('innerHeight', 600);
    render(<ContextMenu x={600} y={300} title="Arena" entries={entries(() => {})} onClose={() => {}} />);
    fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /Add to playlist/ }).parentElement!);
    const flyout = document.querySelector<HTMLElement>('.ctx-flyout')!;
    expect(flyout.classList.contains('to-left')).toBe(true);
    expect(flyout.style.marginTop).toBe('-204px');
    vi.unstubAllGlobals();
  });
});

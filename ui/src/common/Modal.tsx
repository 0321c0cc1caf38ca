// A modal sheet over a backdrop, the one every dialog uses. It takes the
// focus to its first field (else its main button, else its first control),
// keeps Tab and Shift+Tab inside itself, and gives the focus back to what
// opened it when it closes. Escape closes the topmost sheet only, so a
// dialog opened over another closes alone; a backdrop click closes only when
// both the press and the release happened on the backdrop itself, and not at
// all for a sheet that must be left by its own buttons.
import { useEffect, useRef, useState, type ReactNode } from 'react';

export interface ModalProps {
  label: string;
  onClose: () => void;
  className?: string;
  /** Whether a click on the backdrop closes the sheet (default true). */
  backdropCloses?: boolean;
  /** A class of the backdrop's own, for a layer above other sheets. */
  backdropClassName?: string;
  children: ReactNode;
}

interface OpenSheet {
  sheet: () => HTMLElement | null;
  /** Where the focus goes back to: the opener, then the openers of the sheet it lay in (which may close first). */
  openers: HTMLElement[];
}

// The open sheets in the order they opened; the last one owns Escape and Tab.
const openSheets: OpenSheet[] = [];

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';
const FIELD = 'input:not([disabled]):not([type="hidden"]):not([readonly]), select:not([disabled]), textarea:not([disabled]):not([readonly])';

/** Whether Tab can reach `el`: a tab stop, not hidden, and drawn (where the page is laid out at all). */
function usable(el: HTMLElement, laidOut: boolean): boolean {
  return el.tabIndex >= 0 && !el.closest('[hidden], [inert]') && (!laidOut || el.getClientRects().length > 0);
}

function within(sheet: HTMLElement, selector: string): HTMLElement[] {
  const laidOut = sheet.getClientRects().length > 0;
  return [...sheet.querySelectorAll<HTMLElement>(selector)].filter((el) => usable(el, laidOut));
}

/** The controls of a sheet that Tab reaches, in document order. */
export function tabStops(sheet: HTMLElement): HTMLElement[] {
  return within(sheet, FOCUSABLE);
}

/** Where the focus goes when a sheet opens: its first field, else its main button, else its first control. */
export function firstFocus(sheet: HTMLElement): HTMLElement | null {
  return within(sheet, FIELD)[0] ?? within(sheet, '.btn-primary:not(:disabled)')[0] ?? tabStops(sheet)[0] ?? null;
}

export function Modal({ label, onClose, className, backdropCloses = true, backdropClassName, children }: ModalProps) {
  const pressedOnBackdrop = useRef(false);
  const sheetRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  // Read while rendering: by the time effects run, a field's autoFocus has moved the focus already.
  const [openers] = useState<HTMLElement[]>(() => {
    const active = document.activeElement;
    if (!(active instanceof HTMLElement) || active === document.body) return [];
    const holder = openSheets.find((s) => s.sheet()?.contains(active));
    return [active, ...(holder?.openers ?? [])];
  });

  useEffect(() => {
    const me: OpenSheet = { sheet: () => sheetRef.current, openers };
    openSheets.push(me);
    const sheet = sheetRef.current;
    if (sheet && !sheet.contains(document.activeElement)) (firstFocus(sheet) ?? sheet).focus();

    const onKey = (e: KeyboardEvent) => {
      if (openSheets[openSheets.length - 1] !== me) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        closeRef.current();
      } else if (e.key === 'Tab' && sheetRef.current) {
        const stops = tabStops(sheetRef.current);
        if (stops.length === 0) return;
        const at = stops.indexOf(document.activeElement as HTMLElement);
        const wrap = e.shiftKey ? at <= 0 : at === -1 || at === stops.length - 1;
        if (!wrap) return;
        e.preventDefault();
        stops[e.shiftKey ? stops.length - 1 : 0].focus();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      openSheets.splice(openSheets.indexOf(me), 1);
      // Only a focus that went down with the sheet goes back; one that moved on (into another dialog) stays.
      const active = document.activeElement;
      if (active && active !== document.body && active.isConnected) return;
      openers.find((el) => el.isConnected)?.focus({ preventScroll: true });
    };
  }, [openers]);

  return (
    <div
      className={`modal-backdrop${backdropClassName ? ` ${backdropClassName}` : ''}`}
      onMouseDown={(e) => {
        pressedOnBackdrop.current = e.target === e.currentTarget;
      }}
      onMouseUp={(e) => {
        const both = pressedOnBackdrop.current && e.target === e.currentTarget;
        pressedOnBackdrop.current = false;
        if (both && backdropCloses) onClose();
      }}
    >
      <div
        ref={sheetRef}
        className={`modal-sheet${className ? ` ${className}` : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );
}

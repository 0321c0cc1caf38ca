// A modal sheet over a backdrop. Escape closes the topmost sheet only, so a
// dialog opened over another closes alone; a backdrop click closes only when
// both the press and the release happened on the backdrop itself, and not at
// all for a sheet that must be left by its own buttons.
import { useEffect, useRef, type ReactNode } from 'react';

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

// The open sheets in the order they opened; the last one owns Escape.
const openSheets: object[] = [];

export function Modal({ label, onClose, className, backdropCloses = true, backdropClassName, children }: ModalProps) {
  const pressedOnBackdrop = useRef(false);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const me = {};
    openSheets.push(me);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || openSheets[openSheets.length - 1] !== me) return;
      e.preventDefault();
      closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      openSheets.splice(openSheets.indexOf(me), 1);
    };
  }, []);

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
      <div className={`modal-sheet${className ? ` ${className}` : ''}`} role="dialog" aria-modal="true" aria-label={label}>
        {children}
      </div>
    </div>
  );
}

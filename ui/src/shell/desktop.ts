// Document-wide behaviours that make the page feel like a desktop window.
// Each install function returns the function that removes it again.

export const TEXT_ENTRY_SELECTOR = 'input, textarea, select, [contenteditable=""], [contenteditable="true"]';
export const WHEEL_LINE_PX = 40;
export const DRAG_THRESHOLD_PX = 5;
export const INTERACTIVE_SELECTOR = "button, a, [role='button'], [role='tab'], [tabindex]:not([tabindex='-1'])";
/** Menus of the interface mark themselves open with this attribute, so the help keys stay silent. */
export const OPEN_MENU_SELECTOR = '[data-menu-open="true"]';

/** The browser's own menu only where text can be typed or a real selection can be copied. */
export function installContextMenuGuard(doc: Document): () => void {
  const onMenu = (e: Event) => {
    const target = e.target;
    if (target instanceof Element && target.closest(TEXT_ENTRY_SELECTOR)) return;
    const sel = doc.getSelection?.();
    if (sel && !sel.isCollapsed && sel.toString().trim() !== '') return;
    e.preventDefault();
  };
  doc.addEventListener('contextmenu', onMenu);
  return () => doc.removeEventListener('contextmenu', onMenu);
}

function scrollsVertically(el: HTMLElement, view: Window): boolean {
  const oy = view.getComputedStyle(el).overflowY;
  return (oy === 'auto' || oy === 'scroll') && el.scrollHeight > el.clientHeight;
}

function scrollsSideways(el: HTMLElement, view: Window): boolean {
  const ox = view.getComputedStyle(el).overflowX;
  return (ox === 'auto' || ox === 'scroll') && el.scrollWidth > el.clientWidth;
}

/** The row that should take a vertical wheel sideways, or null when a vertical scroller comes first. */
export function findSidewaysRow(target: EventTarget | null, view: Window): HTMLElement | null {
  const HTMLElementOf = (view as unknown as { HTMLElement: typeof HTMLElement }).HTMLElement;
  let el: unknown = target;
  while (el instanceof HTMLElementOf) {
    if (scrollsVertically(el, view)) return null;
    if (scrollsSideways(el, view)) return el;
    el = el.parentElement;
  }
  return null;
}

/** Vertical wheel over a row that only scrolls sideways scrolls the row. */
export function installSidewaysWheel(view: Window): () => void {
  const onWheel = (e: WheelEvent) => {
    if (e.shiftKey || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.deltaY === 0 || Math.abs(e.deltaX) >= Math.abs(e.deltaY)) return;
    const row = findSidewaysRow(e.target, view);
    if (!row) return;
    let delta = e.deltaY;
    if (e.deltaMode === 1) delta *= WHEEL_LINE_PX;
    else if (e.deltaMode === 2) delta *= row.clientWidth;
    const max = row.scrollWidth - row.clientWidth;
    if ((delta > 0 && row.scrollLeft >= max) || (delta < 0 && row.scrollLeft <= 0)) return;
    row.scrollLeft = Math.min(max, Math.max(0, row.scrollLeft + delta));
    e.preventDefault();
  };
  view.addEventListener('wheel', onWheel, { passive: false });
  return () => view.removeEventListener('wheel', onWheel);
}

/** F11 toggles full screen through the window shell. */
export function installFullScreenKey(
  view: Window,
  shell: { isFullscreen: () => Promise<boolean>; setFullscreen: (on: boolean) => Promise<void> },
): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'F11') return;
    e.preventDefault();
    void (async () => {
      try {
        await shell.setFullscreen(!(await shell.isFullscreen()));
      } catch (err) {
        console.error('Vollbild umschalten fehlgeschlagen', err);
      }
    })();
  };
  view.addEventListener('keydown', onKey);
  return () => view.removeEventListener('keydown', onKey);
}

/**
 * A press on a button or tab of the header drags the window once the pointer
 * has moved `threshold` px; the click that ends such a press is swallowed.
 */
export function installHeaderDrag(
  doc: Document,
  startDragging: () => Promise<void>,
  threshold: number = DRAG_THRESHOLD_PX,
): () => void {
  let press: { x: number; y: number } | null = null;
  let dragged = false;

  const onDown = (e: MouseEvent) => {
    dragged = false;
    press = null;
    if (e.button !== 0 || e.detail > 1) return;
    const target = e.target instanceof Element ? e.target : null;
    const interactive = target?.closest(INTERACTIVE_SELECTOR);
    if (!interactive) return;
    if (!interactive.closest('.app-header') || interactive.closest('.window-controls')) return;
    press = { x: e.clientX, y: e.clientY };
  };
  const onMove = (e: MouseEvent) => {
    if (!press) return;
    if ((e.buttons & 1) === 0) {
      press = null;
      return;
    }
    if (Math.hypot(e.clientX - press.x, e.clientY - press.y) < threshold) return;
    press = null;
    dragged = true;
    startDragging().catch((err) => console.error('Fenster verschieben fehlgeschlagen', err));
  };
  const onClick = (e: MouseEvent) => {
    if (!dragged) return;
    dragged = false;
    e.preventDefault();
    e.stopPropagation();
  };
  doc.addEventListener('mousedown', onDown, true);
  doc.addEventListener('mousemove', onMove, true);
  doc.addEventListener('click', onClick, true);
  return () => {
    doc.removeEventListener('mousedown', onDown, true);
    doc.removeEventListener('mousemove', onMove, true);
    doc.removeEventListener('click', onClick, true);
  };
}

const TYPING_INPUT_TYPES = new Set(['text', 'search', 'url', 'email', 'number', 'password', 'tel']);

export function isTypingTarget(el: Element | null): boolean {
  if (!el) return false;
  if (el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
  if (el.tagName === 'INPUT') {
    const type = (el.getAttribute('type') ?? 'text').toLowerCase();
    return TYPING_INPUT_TYPES.has(type);
  }
  if ((el as HTMLElement).isContentEditable) return true;
  return el.getAttribute('contenteditable') === 'true';
}

export function overlayOpen(doc: Document): boolean {
  return doc.querySelector(`[aria-modal="true"], ${OPEN_MENU_SELECTOR}`) !== null;
}

/** ? and F1 open the shortcuts overview, unless the user types or an overlay is open. */
export function installHelpKeys(view: Window, openOverview: () => void): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key !== '?' && e.key !== 'F1') return;
    if (e.key === 'F1') e.preventDefault();
    const doc = view.document;
    if (isTypingTarget(doc.activeElement)) return;
    if (overlayOpen(doc)) return;
    openOverview();
  };
  view.addEventListener('keydown', onKey);
  return () => view.removeEventListener('keydown', onKey);
}

// Which key of the library tab does what, and when a key is not ours.
export type KeyAction =
  | { kind: 'focusSearch' }
  | { kind: 'selectAll' }
  | { kind: 'clearSelection' }
  | { kind: 'rate'; rating: number | null }
  | { kind: 'favorite' }
  | { kind: 'quick' }
  | { kind: 'edit' }
  | { kind: 'trash' };

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  shiftKey?: boolean;
}

/** Whether the focus is in a place where typed keys belong to the element. */
export function isTypingTarget(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag === 'INPUT') {
    const type = (el as HTMLInputElement).type;
    return !['checkbox', 'radio', 'button', 'submit', 'range', 'reset'].includes(type);
  }
  return (el as HTMLElement).isContentEditable === true || el.closest('[contenteditable="true"]') !== null;
}

/** `blocked`: a modal dialog or a menu is open. */
export function keyAction(e: KeyInput, typing: boolean, blocked: boolean): KeyAction | null {
  if (blocked) return null;
  const ctrl = e.ctrlKey || e.metaKey;
  const k = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (ctrl && !e.altKey && k === 'f') return { kind: 'focusSearch' };
  if (typing) return null;
  if (ctrl && !e.altKey && k === 'a') return { kind: 'selectAll' };
  if (k === 'Escape') return { kind: 'clearSelection' };
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  if (/^[1-5]$/.test(k)) return { kind: 'rate', rating: Number(k) };
  if (k === '0') return { kind: 'rate', rating: null };
  if (k === 'f') return { kind: 'favorite' };
  if (k === 'b') return { kind: 'quick' };
  if (k === 'e') return { kind: 'edit' };
  if (k === 'Delete') return { kind: 'trash' };
  return null;
}

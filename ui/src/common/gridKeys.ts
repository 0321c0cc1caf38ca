// Moving between the cards of a grid by keyboard: the arrow keys go by row
// and column, Home and End to the first and the last card. A card is one Tab
// stop; its own small buttons are reached through its menu.

/** The index the key moves to from `index` in a grid of `count` cards and `columns` columns; null when the key is not a move or leads nowhere. */
export function gridStep(key: string, index: number, columns: number, count: number): number | null {
  if (count === 0) return null;
  const cols = Math.max(1, columns);
  let next: number;
  switch (key) {
    case 'ArrowLeft':
      next = index - 1;
      break;
    case 'ArrowRight':
      next = index + 1;
      break;
    case 'ArrowUp':
      next = index - cols;
      break;
    case 'ArrowDown':
      // From a full row onto a shorter last one: its last card.
      next = Math.floor(index / cols) < Math.floor((count - 1) / cols) ? Math.min(count - 1, index + cols) : -1;
      break;
    case 'Home':
      next = 0;
      break;
    case 'End':
      next = count - 1;
      break;
    default:
      return null;
  }
  return next >= 0 && next < count && next !== index ? next : null;
}

/** Whether a key event is a plain one that may move between cards. */
export function isPlainKey(e: { altKey: boolean; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }): boolean {
  return !e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey;
}

// The images manager's rules, kept apart from the component: which dropped
// files are images, what a paste offers, how several adds are reported, and
// when a click on remove removes.
import type { Screenshot } from '../api/commands';
import { errorText } from '../common/errorText';

export const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'webp'] as const;

/** The last part of a path, after its last slash or backslash. */
export const fileNameOf = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

/** The dropped paths whose extension (after the last dot, any case) is an image's. */
export function imagePaths(paths: readonly string[]): string[] {
  return paths.filter((p) => {
    const name = fileNameOf(p);
    const dot = name.lastIndexOf('.');
    return dot >= 0 && (IMAGE_EXTENSIONS as readonly string[]).includes(name.slice(dot + 1).toLowerCase());
  });
}

/** Where a paste goes that a text field would take itself. */
function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

/**
 * The image files a paste offers, or null when the paste is none of the
 * strip's business: plain text pasted into a field stays the field's.
 */
export function pastedImages(target: EventTarget | null, data: DataTransfer | null): File[] | null {
  if (!data) return null;
  if (isTextTarget(target) && Array.from(data.types).includes('text/plain')) return null;
  const files: File[] = [];
  for (const item of Array.from(data.items)) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}

/**
 * Adds the items one after another, in order. When any failed, rejects with
 * the partial text: how many of how many, then each failed item's name and
 * error joined by "; ".
 */
export async function addInTurn<T>(
  items: readonly T[],
  add: (item: T) => Promise<unknown>,
  nameOf: (item: T) => string,
  t: (key: string, values: Record<string, unknown>) => string,
): Promise<void> {
  const failed: string[] = [];
  for (const item of items) {
    try {
      await add(item);
    } catch (e) {
      failed.push(`${nameOf(item)}: ${errorText(e)}`);
    }
  }
  if (failed.length > 0) {
    throw new Error(t('images.partly', { count: items.length - failed.length, total: items.length, list: failed.join('; ') }));
  }
}

export type RemoveStep = 'ignore' | 'mark' | 'remove';

/** A click on a picture's remove button: the first marks, a click on the marked one removes, a double click's later clicks do nothing. */
export function removeStep(clickCount: number, marked: number | null, id: number): RemoveStep {
  if (clickCount > 1) return 'ignore';
  return marked === id ? 'remove' : 'mark';
}

/** The strip's order: by picture id, whatever the stored order. */
export const byId = (list: readonly Screenshot[]) => [...list].sort((a, b) => a.id - b.id);

/** The title picture's path, or null when the map has none. */
export const primaryPath = (list: readonly Screenshot[]) => list.find((s) => s.isPrimary)?.path ?? null;

// The file names the edited name rows would get. Asked 250 ms after the last
// change, and only while some row differs from the analysis; an answer that a
// newer change overtook is dropped, a failed one leaves what is shown.
import { useEffect, useRef, useState } from 'react';
import { previewCleanupNames, type CleanupNameRow } from '../api/commands';
import { anyNameEdited, initialNameEdit, nameChoice, type NameEdit } from './wizardLogic';

export const PREVIEW_WAIT = 250;

export function useNamePreview(rows: CleanupNameRow[], edits: ReadonlyMap<number, NameEdit>): Record<string, string> {
  const [previews, setPreviews] = useState<Record<string, string>>({});
  const asked = useRef(0);
  // Every row goes into the preview, ticked or not: its name can decide another's.
  const choices = anyNameEdited(rows, edits)
    ? rows.map((r) => nameChoice(r, edits.get(r.mapId) ?? initialNameEdit(r)))
    : null;
  const key = choices ? JSON.stringify(choices) : '';

  useEffect(() => {
    const n = ++asked.current;
    if (!choices) {
      setPreviews({});
      return;
    }
    const timer = setTimeout(() => {
      previewCleanupNames(choices).then(
        (answer) => n === asked.current && setPreviews(answer),
        () => undefined,
      );
    }, PREVIEW_WAIT);
    return () => clearTimeout(timer);
    // The key stands for the choices.
  }, [key]);

  return previews;
}

// One action at a time per dialog: while it runs the dialog is busy (its
// controls disabled, no closing), a second start is ignored, and a failure
// lands in the dialog's error text. The ref answers at once, before React
// has drawn the busy state, so a quick second click cannot slip through.
import { useCallback, useRef, useState } from 'react';
import { errorText } from '../../common/errorText';

export function useBusyAction(setError: (text: string) => void) {
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const run = useCallback(
    async (action: () => Promise<unknown>, always?: () => void) => {
      if (busyRef.current) return;
      busyRef.current = true;
      setBusy(true);
      setError('');
      try {
        await action();
      } catch (e) {
        setError(errorText(e));
      } finally {
        busyRef.current = false;
        setBusy(false);
        always?.();
      }
    },
    [setError],
  );
  return { busy, busyRef, run };
}

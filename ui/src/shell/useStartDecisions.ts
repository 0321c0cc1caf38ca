// What the frame asks the core at start: a start-up problem (the catalog
// cannot be used), whether the first setup is done, the program's version,
// and whether this version's release notes are still unseen.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getSetupDone, getStartupProblem, getWhatsNewSeen, setWhatsNewSeen, type StartupProblem } from '../api/commands';
import { appVersion } from '../api/shell';
import { hasProblem } from './frameLogic';
import { releaseNotesEntry, shouldShowWhatsNew, type ReleaseNotesEntry } from '../about/releaseNotes';

export interface StartDecisions {
  problem: StartupProblem | null;
  /** The start check found a catalog (or could not ask): the screens may load their lists. */
  startChecked: boolean;
  version: string | null;
  /** This version's release notes in the current language, if there are any. */
  whatsNew: ReleaseNotesEntry | null;
  markWhatsNewSeen: () => void;
}

export interface StartEvents {
  /** The first setup is not done: the setup wizard is due. */
  onFirstRun: () => void;
  /** This version's notes are unseen: at start and at every language change. */
  onWhatsNewDue: () => void;
}

export function useStartDecisions(events: StartEvents): StartDecisions {
  const { i18n } = useTranslation();
  const lang = i18n.language;
  const on = useRef(events);
  on.current = events;
  const [problem, setProblem] = useState<StartupProblem | null>(null);
  const [setupDone, setSetupDone] = useState<boolean | null>(null);
  const [startChecked, setStartChecked] = useState(false);
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    void (async () => {
      try {
        const p = await getStartupProblem();
        if (!alive) return;
        if (hasProblem(p)) {
          setProblem(p);
          return;
        }
        setStartChecked(true);
        const done = await getSetupDone();
        if (!alive) return;
        setSetupDone(done);
        if (done === false) on.current.onFirstRun();
      } catch (e) {
        console.warn('Startstatus:', e);
        if (alive) setStartChecked(true);
      }
    })();
    return () => {
      alive = false;
    };
  }, []);

  useEffect(() => {
    appVersion().then(
      (v) => setVersion(v),
      () => setVersion(null),
    );
  }, []);

  // A first start marks this version seen without showing anything.
  useEffect(() => {
    if (setupDone === null || !version) return;
    let alive = true;
    if (!setupDone) {
      setWhatsNewSeen(version).catch((e) => console.warn('Was ist neu:', e));
      return;
    }
    getWhatsNewSeen().then(
      (seen) => {
        if (alive && shouldShowWhatsNew(setupDone, version, seen, releaseNotesEntry(lang, version) !== null))
          on.current.onWhatsNewDue();
      },
      (e) => console.warn('Was ist neu:', e),
    );
    return () => {
      alive = false;
    };
  }, [setupDone, version, lang]);

  const markWhatsNewSeen = () => {
    if (version) setWhatsNewSeen(version).catch((e) => console.warn('Was ist neu:', e));
  };
  return { problem, startChecked, version, whatsNew: version ? releaseNotesEntry(lang, version) : null, markWhatsNewSeen };
}

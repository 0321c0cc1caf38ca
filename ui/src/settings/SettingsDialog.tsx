// The settings sheet behind the header's gear: each section applies its
// change at once, so closing saves nothing. While a naming switch or the undo
// of the last tidy-up runs the sheet cannot be closed and its links do
// nothing, since the library is being changed or re-read; the same holds
// while the backup section works and after it prepared a restore, which only
// the restart completes.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getCleanupUndoCount, undoCleanup, type UndoResult } from '../api/commands';
import {
  getNamingOptions,
  getTrashAutoPurge,
  setNamingOptions,
  setTrashAutoPurge,
  type NamingOptions,
} from '../api/dialogCommands';
import { UndoReport } from '../cleanup/UndoReport';
import { ErrorNotice } from '../common/ErrorNotice';
import { Modal } from '../common/Modal';
import { errorText } from '../common/errorText';
import { useLibraryStore } from '../library/store/useLibrary';
import { loadCardTitle, saveCardTitle, type CardTitle } from '../library/tab/viewSettings';
import { languageChoice, setLanguageChoice, type LanguageChoice } from '../shell/language';
import type { SettingsDialogProps } from '../shell/slots';
import { BackupSection } from './BackupSection';
import { SettingsLink, SettingsLinkRow } from './SettingsLinks';
import { exampleName, mapsToBeNamed, NAMING_SWITCHES, type NamingSwitch } from './settingsLogic';
import { UndoConfirm } from './UndoConfirm';
import './settings.css';

const LANGUAGES: LanguageChoice[] = ['auto', 'de', 'en'];
const CARD_TITLES: CardTitle[] = ['below', 'overlay'];

export function SettingsDialog({ onClose, onChanged, onSetup, onCleanup, onAbout }: SettingsDialogProps) {
  const { t } = useTranslation();
  const [language, setLanguage] = useState<LanguageChoice>(languageChoice);
  const [cardTitle, setCardTitle] = useState<CardTitle>(loadCardTitle);
  const [naming, setNaming] = useState<NamingOptions | null>(null);
  const [purge, setPurge] = useState<boolean | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [undoCount, setUndoCount] = useState(0);
  const [confirmUndo, setConfirmUndo] = useState(false);
  const [undoNote, setUndoNote] = useState<UndoResult | null>(null);
  const busyRef = useRef(false);
  const [backupBusy, setBackupBusyState] = useState(false);
  const backupBusyRef = useRef(false);
  const setBackupBusy = useCallback((b: boolean) => {
    backupBusyRef.current = b;
    setBackupBusyState(b);
  }, []);
  const locked = busy || backupBusy;
  const mounted = useRef(true);
  const undoLink = useRef<HTMLButtonElement>(null);
  const undoNoteRef = useRef<HTMLDivElement>(null);
  const focusAfterUndo = useRef<'link' | 'note' | null>(null);

  // A count that cannot be read hides the link, without a message.
  const readUndoCount = useCallback(() => {
    getCleanupUndoCount().then(
      (n) => mounted.current && setUndoCount(n),
      () => mounted.current && setUndoCount(0),
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    readUndoCount();
    return () => {
      mounted.current = false;
    };
  }, [readUndoCount]);

  // The confirmation replaced the link: the focus goes back where it belongs.
  useLayoutEffect(() => {
    if (confirmUndo || !focusAfterUndo.current) return;
    (focusAfterUndo.current === 'link' ? undoLink.current : undoNoteRef.current)?.focus();
    focusAfterUndo.current = null;
  }, [confirmUndo, undoNote]);
  const library = useLibraryStore();

  useEffect(() => {
    let live = true;
    getNamingOptions().then(
      (o) => live && setNaming(o),
      (e) => live && setError(errorText(e)),
    );
    getTrashAutoPurge().then(
      (on) => live && setPurge(on),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const close = () => {
    if (!busyRef.current && !backupBusyRef.current) onClose();
  };

  const flip = async (key: NamingSwitch) => {
    if (!naming || busyRef.current) return;
    const next = { ...naming, [key]: !naming[key] };
    busyRef.current = true;
    setBusy(true);
    setError('');
    setNotice('');
    try {
      await setNamingOptions(next);
      setNaming(next);
      // The frame lists the library again after a change; the count reads that listing.
      onChanged();
      await library.settled();
      const listed = library.getSnapshot();
      if (listed.error !== '') throw new Error(listed.error);
      const count = mapsToBeNamed(listed.maps ?? []);
      setNotice(count === 0 ? t('settings.naming.allNamed') : t('settings.naming.toBeNamed', { count }));
    } catch (e) {
      setError(errorText(e));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const openUndo = () => {
    setUndoNote(null);
    setConfirmUndo(true);
  };

  const cancelUndo = () => {
    focusAfterUndo.current = 'link';
    setConfirmUndo(false);
  };

  const runUndo = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError('');
    try {
      const result = await undoCleanup();
      focusAfterUndo.current = 'note';
      setConfirmUndo(false);
      setUndoNote(result);
      onChanged();
      readUndoCount();
    } catch (e) {
      setError(errorText(e));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const flipPurge = async () => {
    if (purge === null) return;
    setError('');
    try {
      await setTrashAutoPurge(!purge);
      setPurge(!purge);
    } catch (e) {
      setError(errorText(e));
    }
  };

  return (
    <Modal label={t('settings.title')} onClose={close} className="settings-sheet">
      <header className="settings-head">
        <h2>{t('settings.title')}</h2>
        <button type="button" className="btn btn-small" onClick={close} disabled={locked}>
          {t('common.close')}
        </button>
      </header>
      <div className="settings-body">
        <section className="settings-section">
          <label className="settings-label" htmlFor="settings-language">
            {t('settings.language.label')}
          </label>
          <select
            id="settings-language"
            value={language}
            onChange={(e) => {
              const c = e.target.value as LanguageChoice;
              setLanguage(c);
              void setLanguageChoice(c);
            }}
          >
            {LANGUAGES.map((l) => (
              <option key={l} value={l}>
                {t(`settings.language.${l}`)}
              </option>
            ))}
          </select>
        </section>

        <section className="settings-section" role="radiogroup" aria-labelledby="settings-cards">
          <h3 className="settings-label" id="settings-cards">
            {t('settings.cards.label')}
          </h3>
          <p className="settings-hint">{t('settings.cards.hint')}</p>
          {CARD_TITLES.map((c) => (
            <label key={c} className="settings-choice">
              <input
                type="radio"
                name="settings-card-title"
                checked={cardTitle === c}
                onChange={() => {
                  setCardTitle(c);
                  saveCardTitle(c);
                }}
              />
              {t(`settings.cards.${c}`)}
            </label>
          ))}
        </section>

        <section className="settings-section">
          <h3 className="settings-label">{t('settings.naming.label')}</h3>
          <p className="settings-hint">{t('settings.naming.hint')}</p>
          {error && <ErrorNotice message={error} />}
          {naming && (
            <>
              {NAMING_SWITCHES.map((k) => (
                <label key={k} className="settings-choice">
                  <input type="checkbox" checked={naming[k]} disabled={busy} onChange={() => void flip(k)} />
                  {t(`settings.naming.switch.${k}`)}
                </label>
              ))}
              <p className="settings-example">
                {t('settings.naming.example')} <code>{exampleName(naming)}</code>
              </p>
            </>
          )}
          {notice && (
            <p className="settings-notice" role="status">
              {notice}
            </p>
          )}
        </section>

        {purge !== null && (
          <section className="settings-section">
            <h3 className="settings-label">{t('settings.trash.label')}</h3>
            <label className="settings-choice">
              <input type="checkbox" checked={purge} disabled={busy} onChange={() => void flipPurge()} />
              {t('settings.trash.autoPurge')}
            </label>
            <p className="settings-hint">{t('settings.trash.autoPurgeHint')}</p>
          </section>
        )}

        <BackupSection onBusyChange={setBackupBusy} />

        {/* The links, in this order: tidy up (with the cleanup wizard), undo
            the last tidy-up, setup again, about (each with its dialog). */}
        <SettingsLinkRow disabled={locked}>
          {onCleanup && <SettingsLink label={t('settings.cleanup.open')} onClick={onCleanup} />}
          {undoCount > 0 && !confirmUndo && (
            <SettingsLink label={t('settings.cleanup.undo')} onClick={openUndo} buttonRef={undoLink} />
          )}
          {confirmUndo && (
            <UndoConfirm count={undoCount} busy={busy} onCancel={cancelUndo} onReset={() => void runUndo()} />
          )}
          {undoNote && (
            <div className="settings-undo-note" ref={undoNoteRef} tabIndex={-1}>
              <UndoReport result={undoNote} />
            </div>
          )}
          <SettingsLink label={t('settings.setupAgain')} onClick={onSetup} />
          <SettingsLink label={t('settings.about')} onClick={onAbout} />
        </SettingsLinkRow>
      </div>
    </Modal>
  );
}

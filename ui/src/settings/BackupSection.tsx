// The settings sheet's backup section: what a backup would hold, writing one
// to a file the user picks, and preparing the restore of one after a
// confirmation that shows what it holds. A prepared restore takes effect at
// the next start, so afterwards the section offers only the restart and
// keeps the sheet open (onBusyChange) until then.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  backupFileName,
  backupPreview,
  createBackup,
  inspectBackup,
  restoreBackup,
  type BackupInfo,
  type BackupPreview,
  type RestoreResult,
} from '../api/backupCommands';
import { restartApp } from '../api/commands';
import { openDialog, saveDialog, type DialogFilter } from '../api/shell';
import { ErrorNotice } from '../common/ErrorNotice';
import { errorText } from '../common/errorText';
import { collectUiState } from '../shell/uiState';
import { confirmContent, confirmTitle, previewText, savedNotice, sendsMaps } from './backupLogic';

type Busy = 'create' | 'restore' | null;

interface PendingRestore {
  path: string;
  info: BackupInfo;
}

export function BackupSection({ onBusyChange }: { onBusyChange: (busy: boolean) => void }) {
  const { t, i18n } = useTranslation();
  const [preview, setPreview] = useState<BackupPreview | null>(null);
  const [includeMaps, setIncludeMaps] = useState(true);
  const [busy, setBusyState] = useState<Busy>(null);
  const [notice, setNotice] = useState('');
  const [pending, setPending] = useState<PendingRestore | null>(null);
  // Set once a restore is prepared, never cleared: the section is done then.
  const [done, setDone] = useState<RestoreResult | null>(null);
  const [error, setError] = useState('');
  const busyRef = useRef<Busy>(null);
  const restoreButton = useRef<HTMLButtonElement>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const restartButton = useRef<HTMLButtonElement>(null);
  const focusRestoreButton = useRef(false);
  const restored = done !== null;
  const locked = busy !== null || restored;
  const tooBig = preview?.mapsTooBig === true;

  const setBusy = (b: Busy) => {
    busyRef.current = b;
    setBusyState(b);
  };

  useEffect(() => {
    // An answer that comes after the sheet closed is dropped.
    let live = true;
    backupPreview().then(
      (p) => {
        if (!live) return;
        setPreview(p);
        if (p.mapsTooBig) setIncludeMaps(false);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => onBusyChange(locked), [locked, onBusyChange]);

  // The keyboard follows the boxes: into the question when it opens, back to
  // the button that opened it when it is cancelled, to the restart once done.
  // In the same commit as the change, so no key press finds the focus behind.
  useLayoutEffect(() => {
    if (pending) cancelButton.current?.focus();
    else if (focusRestoreButton.current) restoreButton.current?.focus();
    focusRestoreButton.current = false;
  }, [pending]);
  useLayoutEffect(() => {
    if (done) restartButton.current?.focus();
  }, [done]);

  const filters: DialogFilter[] = [{ name: t('settings.backup.filter'), extensions: ['zip'] }];

  const backUp = async () => {
    if (busyRef.current || restored) return;
    setError('');
    setNotice('');
    try {
      const dest = await saveDialog({ defaultPath: await backupFileName(), filters });
      if (!dest) return;
      setBusy('create');
      const info = await createBackup(dest, sendsMaps(includeMaps, preview), collectUiState());
      setNotice(savedNotice(info, dest, t));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(null);
    }
  };

  const choose = async () => {
    if (busyRef.current || restored) return;
    setError('');
    setNotice('');
    try {
      const picked = await openDialog({ multiple: false, directory: false, filters });
      const path = Array.isArray(picked) ? picked[0] : picked;
      if (!path) return;
      setPending({ path, info: await inspectBackup(path) });
    } catch (e) {
      setError(errorText(e));
    }
  };

  const cancel = () => {
    focusRestoreButton.current = true;
    setPending(null);
  };

  const confirm = async () => {
    if (!pending || busyRef.current) return;
    setError('');
    setBusy('restore');
    try {
      const result = await restoreBackup(pending.path, collectUiState());
      setDone(result);
      setPending(null);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(null);
    }
  };

  // A restart that fails shows nothing: closing and starting the program
  // completes the restore as well.
  const restart = () => void restartApp().catch(() => undefined);

  const title = pending ? confirmTitle(pending.info, t, i18n.language) : '';

  return (
    <section className="settings-section settings-backup" aria-labelledby="settings-backup-label">
      <h3 className="settings-label" id="settings-backup-label">
        {t('settings.backup.label')}
      </h3>
      <p className="settings-hint">{t('settings.backup.hint')}</p>
      <label className="settings-choice">
        <input
          type="checkbox"
          checked={includeMaps && !tooBig}
          disabled={locked || tooBig}
          onChange={(e) => setIncludeMaps(e.target.checked)}
        />
        {t('settings.backup.includeMaps')}
        {preview && <span className="mono settings-backup-preview">{previewText(preview, t, i18n.language)}</span>}
      </label>
      {tooBig && <p className="settings-hint settings-backup-warn">{t('settings.backup.mapsTooBig')}</p>}
      <div className="settings-backup-buttons">
        <button type="button" className="btn btn-small" disabled={locked} onClick={() => void backUp()}>
          {busy === 'create' ? t('settings.backup.creating') : t('settings.backup.create')}
        </button>
        <button
          type="button"
          className="btn btn-small"
          disabled={locked}
          onClick={() => void choose()}
          ref={restoreButton}
        >
          {t('settings.backup.restore')}
        </button>
      </div>
      <p className="settings-hint">{t('settings.backup.note')}</p>
      {notice && (
        <p className="settings-notice" role="status">
          {notice}
        </p>
      )}
      {pending && (
        <div className="settings-backup-box settings-backup-confirm" role="group" aria-label={title}>
          <p className="settings-backup-title">
            <strong>{title}</strong>
          </p>
          <p className="settings-backup-text">{confirmContent(pending.info, t)}</p>
          <p className="settings-hint">{t('settings.backup.confirmAside')}</p>
          {pending.info.mapFiles > 0 && <p className="settings-hint">{t('settings.backup.confirmMaps')}</p>}
          <div className="settings-backup-buttons settings-backup-end">
            <button type="button" className="btn btn-small" ref={cancelButton} disabled={busy !== null} onClick={cancel}>
              {t('common.cancel')}
            </button>
            <button
              type="button"
              className="btn btn-small btn-primary"
              disabled={busy !== null}
              onClick={() => void confirm()}
            >
              {busy === 'restore' ? t('settings.backup.restoring') : t('settings.backup.confirm')}
            </button>
          </div>
        </div>
      )}
      {done && (
        <div className="settings-backup-box settings-backup-done" role="status">
          <p className="settings-backup-title">
            <strong>{t('settings.backup.doneTitle')}</strong>
          </p>
          <p className="settings-backup-text">{t('settings.backup.done', { aside: done.asideName })}</p>
          {done.info.mapFiles > 0 && (
            <p className="settings-backup-text">
              {t('settings.backup.doneMaps', { placed: done.mapsPlaced, present: done.mapsPresent })}
            </p>
          )}
          {done.mapsRenamed.length > 0 && (
            <>
              <p className="settings-backup-text">{t('settings.backup.doneRenamed')}</p>
              <ul className="settings-backup-renamed">
                {done.mapsRenamed.map((name) => (
                  <li key={name} className="mono">
                    {name}
                  </li>
                ))}
              </ul>
            </>
          )}
          <div className="settings-backup-buttons settings-backup-end">
            <button type="button" className="btn btn-small btn-primary" ref={restartButton} onClick={restart}>
              {t('settings.backup.restart')}
            </button>
          </div>
        </div>
      )}
      {error && <ErrorNotice message={error} className="settings-backup-error" />}
    </section>
  );
}

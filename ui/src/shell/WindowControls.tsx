import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  onWindowResized,
  windowClose,
  windowIsDecorated,
  windowIsMaximized,
  windowMinimize,
  windowToggleMaximize,
} from '../api/shell';

export function WindowControls() {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let alive = true;
    windowIsDecorated().then(
      (decorated) => {
        if (alive && !decorated) setShown(true);
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  useEffect(() => {
    if (!shown) return;
    let alive = true;
    const ask = () => {
      windowIsMaximized().then(
        (m) => {
          if (alive) setMaximized(Boolean(m));
        },
        () => {},
      );
    };
    ask();
    const stop = onWindowResized(ask);
    return () => {
      alive = false;
      stop();
    };
  }, [shown]);

  if (!shown) return null;

  const run = (operation: string, op: () => Promise<void>) => () => {
    op().catch((e) => console.error(`Fensterknopf ${operation} fehlgeschlagen`, e));
  };

  return (
    <div className="window-controls">
      <button type="button" className="wc-btn" aria-label={t('window.minimize')} title={t('window.minimize')} onClick={run('minimize', windowMinimize)}>
        <svg viewBox="0 0 10 10" aria-hidden="true"><path d="M0 5.5h10" stroke="currentColor" /></svg>
      </button>
      <button
        type="button"
        className="wc-btn"
        aria-label={maximized ? t('window.restore') : t('window.maximize')}
        title={maximized ? t('window.restore') : t('window.maximize')}
        onClick={run('toggleMaximize', windowToggleMaximize)}
      >
        {maximized ? (
          <svg viewBox="0 0 10 10" aria-hidden="true" fill="none" stroke="currentColor">
            <path d="M2.5 2.5V.5h7v7h-2" />
            <rect x=".5" y="2.5" width="7" height="7" />
          </svg>
        ) : (
          <svg viewBox="0 0 10 10" aria-hidden="true" fill="none" stroke="currentColor">
            <rect x=".5" y=".5" width="9" height="9" />
          </svg>
        )}
      </button>
      <button type="button" className="wc-btn wc-close" aria-label={t('common.close')} title={t('common.close')} onClick={run('close', windowClose)}>
        <svg viewBox="0 0 10 10" aria-hidden="true" stroke="currentColor"><path d="M0 0l10 10M10 0L0 10" /></svg>
      </button>
    </div>
  );
}

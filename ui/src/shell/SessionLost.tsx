// One clear message when the core refuses the page's launch token: the
// calls cannot succeed again from this tab, only the printed address helps.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { SESSION_LOST_EVENT } from '../api/invoke';

export function SessionLost() {
  const { t } = useTranslation();
  const [lost, setLost] = useState(false);
  useEffect(() => {
    const on = () => setLost(true);
    window.addEventListener(SESSION_LOST_EVENT, on);
    return () => window.removeEventListener(SESSION_LOST_EVENT, on);
  }, []);
  if (!lost) return null;
  return (
    <div className="session-lost" role="alert">
      {t('app.session.lost')}
    </div>
  );
}

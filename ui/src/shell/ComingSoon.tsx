// The main area of a mode that is not built yet.
import { useTranslation } from 'react-i18next';
import type { Mode } from './frameLogic';

export function ComingSoon({ mode }: { mode: Mode }) {
  const { t } = useTranslation();
  return (
    <section className="coming-soon">
      <img src={`/modes/${mode.key}.svg`} alt="" width={76} height={76} />
      <p className="coming-soon-kicker">{t('comingSoon.kicker')}</p>
      <h1>{mode.label}</h1>
      <p>{t(`comingSoon.${mode.key}`)}</p>
      <p className="coming-soon-note">{t('comingSoon.note')}</p>
    </section>
  );
}

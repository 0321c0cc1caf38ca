// The bar under the header: in the UGC mode the tabs of the library and the
// inbox with their counts ("—" while unknown).
import { useTranslation } from 'react-i18next';
import { formatCount } from '../common/format';
import type { ModeKey } from './frameLogic';

export type Tab = 'library' | 'inbox';
const TABS: Tab[] = ['library', 'inbox'];

export interface SubBarProps {
  mode: ModeKey;
  tab: Tab;
  onTab: (tab: Tab) => void;
  counts: Record<Tab, number | null>;
}

export function SubBar({ mode, tab, onTab, counts }: SubBarProps) {
  const { t } = useTranslation();
  return (
    <div className="subbar">
      {mode === 'ugc' && (
        <div className="tabs" role="tablist" aria-label={t('app.tabs.label')}>
          {TABS.map((key) => (
            <button
              key={key}
              type="button"
              role="tab"
              className="tab"
              aria-selected={tab === key}
              onClick={() => onTab(key)}
            >
              {t(`app.tabs.${key}`)}
              <span className="tab-count">{formatCount(counts[key])}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

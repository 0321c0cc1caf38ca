// The progress of work on many maps: what runs, "12 / 257" and a bar.
import { useTranslation } from 'react-i18next';
import type { Progress } from './progress';

/** The bar alone, for a place that says the count in its own words. */
export function ProgressBar({ label, progress, text }: { label: string; progress: Progress; text: string }) {
  const { done, total } = progress;
  return (
    <div className="work-progress-bar" role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={total} aria-valuenow={done} aria-valuetext={text}>
      <div className="work-progress-fill" style={{ width: `${total > 0 ? (100 * done) / total : 0}%` }} />
    </div>
  );
}

export function WorkProgress({ label, progress }: { label: string; progress: Progress }) {
  const { i18n } = useTranslation();
  const n = new Intl.NumberFormat(i18n.language);
  const { done, total } = progress;
  const text = `${n.format(done)} / ${n.format(total)}`;
  return (
    <div className="work-progress" role="status">
      <span className="work-progress-label">{label}</span>
      <span className="work-progress-count">{text}</span>
      <ProgressBar label={label} progress={progress} text={text} />
    </div>
  );
}

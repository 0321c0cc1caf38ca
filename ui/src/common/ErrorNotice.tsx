// The error box: the core's text line by line, its technical detail line small.
const DETAIL_PREFIXES = ['Technische Angabe: ', 'Technical details: '];

export interface NoticeLine {
  text: string;
  detail: boolean;
}

export function splitNoticeLines(message: string): NoticeLine[] {
  return String(message)
    .split('\n')
    .map((l) => l.replace(/\r$/, ''))
    .filter((l) => l.trim() !== '')
    .map((text) => ({ text, detail: DETAIL_PREFIXES.some((p) => text.startsWith(p)) }));
}

export function ErrorNotice({ message, className }: { message: string; className?: string }) {
  const lines = splitNoticeLines(message);
  if (lines.length === 0) return null;
  return (
    <div className={`error-notice${className ? ` ${className}` : ''}`} role="alert">
      {lines.map((l, i) =>
        l.detail ? (
          <small key={i} className="error-notice-detail">
            {l.text}
          </small>
        ) : (
          <p key={i} className="error-notice-line">
            {l.text}
          </p>
        ),
      )}
    </div>
  );
}

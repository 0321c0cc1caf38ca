// Line symbols of the inbox tab.
export function InboxIcon({ size = 22 }: { size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
      <path d="M3 13.5 5.6 5h12.8L21 13.5V19H3z" strokeLinejoin="round" />
      <path d="M3 13.5h5l1.2 2.5h5.6l1.2-2.5h5" strokeLinejoin="round" />
    </svg>
  );
}

export function RefreshIcon() {
  return (
    <svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" strokeWidth="1.8" aria-hidden="true">
      <path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3" strokeLinecap="round" />
      <path d="M19.5 4v4.5H15" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

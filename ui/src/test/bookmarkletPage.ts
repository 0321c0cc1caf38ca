// Runs a built bookmark address on a page given as HTML, in the test's DOM:
// the page is an inert document, and the page globals the script uses
// (document, location, navigator, alert, URL, setTimeout) are stand-ins that
// record what it did.
export interface Download {
  name: string;
  href: string;
  type: string;
  text: string;
}

export interface BookmarkletRun {
  alerts: string[];
  notices: string[];
  /** The text that reached the clipboard, by either way of copying; null when none did. */
  copied: string | null;
  downloads: Download[];
  /** Whether the page's copy command was tried, and whether the clipboard interface was. */
  triedExecCommand: boolean;
  triedClipboard: boolean;
}

export interface PageOptions {
  /** What the page's copy command reports (default: success). */
  execCommandCopies?: boolean;
  /** What the clipboard interface does; absent: the browser has none. */
  clipboard?: 'writes' | 'refuses' | 'absent';
}

export async function runBookmarklet(
  address: string,
  url: string,
  html: string,
  { execCommandCopies = true, clipboard = 'absent' }: PageOptions = {},
): Promise<BookmarkletRun> {
  if (!address.startsWith('javascript:')) throw new Error('not a bookmark address');
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const run: BookmarkletRun = { alerts: [], notices: [], copied: null, downloads: [], triedExecCommand: false, triedClipboard: false };
  const blobs = new Map<string, Blob>();
  const clicked: { name: string; href: string }[] = [];

  Object.defineProperty(doc, 'execCommand', {
    value: (command: string) => {
      if (command !== 'copy') return false;
      run.triedExecCommand = true;
      const field = doc.activeElement instanceof HTMLTextAreaElement ? doc.activeElement : doc.querySelector('textarea');
      if (execCommandCopies && field) run.copied = field.value;
      return execCommandCopies;
    },
  });
  doc.addEventListener(
    'click',
    (e) => {
      const a = e.target as HTMLAnchorElement;
      if (a.tagName === 'A') {
        clicked.push({ name: a.getAttribute('download') ?? '', href: a.getAttribute('href') ?? '' });
        e.preventDefault();
      }
    },
    true,
  );
  const navigatorStub =
    clipboard === 'absent'
      ? {}
      : {
          clipboard: {
            writeText: async (text: string) => {
              run.triedClipboard = true;
              if (clipboard === 'refuses') throw new Error('refused');
              run.copied = text;
            },
          },
        };
  const urlStub = {
    createObjectURL: (blob: Blob) => {
      const href = `blob:page/${blobs.size + 1}`;
      blobs.set(href, blob);
      return href;
    },
    revokeObjectURL: () => {},
  };
  const observer = new MutationObserver((records) => {
    for (const r of records) {
      for (const n of r.addedNodes) {
        if (n instanceof HTMLElement && n.hasAttribute('data-pugc-info')) run.notices.push(n.textContent ?? '');
      }
    }
  });
  observer.observe(doc.body, { childList: true });

  const body = decodeURIComponent(address.slice('javascript:'.length));
  const location = { href: url, pathname: new URL(url).pathname };
  const page = new Function('document', 'location', 'navigator', 'alert', 'URL', 'setTimeout', body);
  page(doc, location, navigatorStub, (m: string) => run.alerts.push(m), urlStub, () => 0);
  await new Promise((r) => setTimeout(r, 0));
  observer.disconnect();

  for (const c of clicked) {
    const blob = blobs.get(c.href);
    run.downloads.push({ ...c, type: blob?.type ?? '', text: blob ? await blob.text() : '' });
  }
  return run;
}

import { Fragment, useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Modal } from '../common/Modal';

// A key is either a key-name text under shortcuts.key (written `name`) or a character shown as written.
type Key = { name: string } | string;
interface Row {
  text: string;
  combos: Key[][];
}
interface Group {
  heading: string;
  hint?: string;
  rows: Row[];
}

const k = (name: string): Key => ({ name });

export const SHORTCUT_GROUPS: Group[] = [
  {
    heading: 'shortcuts.everywhere',
    rows: [
      { text: 'shortcuts.search', combos: [[k('ctrl'), 'F']] },
      { text: 'shortcuts.overview', combos: [['?'], ['F1']] },
      { text: 'shortcuts.escape', combos: [[k('esc')]] },
    ],
  },
  {
    heading: 'shortcuts.selecting',
    rows: [
      { text: 'shortcuts.toggle', combos: [[k('ctrl'), k('click')]] },
      { text: 'shortcuts.range', combos: [[k('shift'), k('click')]] },
      { text: 'shortcuts.all', combos: [[k('ctrl'), 'A']] },
    ],
  },
  {
    heading: 'shortcuts.cards',
    rows: [
      { text: 'shortcuts.openCard', combos: [[k('enter')]] },
      { text: 'shortcuts.edit', combos: [['E']] },
      { text: 'shortcuts.rate', combos: [['1 … 5']] },
      { text: 'shortcuts.unrate', combos: [['0']] },
      { text: 'shortcuts.favorite', combos: [['F']] },
      { text: 'shortcuts.quick', combos: [['B']] },
      { text: 'shortcuts.trash', combos: [[k('del')]] },
    ],
  },
  {
    heading: 'shortcuts.playlist',
    hint: 'shortcuts.playlistHint',
    rows: [
      { text: 'shortcuts.move', combos: [[k('alt'), '←'], [k('alt'), '→']] },
      { text: 'shortcuts.moveRow', combos: [[k('alt'), '↑'], [k('alt'), '↓']] },
      { text: 'shortcuts.moveEnds', combos: [[k('alt'), k('home')], [k('alt'), k('end')]] },
    ],
  },
];

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const opener = useRef<HTMLElement | null>(
    document.activeElement instanceof HTMLElement ? document.activeElement : null,
  );
  const closeButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    closeButton.current?.focus();
  }, []);

  const close = useCallback(() => {
    const el = opener.current;
    if (el && el !== document.body && el.isConnected) el.focus();
    onClose();
  }, [onClose]);

  const keyText = (key: Key) => (typeof key === 'string' ? key : t(`shortcuts.key.${key.name}`));

  return (
    <Modal label={t('shortcuts.title')} onClose={close} className="shortcuts-sheet">
      <header className="modal-header">
        <h2>{t('shortcuts.title')}</h2>
      </header>
      <div className="modal-body shortcuts-groups">
        {SHORTCUT_GROUPS.map((g) => (
          <section key={g.heading} className="shortcuts-group">
            <h3>{t(g.heading)}</h3>
            <ul>
              {g.rows.map((r) => (
                <li key={r.text} className="shortcuts-row">
                  <span>{t(r.text)}</span>
                  <span className="shortcuts-keys">
                    {r.combos.map((combo, ci) => (
                      <Fragment key={ci}>
                        {ci > 0 && ' / '}
                        {combo.map((key, ki) => (
                          <Fragment key={ki}>
                            {ki > 0 && '+'}
                            <kbd>{keyText(key)}</kbd>
                          </Fragment>
                        ))}
                      </Fragment>
                    ))}
                  </span>
                </li>
              ))}
            </ul>
            {g.hint && <p className="shortcuts-hint">{t(g.hint)}</p>}
          </section>
        ))}
      </div>
      <footer className="modal-footer">
        <span className="shortcuts-footer-note">{t('shortcuts.footer')}</span>
        <button ref={closeButton} type="button" className="btn" onClick={close}>
          {t('shortcuts.close')}
        </button>
      </footer>
    </Modal>
  );
}

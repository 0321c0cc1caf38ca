// Receiving a collection file: what it holds and what receiving would do,
// then the summary and the maps that only match by file name, to confirm
// one by one. Everything from the file (sender, title, names) is shown as
// text. A preview for an earlier path, or one after closing, is dropped.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import {
  collectionPossibleMatches,
  confirmCollectionMatch,
  previewReceiveCollection,
  receiveCollection,
  type PossibleMatch,
  type ReceivePreview,
  type ReceiveSummary,
} from '../api/collectionCommands';
import { ErrorNotice } from '../common/ErrorNotice';
import { errorText } from '../common/errorText';
import { formatTimestamp } from '../common/format';
import { firstFocus, Modal } from '../common/Modal';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import './collections.css';
import { joinList } from './collectionText';
import { closeKey, ownPlaylistNames, senderOf, senderWord, stillMissing } from './receiveLogic';

export interface ReceiveDialogProps {
  path: string;
  onClose: () => void;
  /** After receiving and after each confirmed match: the opener refreshes what it shows. */
  onReceived: (summary: ReceiveSummary) => void;
}

/** A name from the file, put into a translated text as a text node. */
function Plain({ text }: { text: string }) {
  return <>{text}</>;
}

export function ReceiveDialog({ path, onClose, onReceived }: ReceiveDialogProps) {
  const { t, i18n } = useTranslation();
  const [preview, setPreview] = useState<ReceivePreview | null>(null);
  const [error, setError] = useState('');
  const [own, setOwn] = useState(false);
  const [summary, setSummary] = useState<ReceiveSummary | null>(null);
  const [matches, setMatches] = useState<PossibleMatch[]>([]);
  const [confirmed, setConfirmed] = useState<number[]>([]);
  const confirming = useRef(new Set<number>());
  const { busy, run } = useBusyAction(setError);
  const open = useRef(true);
  const asked = useRef(0);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  useEffect(() => {
    const n = ++asked.current;
    setPreview(null);
    setError('');
    previewReceiveCollection(path).then(
      (p) => open.current && n === asked.current && setPreview(p),
      (e) => open.current && n === asked.current && setError(errorText(e)),
    );
  }, [path]);

  const close = () => {
    if (!busy) onClose();
  };

  const receive = () =>
    run(async () => {
      const s = await receiveCollection(path, own);
      // The result shows once, with its matches: a closing button that read "Done" and then "Later" would move under
      // the user. The collection is in either way, so a failed listing still shows the summary, beside its error.
      let list: PossibleMatch[] = [];
      let failure: unknown = null;
      if (s.possible > 0 && open.current) {
        try {
          list = await collectionPossibleMatches(s.collectionId);
        } catch (e) {
          failure = e;
        }
      }
      if (!open.current) return;
      onReceived(s);
      setMatches(list);
      setSummary(s);
      if (failure) throw failure;
    });

  // The sheet took the focus while only Cancel was there; once the preview is, it goes where a sheet puts it first.
  // Layout effects, here and below: the focus moves in the commit that drew the change, before a key can land.
  const cancelButton = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    const cancel = cancelButton.current;
    if (!preview || !cancel || document.activeElement !== cancel) return;
    const sheet = cancel.closest<HTMLElement>('[role="dialog"]');
    if (sheet) firstFocus(sheet)?.focus();
  }, [preview]);

  // A confirmed row's button gives way to its "Linked" mark; a focus that went with it moves to the closing button.
  const closeButton = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    if (confirmed.length > 0 && (document.activeElement === document.body || !document.activeElement)) closeButton.current?.focus();
  }, [confirmed.length]);

  const confirm = async (m: PossibleMatch) => {
    if (!summary || confirming.current.has(m.itemId)) return;
    confirming.current.add(m.itemId);
    setError('');
    try {
      await confirmCollectionMatch(m.itemId, m.mapId);
      if (!open.current) return;
      setConfirmed((c) => [...c, m.itemId]);
      onReceived(summary);
    } catch (e) {
      if (open.current) setError(errorText(e));
    } finally {
      confirming.current.delete(m.itemId);
    }
  };

  const sender = preview ? senderOf(preview) : null;
  const word = senderWord(t, sender);
  const heading = !preview
    ? t('collections.receive.checking')
    : t(preview.known ? 'collections.receive.titleUpdate' : 'collections.receive.title', { title: preview.title });
  const lang = i18n.language;

  return (
    <Modal label={heading} onClose={close} backdropCloses={!busy} className="col-sheet col-receive">
      <div className="sheet-head">
        <h2 className="col-head-title">{heading}</h2>
      </div>
      <div className="col-body">
        {preview && !summary && <Before preview={preview} sender={sender} word={word} own={own} busy={busy} onOwn={setOwn} lang={lang} />}
        {summary && (
          <After
            summary={summary}
            matches={matches}
            confirmed={confirmed}
            word={word}
            lang={lang}
            onConfirm={(m) => void confirm(m)}
          />
        )}
        {error && <ErrorNotice message={error} />}
      </div>
      <div className="sheet-foot">
        {summary ? (
          // Its own key: without it React would reuse the cancel button's element, and autoFocus acts only on a new one.
          <button key="close" ref={closeButton} type="button" className="btn btn-primary" autoFocus onClick={onClose}>
            {t(closeKey(matches.length, confirmed.length))}
          </button>
        ) : (
          <>
            <button ref={cancelButton} type="button" className="btn" disabled={busy} onClick={close}>
              {t('common.cancel')}
            </button>
            {preview && (
              <button type="button" className="btn btn-primary" disabled={busy} onClick={() => void receive()}>
                {busy
                  ? t('collections.receive.receiving')
                  : t(preview.known ? 'collections.receive.submitUpdate' : 'collections.receive.submit')}
              </button>
            )}
          </>
        )}
      </div>
    </Modal>
  );
}

function Before(p: {
  preview: ReceivePreview;
  sender: string | null;
  word: string;
  own: boolean;
  busy: boolean;
  lang: string;
  onOwn: (on: boolean) => void;
}) {
  const { t } = useTranslation();
  const { preview, sender, word } = p;
  const quoted = (name: string) => t('collections.receive.quoted', { name });
  const ownNames = ownPlaylistNames(t, preview);
  const bold = { b: <b />, sender: <Plain text={word} /> };

  const facts: ReactNode[] = [
    sender ? (
      <Trans key="from" i18nKey="collections.receive.from" components={{ b: <b />, sender: <Plain text={sender} /> }} />
    ) : (
      t('collections.receive.fromUnknown')
    ),
    t('collections.receive.created', { date: formatTimestamp(preview.createdAt, p.lang) }),
    preview.scope === 'library'
      ? t('collections.receive.library')
      : t('collections.receive.playlists', { count: preview.playlists.length, names: joinList(preview.playlists.map(quoted), p.lang) }),
  ];
  if (preview.images > 0) facts.push(t('collections.receive.images', { count: preview.images }));

  return (
    <>
      <p className="col-facts">
        {facts.map((f, i) => (
          <span key={i}>
            {i > 0 && ' · '}
            {f}
          </span>
        ))}
      </p>
      <div className="col-figures">
        <Figure n={preview.maps} label={t('collections.receive.maps', { count: preview.maps })} />
        <Figure n={preview.have} label={t('collections.receive.have')} />
        <Figure n={preview.missing + preview.possible} label={t('collections.receive.missing')} />
      </div>
      {preview.possible > 0 && <p className="col-note">{t('collections.receive.possible', { count: preview.possible })}</p>}
      <section className="col-rules">
        <h3>{sender ? t('collections.receive.rulesTitle', { sender }) : t('collections.receive.rulesTitleNoSender')}</h3>
        <ul>
          {preview.known && <li>{t('collections.receive.ruleUpdate', { sender: word })}</li>}
          <li>
            <Trans i18nKey="collections.receive.ruleNew" components={bold} />
          </li>
          <li>
            <Trans i18nKey="collections.receive.ruleHave" components={{ b: <b /> }} />
            {preview.differing > 0 && <> {t('collections.receive.ruleDiffer', { count: preview.differing, sender: word })}</>}
          </li>
          <li>
            <Trans i18nKey="collections.receive.ruleNotes" components={bold} />
          </li>
          {ownNames.length > 0 && !p.own && !preview.known && (
            <li>{t('collections.receive.rulePlaylists', { count: ownNames.length, names: joinList(ownNames, p.lang), sender: word })}</li>
          )}
        </ul>
      </section>
      {ownNames.length > 0 && (
        <div className="col-own">
          <label className="col-choice">
            <input type="checkbox" checked={p.own} disabled={p.busy} onChange={(e) => p.onOwn(e.target.checked)} />
            <span>{t('collections.receive.own')}</span>
          </label>
          <small>{t('collections.receive.ownHint', { sender: word })}</small>
        </div>
      )}
      {preview.warnings.length > 0 && <p className="dim">{t('collections.receive.warnings', { count: preview.warnings.length })}</p>}
    </>
  );
}

function Figure({ n, label }: { n: number; label: string }) {
  return (
    <div className="col-figure">
      <strong>{n}</strong>
      <span>{label}</span>
    </div>
  );
}

function After(p: {
  summary: ReceiveSummary;
  matches: PossibleMatch[];
  confirmed: number[];
  word: string;
  lang: string;
  onConfirm: (m: PossibleMatch) => void;
}) {
  const { t } = useTranslation();
  const { summary } = p;
  return (
    <>
      <div>
        <p className="col-saved-title">{t('collections.receive.done')}</p>
        <p>
          {t('collections.receive.doneSummary', {
            have: summary.have,
            maps: summary.maps,
            missing: stillMissing(summary, p.confirmed.length),
          })}
        </p>
        {summary.newCategories.length > 0 && (
          <p className="dim">{t('collections.receive.newCategories', { names: joinList(summary.newCategories, p.lang) })}</p>
        )}
      </div>
      {p.matches.length > 0 && (
        <section className="col-rules">
          <h3>{t('collections.receive.possibleTitle')}</h3>
          <p className="dim">{t('collections.receive.possibleHint')}</p>
          <ul className="col-matches">
            {p.matches.map((m) => (
              <li key={m.itemId} className="col-match">
                <span>{t('collections.receive.possibleRow', { name: m.name, sender: p.word, mapName: m.mapName })}</span>
                {p.confirmed.includes(m.itemId) ? (
                  <span className="col-confirmed">{t('collections.receive.confirmed')}</span>
                ) : (
                  <button type="button" className="btn btn-small" onClick={() => p.onConfirm(m)}>
                    {t('collections.receive.confirm')}
                  </button>
                )}
              </li>
            ))}
          </ul>
          <p className="dim">{t('collections.receive.possibleLater')}</p>
        </section>
      )}
    </>
  );
}

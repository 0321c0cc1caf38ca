// The tab's small dialogs: a confirmation, the new playlist and the add tag.
import { useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ErrorNotice } from '../../common/ErrorNotice';
import { Modal } from '../../common/Modal';
import type { LocalMap } from '../../api/commands';
import { cardTitle } from './mapView';

export interface ConfirmDialogProps {
  title: string;
  text: ReactNode;
  confirm: string;
  danger?: boolean;
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ title, text, confirm, danger, busy, onConfirm, onCancel }: ConfirmDialogProps) {
  const { t } = useTranslation();
  const close = () => {
    if (!busy) onCancel();
  };
  return (
    <Modal label={title} onClose={close} className="lib-dialog">
      <h2>{title}</h2>
      <p>{text}</p>
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={close} disabled={busy}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          className={`btn ${danger ? 'btn-danger' : 'btn-primary'}`}
          autoFocus
          disabled={busy}
          onClick={(e) => {
            // Only a single click counts; the second of a double click does nothing.
            if (e.detail > 1) return;
            onConfirm();
          }}
        >
          {confirm}
        </button>
      </div>
    </Modal>
  );
}

/** The question before a trashed map is deleted for good, named by its title. */
export function DeleteMapConfirm(p: { map: LocalMap; busy: boolean; onConfirm: () => void; onCancel: () => void }) {
  const { t } = useTranslation();
  return (
    <ConfirmDialog
      title={t('library.trash.deleteTitle', { name: cardTitle(p.map) })}
      text={t('library.trash.deleteText')}
      confirm={t('library.trash.deletePermanently')}
      danger
      busy={p.busy}
      onConfirm={p.onConfirm}
      onCancel={p.onCancel}
    />
  );
}

/** The error of a form dialog and its cancel and submit buttons. */
function FormFooter(p: { error: string; busy: boolean; ready: boolean; submit: string; onCancel: () => void }) {
  const { t } = useTranslation();
  return (
    <>
      {p.error && <ErrorNotice message={p.error} />}
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={p.onCancel} disabled={p.busy}>
          {t('common.cancel')}
        </button>
        <button type="submit" className="btn btn-primary" disabled={p.busy || !p.ready}>
          {p.submit}
        </button>
      </div>
    </>
  );
}

export const NAME_MAX = 40;

export interface NameDialogProps {
  title: string;
  label: string;
  hint: string;
  submit: string;
  busy: boolean;
  error: string;
  onSubmit: (name: string) => void;
  onClose: () => void;
}

/** A dialog with one required name of at most 40 characters. */
export function NameDialog({ title, label, hint, submit, busy, error, onSubmit, onClose }: NameDialogProps) {
  const [name, setName] = useState('');
  const close = () => {
    if (!busy) onClose();
  };
  return (
    <Modal label={title} onClose={close} className="lib-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (name.trim() !== '' && !busy) onSubmit(name.trim());
        }}
      >
        <h2>{title}</h2>
        <label className="field">
          <span>{label}</span>
          <input autoFocus maxLength={NAME_MAX} value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <p className="dim">{hint}</p>
        <FormFooter error={error} busy={busy} ready={name.trim() !== ''} submit={submit} onCancel={close} />
      </form>
    </Modal>
  );
}

export interface AddTagDialogProps {
  hint: string;
  suggestions: string[];
  busy: boolean;
  error: string;
  onSubmit: (tags: string[]) => void;
  onClose: () => void;
}

/** Tags separated by commas; suggestions from the library's own tags. */
export function AddTagDialog({ hint, suggestions, busy, error, onSubmit, onClose }: AddTagDialogProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const listId = useRef(`tags-${Math.random().toString(36).slice(2)}`).current;
  const tags = text
    .split(',')
    .map((s) => s.trim().replace(/^#/, ''))
    .filter((s) => s !== '');
  const close = () => {
    if (!busy) onClose();
  };
  return (
    <Modal label={t('menu.addTagTitle')} onClose={close} className="lib-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (tags.length > 0 && !busy) onSubmit(tags);
        }}
      >
        <h2>{t('menu.addTagTitle')}</h2>
        <label className="field">
          <span>{t('menu.addTagLabel')}</span>
          <input autoFocus list={listId} value={text} onChange={(e) => setText(e.target.value)} />
          <datalist id={listId}>
            {suggestions.map((s) => (
              <option key={s} value={s} />
            ))}
          </datalist>
        </label>
        <p className="dim">{hint}</p>
        <FormFooter error={error} busy={busy} ready={tags.length > 0} submit={t('menu.addTagSubmit')} onCancel={close} />
      </form>
    </Modal>
  );
}

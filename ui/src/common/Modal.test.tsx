import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { Modal } from './Modal';

afterEach(cleanup);

type Shown = 'none' | 'form' | 'notice' | 'sheet' | 'edit';

/** A page with an opener, and the dialogs it opens; the sheet leads on to the edit form in its place. */
function Page() {
  const [shown, setShown] = useState<Shown>('none');
  const close = () => setShown('none');
  return (
    <>
      <button type="button" onClick={() => setShown('form')}>
        open form
      </button>
      <button type="button" onClick={() => setShown('notice')}>
        open notice
      </button>
      <button type="button" onClick={() => setShown('sheet')}>
        open sheet
      </button>
      {shown === 'form' && (
        <Modal label="Form" onClose={close}>
          <button type="button">Help</button>
          <input aria-label="Name" />
          <button type="button" className="btn-primary">
            Save
          </button>
        </Modal>
      )}
      {shown === 'notice' && (
        <Modal label="Notice" onClose={close}>
          <button type="button">Details</button>
          <button type="button" className="btn-primary">
            OK
          </button>
        </Modal>
      )}
      {shown === 'sheet' && (
        <Modal label="Sheet" onClose={close}>
          <button type="button" onClick={() => setShown('edit')}>
            Edit
          </button>
        </Modal>
      )}
      {shown === 'edit' && (
        <Modal label="Edit" onClose={close}>
          <input aria-label="Title" />
        </Modal>
      )}
    </>
  );
}

const open = (name: string) => {
  const b = screen.getByRole('button', { name });
  b.focus();
  fireEvent.click(b);
  return b;
};
const tab = (shift = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey: shift });

describe('the modal sheet', () => {
  it('takes the focus to its first field, keeps Tab inside, and gives the focus back on Escape', () => {
    render(<Page />);
    const opener = open('open form');
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Name' }));
    screen.getByRole('button', { name: 'Save' }).focus();
    tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Help' }));
    tab(true);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Save' }));
    // A focus that slipped behind the sheet comes back in with the next Tab.
    opener.focus();
    tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Help' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('without a field focuses its main button', () => {
    render(<Page />);
    open('open notice');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'OK' }));
  });

  it('a dialog that takes the place of the one it was opened from gives the focus back to the first opener', () => {
    render(<Page />);
    const opener = open('open sheet');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Title' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(document.activeElement).toBe(opener);
  });
});

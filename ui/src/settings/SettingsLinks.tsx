// The settings sheet's row of links. Each link is one line in the dialog,
//   <SettingsLink label={t('settings.about')} onClick={onAbout} />
// placed in the row's order; the row disables every link while the sheet
// may not close.
import { createContext, useContext, type ReactNode, type Ref } from 'react';

const LinksDisabled = createContext(false);

export function SettingsLinkRow({ disabled, children }: { disabled: boolean; children: ReactNode }) {
  return (
    <div className="settings-links">
      <LinksDisabled.Provider value={disabled}>{children}</LinksDisabled.Provider>
    </div>
  );
}

export function SettingsLink({
  label,
  onClick,
  buttonRef,
}: {
  label: string;
  onClick: () => void;
  buttonRef?: Ref<HTMLButtonElement>;
}) {
  const disabled = useContext(LinksDisabled);
  return (
    <button type="button" className="settings-link" disabled={disabled} onClick={onClick} ref={buttonRef}>
      {label}
    </button>
  );
}

// The header's in-game status: what lies in PUBG now with its map count (a
// click shows those maps in the library) and the drop-down to choose another
// selection; a badge with the path when the game's UGC folder is missing.
import { useTranslation } from 'react-i18next';
import { InGameChooser } from '../library/ingame/InGameChooser';
import { useInGameState } from '../library/ingame/inGameState';
import { liveName, type LiveState } from '../library/ingame/selectionLogic';

export interface InGameStatusProps {
  /** A click on the status: show what is live. */
  onShow: (live: LiveState) => void;
  /** After a selection command of the drop-down succeeded. */
  onChanged: () => void;
}

export function InGameStatus({ onShow, onChanged }: InGameStatusProps) {
  const { t } = useTranslation();
  const { ugcStatus, live } = useInGameState();
  if (!ugcStatus) return null;
  if (!ugcStatus.exists) {
    return (
      <span className="ingame-status ingame-missing" title={ugcStatus.path}>
        <span className="dot dot-warn" aria-hidden="true" />
        {t('app.ugcFolder.missing')}
      </span>
    );
  }
  return (
    <>
      <button type="button" className="ingame-status" title={t('app.inPubg.title')} onClick={() => onShow(live)}>
        <span className="dot dot-ok" aria-hidden="true" />
        <span className="ingame-status-text">
          {t('app.inPubg.label', { name: liveName(t, live), count: ugcStatus.mapCount })}
        </span>
      </button>
      <InGameChooser onChanged={onChanged} />
    </>
  );
}

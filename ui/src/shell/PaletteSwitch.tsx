// The header's two swatches that switch the colour scheme.
import { useTranslation } from 'react-i18next';
import { PALETTES, type Palette } from './palette';

export function PaletteSwitch({ palette, onChange }: { palette: Palette; onChange: (p: Palette) => void }) {
  const { t } = useTranslation();
  return (
    <div className="palette-switch" role="group" aria-label={t('app.palette.label')}>
      {PALETTES.map((p) => {
        const label = t('app.palette.choose', { name: t(`app.palette.${p.key}`) });
        return (
          <button
            key={p.key}
            type="button"
            className="palette-swatch"
            style={{ background: p.swatch }}
            aria-pressed={palette === p.key}
            aria-label={label}
            title={label}
            onClick={() => onChange(p.key)}
          />
        );
      })}
    </div>
  );
}

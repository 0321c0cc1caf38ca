// A picture in a 16:9 area: filling it (cut at the edges) or shown whole
// over a blurred copy of itself. Without a chosen fit the picture's own
// shape decides once it has loaded; until then it fills.
import { useEffect, useRef, useState } from 'react';
import type { ScreenshotFit } from '../api/commands';
import { autoFit, type FitMode } from './sheetLogic';
import './fitImage.css';

export interface FitImageProps {
  src: string;
  alt: string;
  fit: ScreenshotFit | null | undefined;
  onMode?: (mode: FitMode) => void;
  onError?: () => void;
}

export function FitImage({ src, alt, fit, onMode, onError }: FitImageProps) {
  const [natural, setNatural] = useState<FitMode | null>(null);
  const mode: FitMode = fit === 'fill' || fit === 'whole' ? fit : (natural ?? 'fill');
  // Reported on every change of the mode, not on every new callback.
  const report = useRef(onMode);
  report.current = onMode;
  useEffect(() => report.current?.(mode), [mode]);

  return (
    <div className="fit-image">
      {mode === 'whole' && <img className="fit-bg" src={src} alt="" aria-hidden="true" draggable={false} decoding="async" />}
      <img
        className={`fit-main is-${mode}`}
        src={src}
        alt={alt}
        draggable={false}
        decoding="async"
        loading="lazy"
        onLoad={(e) => setNatural(autoFit(e.currentTarget.naturalWidth, e.currentTarget.naturalHeight))}
        onError={onError}
      />
    </div>
  );
}

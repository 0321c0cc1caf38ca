// The colour scheme: the two palettes, the stored choice, and the hook that
// keeps it on the page's body and in storage.
import { useEffect, useState } from 'react';

export type Palette = 'erangel' | 'vikendi';
export const PALETTES: { key: Palette; swatch: string }[] = [
  { key: 'erangel', swatch: '#fce900' },
  { key: 'vikendi', swatch: '#6c8094' },
];
export const PALETTE_KEY = 'pugc-palette';

export function storedPalette(): Palette {
  try {
    const v = window.localStorage.getItem(PALETTE_KEY);
    return v === 'vikendi' || v === 'erangel' ? v : 'erangel';
  } catch {
    return 'erangel';
  }
}

/**
 * The scheme in use. It is on the body from the first render (also when a
 * start-up problem hides the switch), and an unknown stored value is written
 * back as the default.
 */
export function usePalette(): [Palette, (p: Palette) => void] {
  const [palette, setPalette] = useState<Palette>(() => {
    const p = storedPalette();
    document.body.dataset.palette = p;
    return p;
  });
  useEffect(() => {
    document.body.dataset.palette = palette;
    try {
      window.localStorage.setItem(PALETTE_KEY, palette);
    } catch {
      // a scheme that cannot be stored is used for this session only
    }
  }, [palette]);
  return [palette, setPalette];
}

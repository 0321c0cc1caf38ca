// The row of thumbnails under the stage: a click selects, a right click
// opens the picture menu, and a sideways drag sorts (the first picture is
// the title picture).
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Screenshot } from '../api/commands';
import { assetUrl } from '../api/invoke';
import { DRAG_THRESHOLD, dropSlot, isOwnSlot, movedOrder } from './sheetLogic';

export interface PictureStripProps {
  shots: Screenshot[];
  index: number;
  onSelect: (index: number) => void;
  onReorder: (ids: number[]) => void;
  onMenu: (index: number, x: number, y: number) => void;
  /** False: a press never becomes a drag (the sheet of a trashed map). */
  sortable?: boolean;
}

interface Press {
  index: number;
  x: number;
  dragging: boolean;
}

export function PictureStrip({ shots, index, onSelect, onReorder, onMenu, sortable = true }: PictureStripProps) {
  const { t } = useTranslation();
  const thumbs = useRef<(HTMLButtonElement | null)[]>([]);
  const press = useRef<Press | null>(null);
  const swallowClick = useRef(false);
  const [drag, setDrag] = useState<{ from: number; slot: number } | null>(null);
  const latest = useRef({ shots, onReorder });
  latest.current = { shots, onReorder };

  useEffect(() => {
    const centres = () =>
      thumbs.current.slice(0, latest.current.shots.length).map((el) => {
        const r = el?.getBoundingClientRect();
        return r ? r.left + r.width / 2 : 0;
      });
    const end = () => {
      press.current = null;
      setDrag(null);
    };
    const onMove = (e: PointerEvent) => {
      const p = press.current;
      if (!p) return;
      if ((e.buttons & 1) === 0) return end();
      if (!p.dragging && Math.abs(e.clientX - p.x) < DRAG_THRESHOLD) return;
      p.dragging = true;
      setDrag({ from: p.index, slot: dropSlot(centres(), e.clientX) });
    };
    const onUp = (e: PointerEvent) => {
      const p = press.current;
      end();
      if (!p?.dragging) return;
      swallowClick.current = true;
      const ids = latest.current.shots.map((s) => s.id);
      const order = movedOrder(ids, p.index, dropSlot(centres(), e.clientX));
      if (order) latest.current.onReorder(order);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', end);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', end);
    };
  }, []);

  const bar = drag && !isOwnSlot(drag.from, drag.slot) ? drag.slot : null;
  return (
    <div className="picture-strip" role="group" aria-label={t('map.images')}>
      {shots.map((s, i) => (
        <button
          key={s.id}
          ref={(el) => {
            thumbs.current[i] = el;
          }}
          type="button"
          className={[
            'strip-thumb',
            i === index ? 'is-current' : '',
            drag?.from === i ? 'is-dragged' : '',
            bar === i ? 'drop-before' : '',
            bar === shots.length && i === shots.length - 1 ? 'drop-after' : '',
          ]
            .filter(Boolean)
            .join(' ')}
          aria-label={t('map.image', { number: i + 1 })}
          aria-current={i === index ? 'true' : undefined}
          title={t('map.dragHint')}
          onPointerDown={(e) => {
            swallowClick.current = false;
            if (e.button !== 0 || !sortable) return;
            press.current = { index: i, x: e.clientX, dragging: false };
          }}
          onClick={() => {
            if (swallowClick.current) {
              swallowClick.current = false;
              return;
            }
            onSelect(i);
          }}
          onContextMenu={(e) => {
            e.preventDefault();
            onMenu(i, e.clientX, e.clientY);
          }}
        >
          <img src={assetUrl(s.path)} alt="" draggable={false} loading="lazy" decoding="async" />
          {i === 0 && <span className="strip-badge">{t('images.title')}</span>}
        </button>
      ))}
    </div>
  );
}

// The preview of one Steam tile: asked for through the shared preview queue
// while the tile is near the viewport, released as soon as it leaves.
import { memo, useEffect, useRef, useState } from 'react';
import { getSteamPreview } from '../api/commands';
import { useInView } from './inView';
import { previewQueue } from './previewQueue';
import { previewType } from './steamLogic';

export interface SteamThumbProps {
  id: string;
  name: string;
  /** The text shown when the preview failed. */
  noPreview: string;
}

export const SteamThumb = memo(function SteamThumb({ id, name, noPreview }: SteamThumbProps) {
  const ref = useRef<HTMLDivElement>(null);
  const visible = useInView(ref);
  const [url, setUrl] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    if (!visible) return;
    const gone = new AbortController();
    let made: string | null = null;
    previewQueue.run(() => getSteamPreview(id), gone.signal).then(
      (bytes) => {
        // A late answer for a tile that left the view is dropped.
        if (bytes === null || gone.signal.aborted) return;
        made = URL.createObjectURL(new Blob([bytes], { type: previewType(name) }));
        setUrl(made);
        setFailed(false);
      },
      () => {
        if (!gone.signal.aborted) setFailed(true);
      },
    );
    return () => {
      gone.abort();
      if (made) URL.revokeObjectURL(made);
      setUrl(null);
    };
  }, [visible, id, name]);

  return (
    <div ref={ref} className="steam-thumb">
      {url ? (
        <img src={url} alt="" decoding="async" />
      ) : (
        failed && <span className="steam-thumb-none">{noPreview}</span>
      )}
    </div>
  );
});

// The map the assistant is at: its picture (or its category's placeholder, as
// on the library cards), what it lacks, its title and its file.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Category } from '../api/commands';
import { assetUrl } from '../api/invoke';
import { withoutNumber } from '../library/dialogs/renameLogic';
import { missingOf, titleOf, type FillMap } from './fillInfosLogic';

export function FillMapCard({ map, category }: { map: FillMap; category: Category | null }) {
  const { t } = useTranslation();
  const [imgFailed, setImgFailed] = useState(false);
  const missing = missingOf(map);
  const lacks = missing.link && missing.text
    ? t('fillInfos.missingBoth')
    : missing.link
      ? t('fillInfos.missingLink')
      : missing.text
        ? t('fillInfos.missingText')
        : null;
  const file = withoutNumber(map.filename, map.pubgPrefix);
  const creator = map.creator?.trim();
  const thumb = map.thumbnailPath && !imgFailed ? assetUrl(map.thumbnailPath) : null;
  return (
    <div className="fill-card" style={category?.color ? ({ '--card-accent': category.color } as React.CSSProperties) : undefined}>
      <div className="map-pic fill-pic">
        {thumb ? (
          <img src={thumb} alt="" className={map.thumbnailFit === 'whole' ? 'fit-whole' : 'fit-fill'} onError={() => setImgFailed(true)} />
        ) : (
          <div className="map-placeholder" data-key={category?.builtinKey ?? 'none'} />
        )}
      </div>
      <div className="fill-card-text">
        {lacks && <p className="fill-missing">{lacks}</p>}
        <h3 className="fill-name">{titleOf(map)}</h3>
        <p className="fill-file">{creator ? t('fillInfos.byFile', { creator, file }) : t('fillInfos.file', { file })}</p>
      </div>
    </div>
  );
}

// A map's versions with activate and a two-click delete. Shared by the edit
// dialog and the fact sheet; the host may save its own edits before an
// activation so that switching files does not lose them.
import { useCallback, useEffect, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { activateMapVersion, deleteMapVersion, listMapVersions, type MapVersion } from '../../api/dialogCommands';
import { ErrorNotice } from '../../common/ErrorNotice';
import { formatDate, formatSize, formatTimestamp } from '../../common/format';
import { errorText } from '../../common/errorText';
import { DATE_LABEL, versionEntries, type VersionEntry } from './versionsLogic';

export interface VersionListProps {
  mapId: number;
  beforeActivate?: () => Promise<void>;
  afterActivate?: () => void;
  readOnly?: boolean;
}

const SOURCE_HINT: Record<string, string> = { file_date: 'fileDate', added: 'added', manual: 'manual' };

export function VersionList({ mapId, beforeActivate, afterActivate, readOnly = false }: VersionListProps) {
  const { t, i18n } = useTranslation();
  const lang = i18n.language;
  const [rows, setRows] = useState<MapVersion[] | null>(null);
  const [error, setError] = useState('');
  const [busyId, setBusyId] = useState<number | null>(null);
  const [armedId, setArmedId] = useState<number | null>(null);

  const load = useCallback(async () => {
    try {
      setRows((await listMapVersions(mapId)) ?? []);
    } catch (e) {
      setError(errorText(e));
      setRows([]);
    }
  }, [mapId]);
  useEffect(() => {
    setRows(null);
    setError('');
    void load();
  }, [load]);

  const run = async (id: number, steps: () => Promise<void>) => {
    setBusyId(id);
    setError('');
    try {
      await steps();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusyId(null);
      setArmedId(null);
    }
  };
  const activate = (v: MapVersion) =>
    run(v.id, async () => {
      if (beforeActivate) await beforeActivate();
      await activateMapVersion(v.id);
      afterActivate?.();
      await load();
    });
  const onDelete = (e: MouseEvent, v: MapVersion) => {
    // The second click of a double click neither arms nor confirms.
    if (e.detail > 1) return;
    if (armedId !== v.id) {
      setArmedId(v.id);
      return;
    }
    void run(v.id, async () => {
      await deleteMapVersion(v.id);
      await load();
    });
  };

  if (rows === null) return <p className="dim">{t('versions.loading')}</p>;
  const shownLabel = (label: string) => (DATE_LABEL.test(label) ? formatDate(label, lang) : label);
  const row = ({ row: v, label, changedOn }: VersionEntry) => {
    const hint = changedOn === null && v.labelSource !== 'filename' ? SOURCE_HINT[v.labelSource] : undefined;
    const since = formatTimestamp(v.addedAt, lang);
    const meta = [
      changedOn !== null ? `${t('versions.changedOn', { date: formatDate(changedOn, lang) })} ` : '',
      `· ${t('versions.addedSince', { date: since === v.addedAt ? v.addedAt.slice(0, 10) : since })}`,
      v.fileSize !== null ? ` · ${formatSize(v.fileSize, lang)}` : '',
    ].join('');
    const deleted = !v.isCurrent && v.storedFilename === null;
    return (
      <li key={v.id} className="version-row">
        <span className="version-label mono">{shownLabel(label)}</span>
        {hint && <span className="dim">({t(`versions.source.${hint}`)})</span>}
        <span className="dim version-meta">{meta}</span>
        {v.isCurrent && <span className="badge badge-current">{t('versions.current')}</span>}
        {deleted && <span className="badge badge-deleted">{t('versions.deleted')}</span>}
        {!v.isCurrent && !deleted && !readOnly && (
          <span className="version-actions">
            <button
              type="button"
              className="btn btn-small"
              title={v.storedFilename ?? undefined}
              disabled={busyId !== null}
              onClick={() => void activate(v)}
            >
              {t('versions.activate')}
            </button>
            <button
              type="button"
              className={`btn btn-small${armedId === v.id ? ' btn-danger' : ''}`}
              disabled={busyId !== null}
              onClick={(e) => onDelete(e, v)}
            >
              {armedId === v.id ? t('versions.deleteAsk') : t('versions.delete')}
            </button>
          </span>
        )}
      </li>
    );
  };
  return (
    <div className="version-list">
      {error && <ErrorNotice message={error} />}
      {rows.length === 0 ? <p className="dim">{t('versions.none')}</p> : <ul>{versionEntries(rows).map(row)}</ul>}
    </div>
  );
}

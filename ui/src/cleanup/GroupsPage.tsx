// The versions-and-fixes step: one row per pair of maps that belong
// together, with what would happen in a sentence and the choice between
// carrying it out and declaring the two maps different.
import { Trans, useTranslation } from 'react-i18next';
import type { CleanupGroupRow } from '../api/commands';
import { versionLabel, type GroupChoice } from './wizardLogic';

export interface GroupsPageProps {
  groups: CleanupGroupRow[];
  choices: GroupChoice[];
  onChoice: (index: number, change: Partial<GroupChoice>) => void;
}

const BADGE = {
  version: 'cleanup.kindVersion',
  fix: 'cleanup.kindFix',
  variant: 'cleanup.kindVariant',
  duplicate: 'cleanup.kindDuplicate',
} as const;

const APPLY_CHIP = { version: 'cleanup.merge', duplicate: 'cleanup.sortOut', fix: 'cleanup.link', variant: 'cleanup.link' } as const;

export function GroupsPage({ groups, choices, onChoice }: GroupsPageProps) {
  const { t } = useTranslation();
  return (
    <section className="cw-page">
      <h3 className="cw-page-title">{t('cleanup.groupsTitle')}</h3>
      <p className="cw-lead">{t('cleanup.groupsLead')}</p>
      <ul className="cw-list">
        {groups.map((g, i) => {
          const choice = choices[i];
          return (
            <li key={`${g.kind}-${g.keepId}-${g.otherId}`} className="cw-group-row">
              <div className="cw-group-text">
                <p className="cw-group-line">
                  <span className={`cw-badge cw-kind-${g.kind}`}>{t(BADGE[g.kind])}</span>
                  {g.kind === 'version' && <b className="cw-keep">{g.keepName}</b>}
                  <span className="cw-sentence">
                    <GroupSentence group={g} />
                  </span>
                </p>
                <p className="cw-file cw-dim">{g.otherFilename}</p>
                {g.kind === 'fix' && choice.apply && (
                  <label className="cw-archive">
                    <input type="checkbox" checked={choice.archive} onChange={(e) => onChoice(i, { archive: e.target.checked })} />
                    {t('cleanup.archiveOriginal')}
                  </label>
                )}
              </div>
              <div className="cw-choice" role="group" aria-label={g.otherName}>
                <button type="button" className="cw-chip" aria-pressed={choice.apply} onClick={() => onChoice(i, { apply: true })}>
                  {t(APPLY_CHIP[g.kind])}
                </button>
                <button type="button" className="cw-chip" aria-pressed={!choice.apply} onClick={() => onChoice(i, { apply: false })}>
                  {t('cleanup.different')}
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

/** The sentence of a row; names and labels are values, drawn as text. */
function GroupSentence({ group: g }: { group: CleanupGroupRow }) {
  const { t } = useTranslation();
  switch (g.kind) {
    case 'version':
      return (
        <Trans
          i18nKey="cleanup.groupVersion"
          values={{ keep: versionLabel(g.keepLabel, t), other: versionLabel(g.otherLabel, t) }}
        />
      );
    case 'fix':
      return <Trans i18nKey="cleanup.groupFix" values={{ other: g.otherName, keep: g.keepName }} />;
    case 'duplicate':
      return <Trans i18nKey="cleanup.groupDuplicate" values={{ keep: g.keepFilename }} />;
    case 'variant':
      return <Trans i18nKey="cleanup.groupVariant" values={{ other: g.otherName, label: g.variantLabel ?? '', keep: g.keepName }} />;
  }
}

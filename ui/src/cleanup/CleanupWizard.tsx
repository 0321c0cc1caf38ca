// The guided tidy-up: an analysis, an overview, up to four steps the user
// applies or skips (names, categories, versions and fixes, favourites), and
// a summary from which the whole opening can be undone. Everything applied
// in one opening is one cleanup pass: the first apply sends `newPass` true,
// every later one false, also after a failed first one. One command runs at
// a time; meanwhile the footer, "Later" and Escape do nothing.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  analyzeCleanup,
  applyCleanupCategories,
  applyCleanupFavorites,
  applyCleanupGroups,
  applyCleanupNames,
  undoCleanup,
  type CleanupAnalysis,
  type GroupResult,
  type UndoResult,
} from '../api/commands';
import { ErrorNotice } from '../common/ErrorNotice';
import { errorText } from '../common/errorText';
import { inBatches, type Progress } from '../common/progress';
import { WorkProgress } from '../common/WorkProgress';
import { firstFocus, Modal } from '../common/Modal';
import { useBusyAction } from '../library/dialogs/useBusyAction';
import { useLibrary, useLibraryStore } from '../library/store/useLibrary';
import { CategoriesPage } from './CategoriesPage';
import { DonePage, OverviewPage } from './EndPages';
import { FavoritesPage, type FavoritesState } from './FavoritesPage';
import { GroupsPage } from './GroupsPage';
import { NamesPage } from './NamesPage';
import { useNamePreview } from './useNamePreview';
import {
  addTotals,
  backTarget,
  countsAnything,
  favoriteCandidates,
  groupOutcome,
  groupPicks,
  initialGroupChoice,
  initialNameEdit,
  itemOutcome,
  nameChoice,
  NO_TOTALS,
  pageAfter,
  stepList,
  summaryText,
  toggleChosen,
  type GroupChoice,
  type NameEdit,
  type Outcome,
  type StepKey,
  type WizardPage,
} from './wizardLogic';
import './cleanupWizard.css';

export interface CleanupWizardProps {
  onClose: () => void;
  /** Something was applied or undone: the library and the in-game status are read again. */
  onChanged: () => void;
}

export function CleanupWizard({ onClose, onChanged }: CleanupWizardProps) {
  const { t } = useTranslation();
  const library = useLibraryStore();
  const { categories } = useLibrary();
  const [analysis, setAnalysis] = useState<CleanupAnalysis | null>(null);
  const [page, setPage] = useState<WizardPage>('overview');
  const [error, setError] = useState('');
  const { busy, busyRef, run } = useBusyAction(setError);

  const [edits, setEdits] = useState<Map<number, NameEdit>>(new Map());
  const [picks, setPicks] = useState<Map<number, string | null>>(new Map());
  const [groupChoices, setGroupChoices] = useState<GroupChoice[]>([]);
  const [favorites, setFavorites] = useState<FavoritesState>(() => ({
    maps: null,
    chosen: [],
    filter: null,
    playlistName: t('cleanup.firstPlaylist'),
  }));
  const favoritesAsked = useRef(false);

  const passStarted = useRef(false);
  const [applied, setApplied] = useState<StepKey[]>([]);
  const [totals, setTotals] = useState(NO_TOTALS);
  const [problems, setProblems] = useState<string[]>([]);
  const [playlist, setPlaylist] = useState<string | null>(null);
  const [changed, setChanged] = useState(false);
  const [undo, setUndo] = useState<UndoResult | null>(null);
  // The groups step runs in batches with its count shown; the answers of a
  // run that stopped part-way stay, and the next try sends only the rest.
  const [progress, setProgress] = useState<Progress | null>(null);
  const groupResults = useRef<GroupResult[]>([]);

  const steps = analysis ? stepList(analysis) : [];
  const names = analysis?.names ?? [];
  const previews = useNamePreview(names, edits);

  useEffect(() => {
    let live = true;
    // The categories' names and colours come with the library's listing.
    void library.ensureLoaded();
    analyzeCleanup().then(
      (a) => {
        if (!live) return;
        setAnalysis(a);
        setEdits(new Map(a.names.map((r) => [r.mapId, initialNameEdit(r)])));
        setPicks(new Map(a.categories.map((r) => [r.mapId, r.preselected])));
        setGroupChoices(a.groups.map(initialGroupChoice));
      },
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [library]);

  // The favourites come from the library's own listing, read once it has
  // taken in what the earlier steps changed.
  useEffect(() => {
    if (page !== 'favorites' || favoritesAsked.current) return;
    favoritesAsked.current = true;
    void (async () => {
      await library.ensureLoaded();
      await library.settled();
      const { maps, error: failed } = library.getSnapshot();
      if (failed !== '' || maps === null) {
        setError(failed);
        return;
      }
      const candidates = favoriteCandidates(maps);
      setFavorites((f) => ({ ...f, maps: candidates, chosen: candidates.filter((m) => m.favorite).map((m) => m.id) }));
    })();
  }, [page, library]);

  // A new page, and the overview once the analysis arrived, take the focus
  // to their first control, as a newly opened sheet does.
  const body = useRef<HTMLDivElement>(null);
  const shown = `${page}/${analysis !== null}`;
  const shownBefore = useRef(shown);
  useLayoutEffect(() => {
    if (shownBefore.current === shown || !body.current) return;
    shownBefore.current = shown;
    const sheet = body.current.closest<HTMLElement>('.modal-sheet');
    if (sheet) (firstFocus(sheet) ?? sheet).focus();
  }, [shown]);

  const close = () => {
    if (!busyRef.current) onClose();
  };

  const go = (next: WizardPage) => {
    setError('');
    setPage(next);
  };

  /** Sends a step's command, adds up its answer and moves on; a failure stays on the page. */
  const apply = (step: StepKey, send: (newPass: boolean) => Promise<Outcome & { playlist?: string | null }>) =>
    run(async () => {
      const newPass = !passStarted.current;
      passStarted.current = true;
      const outcome = await send(newPass);
      if (countsAnything(outcome.counts)) setChanged(true);
      setTotals((sum) => addTotals(sum, outcome.counts));
      setProblems((lines) => [...lines, ...outcome.problems]);
      if (outcome.playlist) setPlaylist(outcome.playlist);
      setApplied((done) => [...done, step]);
      onChanged();
      setPage(pageAfter(steps, step));
    });

  const applyNames = () =>
    apply('names', async (newPass) => {
      const choices = names.filter((r) => edits.get(r.mapId)?.ticked).map((r) => nameChoice(r, edits.get(r.mapId)!));
      return itemOutcome('names', await applyCleanupNames(choices, newPass), t);
    });

  const categoryPicks = () =>
    (analysis?.categories ?? []).flatMap((r) => {
      const category = picks.get(r.mapId);
      return category ? [{ mapId: r.mapId, category }] : [];
    });
  const applyCategories = () =>
    apply('categories', async (newPass) => itemOutcome('categories', await applyCleanupCategories(categoryPicks(), newPass), t));

  const applyGroups = () =>
    apply('groups', async (newPass) => {
      const groups = analysis?.groups ?? [];
      const sent = groupPicks(groups, groupChoices);
      const results = groupResults.current;
      const offset = results.length;
      let first = newPass;
      try {
        await inBatches(
          sent.slice(offset),
          async (batch) => {
            const answer = await applyCleanupGroups(batch, first);
            first = false;
            results.push(...answer);
            return answer;
          },
          (p) => setProgress({ done: offset + p.done, total: sent.length }),
        );
      } finally {
        setProgress(null);
      }
      return groupOutcome(groups, sent, results, t);
    });

  const applyFavorites = () =>
    apply('favorites', async (newPass) => {
      const answer = await applyCleanupFavorites(favorites.chosen, favorites.playlistName.trim(), newPass);
      return {
        counts: { favorites: answer.favorites, playlists: answer.playlist !== null ? 1 : 0 },
        problems: [],
        playlist: answer.playlist,
      };
    });

  const undoAll = () =>
    run(async () => {
      setUndo(await undoCleanup());
      onChanged();
    });

  const button = (label: string, onClick: () => void, primary = false, disabled = false) => (
    <button type="button" className={`btn${primary ? ' btn-primary' : ''}`} disabled={busy || disabled} onClick={onClick}>
      {label}
    </button>
  );
  const back = (step: StepKey) => {
    const to = backTarget(steps, step, applied);
    return to ? button(t('setup.back'), () => go(to)) : <span />;
  };
  const skip = (step: StepKey) => button(t('cleanup.skip'), () => go(step === 'favorites' ? 'done' : pageAfter(steps, step)));
  const next = (step: StepKey) => button(t('setup.next'), () => go(pageAfter(steps, step)), true);

  let content: ReactNode;
  let footer: ReactNode;
  switch (page) {
    case 'overview':
      content = <OverviewPage analysis={analysis} steps={steps} error={error} />;
      footer =
        analysis && steps.length > 0 ? (
          <>
            <span />
            {button(t('setup.start'), () => go(steps[0]), true)}
          </>
        ) : (
          (analysis || error) && (
            <>
              <span />
              {button(t('common.close'), close, true)}
            </>
          )
        );
      break;
    case 'names': {
      const ticked = names.filter((r) => edits.get(r.mapId)?.ticked).length;
      content = (
        <NamesPage
          rows={names}
          edits={edits}
          previews={previews}
          categories={categories}
          onEdit={(id, change) => setEdits((m) => new Map(m).set(id, { ...m.get(id)!, ...change }))}
        />
      );
      footer = (
        <>
          {back('names')}
          <FooterEnd note={t('cleanup.keepNote')}>
            {ticked === 0 ? (
              next('names')
            ) : (
              <>
                {skip('names')}
                {button(t('cleanup.applyNames', { count: ticked }), () => void applyNames(), true)}
              </>
            )}
          </FooterEnd>
        </>
      );
      break;
    }
    case 'categories': {
      const rows = analysis?.categories ?? [];
      const count = categoryPicks().length;
      content = (
        <CategoriesPage
          rows={rows}
          picks={picks}
          categories={categories}
          onPick={(id, category) => setPicks((m) => new Map(m).set(id, category))}
        />
      );
      footer = (
        <>
          {back('categories')}
          <FooterEnd note={t('cleanup.categoryCount', { count, total: rows.length })}>
            {count === 0 ? (
              next('categories')
            ) : (
              <>
                {skip('categories')}
                {button(t('cleanup.applyCategories', { count }), () => void applyCategories(), true)}
              </>
            )}
          </FooterEnd>
        </>
      );
      break;
    }
    case 'groups':
      content = progress ? (
        <WorkProgress label={t('cleanup.applyingGroups')} progress={progress} />
      ) : (
        <GroupsPage
          groups={analysis?.groups ?? []}
          choices={groupChoices}
          onChoice={(i, change) => setGroupChoices((list) => list.map((c, at) => (at === i ? { ...c, ...change } : c)))}
        />
      );
      footer = (
        <>
          {back('groups')}
          <FooterEnd>
            {skip('groups')}
            {button(t('cleanup.applyGroups'), () => void applyGroups(), true)}
          </FooterEnd>
        </>
      );
      break;
    case 'favorites': {
      const count = favorites.chosen.length;
      content = (
        <FavoritesPage
          state={favorites}
          categories={categories}
          onChange={(change) => setFavorites((f) => ({ ...f, ...change }))}
          onToggle={(id) => setFavorites((f) => ({ ...f, chosen: toggleChosen(f.chosen, id) }))}
        />
      );
      footer = (
        <>
          {back('favorites')}
          <FooterEnd note={t('cleanup.chosen', { count })}>
            {skip('favorites')}
            {button(
              t('cleanup.applyFavorites', { count }),
              () => void applyFavorites(),
              true,
              count === 0 || favorites.playlistName.trim() === '',
            )}
          </FooterEnd>
        </>
      );
      break;
    }
    case 'done':
      content = <DonePage summary={summaryText(totals, playlist, t)} problems={problems} changed={changed} undo={undo} />;
      footer = (
        <>
          {changed && !undo ? button(t('cleanup.undoAll'), () => void undoAll()) : <span />}
          {button(t('common.close'), close, true)}
        </>
      );
      break;
  }

  const stepAt = page === 'overview' || page === 'done' ? -1 : steps.indexOf(page);
  const nothingToDo = page === 'overview' && ((analysis !== null && steps.length === 0) || (analysis === null && error !== ''));
  return (
    <Modal label={t('cleanup.title')} onClose={close} backdropCloses={false} className="setup-sheet cw-sheet">
      <div className="modal-header modal-header-row">
        <h2 className="setup-title">
          {t('cleanup.title')}
          {stepAt >= 0 && (
            <>
              {' · '}
              <span className="setup-step-count">{t('setup.step', { n: stepAt + 1, total: steps.length })}</span>
            </>
          )}
        </h2>
        {page !== 'done' && !nothingToDo && (
          <button type="button" className="btn btn-plain" disabled={busy} onClick={close}>
            {t('setup.later')}
          </button>
        )}
      </div>
      {stepAt >= 0 && (
        <ol className="cw-progress" aria-hidden="true" style={{ gridTemplateColumns: `repeat(${steps.length}, 1fr)` }}>
          {steps.map((s, i) => (
            <li key={s} className={i < stepAt ? 'done' : i === stepAt ? 'current' : undefined} />
          ))}
        </ol>
      )}
      <div className="modal-body cw-body" data-page={page} ref={body}>
        {content}
        <ErrorNotice message={error} />
      </div>
      {footer && <div className="modal-footer">{footer}</div>}
    </Modal>
  );
}

/** The right side of a footer: a note, then the buttons. */
function FooterEnd({ note, children }: { note?: string; children: ReactNode }) {
  return (
    <div className="cw-footer-end">
      {note && <span className="cw-footer-note">{note}</span>}
      {children}
    </div>
  );
}

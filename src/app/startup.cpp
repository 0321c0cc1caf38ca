#include "app/startup.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "backup/restore_at_start.hpp"
#include "cleanup/pass.hpp"
#include "core/folders.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

StartupProblem problem_from(const Error& e, const fs::path& path) {
  StartupProblem p;
  switch (e.kind()) {
    case ErrorKind::DbTooNew: p.kind = StartupProblemKind::TooNew; break;
    case ErrorKind::DataMove: p.kind = StartupProblemKind::MoveFailed; break;
    default: p.kind = StartupProblemKind::Failed; break;
  }
  p.db_path = path.string();
  p.detail = e.display();
  return p;
}

namespace {
// The catalog stays closed; the interface shows `e` and reveals `path`.
void register_problem(Bridge& bridge, const Error& e, const fs::path& path) {
  bridge.register_startup(StartupState{path, problem_from(e, path)});
}

// A failed take-over. An earlier catalog SQLite cannot read is named as the
// file it is; any other failure is one of moving the data from the earlier
// folder.
void register_take_over_problem(Bridge& bridge, Error cause, const fs::path& legacy, const fs::path& data_dir) {
  log::error("quorvik_lib", "Datenumzug fehlgeschlagen: {}", cause.display());
  if (db::is_unreadable_file(cause))
    register_problem(bridge, cause, folders::catalog_path(legacy));
  else
    register_problem(bridge, Error::data_move(legacy.string(), data_dir.string(), cause.display()), legacy);
}

// The allocator keeps a pool per arena, and by default hands every thread
// that allocates at once an arena of its own (up to eight per core). An
// answer of ten thousand maps built on whichever worker takes the call then
// leaves its peak in that worker's pool: the serving process grew to about
// 480 MiB after 20 listings of 10,000 maps. The commands' catalog work is
// serialised on the one connection anyway, so two arenas cost no speed (the
// listing bench measured the same times) and keep it near 110 MiB. A value
// the user sets in MALLOC_ARENA_MAX is left as it is.
void limit_allocator_arenas() {
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 2);
}
}  // namespace

std::optional<PreStart> start_up() {
  // Before any thread of ours is started.
  limit_allocator_arenas();
  log::install(platform::process_env_lookup());
  return start_up_data(folders::system_lookups());
}

std::optional<PreStart> start_up_data(const folders::Lookups& sys) {
  PreStart pre;
  auto dir = folders::resolve_data_dir(sys);
  if (!dir) return pre;  // the setup step fails on the same folder
  pre.data_dir = *dir;

  // Complete or discard a restore prepared by an earlier run. A failure is
  // only logged: the setup step tries again and reports it. It goes before
  // the take-over, which waits while a restore is prepared.
  if (auto restored = backup::restore_pending_before_start(*dir); !restored) {
    log::error("quorvik_lib", "Wiederherstellen vor dem Start fehlgeschlagen: {}", restored.error().display());
  } else if (*restored) {
    log::info("quorvik_lib", "Sicherung eingesetzt, bisherige Daten in {}", (*restored)->string());
  }

  // Take the catalog, pictures and the web view's local storage over from
  // an earlier release's folder. A failure is the setup step's to report.
  pre.legacy_dir = data_move::earlier_data_folder(*dir);
  std::optional<data_move::WebviewFolders> webview;
  if (auto local = folders::local_app_data(sys)) webview = data_move::webview_folders(*local, pre.legacy_dir);
  pre.take_over = data_move::move_if_needed(*dir, pre.legacy_dir, webview);
  if (pre.take_over && pre.take_over->kind == data_move::MoveOutcome::Kind::Busy) {
    log::info("quorvik_lib", "Ein anderer Start übernimmt gerade die Daten, dieser endet");
    return std::nullopt;
  }
  return pre;
}

Status setup(Bridge& bridge, PreStart pre, const SetupFolders& folders) {
  // The data folder: the folder of the catalog file.
  auto resolved = folders.data_dir();
  if (!resolved) return Error::config("app_data_dir: " + resolved.error().display());
  const fs::path catalog = *resolved / "catalog.db";
  const fs::path data_dir = catalog.parent_path();
  if (data_dir.empty()) return Error::config("app_data_dir has no parent folder");

  // The take-over: start-up's, or repeated here for another data folder
  // (without the web view's storage, which start-up alone carries).
  fs::path legacy;
  Result<data_move::MoveOutcome> take_over = data_move::MoveOutcome::not_needed();
  if (pre.data_dir && *pre.data_dir == data_dir) {
    legacy = std::move(pre.legacy_dir);
    take_over = std::move(pre.take_over);
  } else {
    if (pre.data_dir) {
      log::warn("quorvik_lib::data_move", "Datenordner weicht ab ({} statt {}), Umzug hier", pre.data_dir->string(),
                data_dir.string());
    }
    legacy = data_move::earlier_data_folder(data_dir);
    take_over = data_move::move_if_needed(data_dir, legacy, std::nullopt);
  }
  if (!take_over) {
    register_take_over_problem(bridge, std::move(take_over).error(), legacy, data_dir);
    return {};
  }
  if (take_over->kind == data_move::MoveOutcome::Kind::Moved) {
    log::info("quorvik_lib", "Daten aus {} übernommen ({} Bildpfade umgeschrieben)", legacy.string(),
              take_over->rewritten);
  } else if (take_over->kind == data_move::MoveOutcome::Kind::Busy) {
    log::info("quorvik_lib", "Ein anderer Start übernimmt gerade die Daten, dieser endet");
    // The other start goes on with the take-over; this one ends at once,
    // its window with it. Nothing of ours needs winding down.
    std::fflush(nullptr);
    std::_Exit(0);
  }

  // The restore before start, again: normally start-up completed it. A
  // failure leaves the catalog closed, with the data folder as the problem.
  if (auto restored = backup::restore_pending_before_start(data_dir); !restored) {
    log::error("quorvik_lib", "Wiederherstellen fehlgeschlagen: {}", restored.error().display());
    register_problem(bridge, restored.error(), data_dir);
    return {};
  } else if (*restored) {
    log::info("quorvik_lib", "Sicherung eingesetzt, bisherige Daten in {}", (*restored)->string());
  }

  // Held before the catalog opens and for the program's life: a restore
  // completed by another start meanwhile would move the catalog away under
  // it. Without the lock file the program runs all the same.
  auto hold = backup::hold_data_folder(data_dir);
  if (!hold) log::warn("quorvik_lib", "Datenordner nicht gesperrt: {}", hold.error().display());

  // The catalog.
  log::info("quorvik_lib", "Opening DB at {}", catalog.string());
  auto db = db::Db::open(catalog);
  if (!db) {
    log::error("quorvik_lib", "DB lässt sich nicht öffnen: {}", db.error().display());
    register_problem(bridge, db.error(), catalog);
    return {};
  }

  // A tidy-up pass cut off by a crash or a kill still holds the previous
  // journal aside: settled before any command can read or begin a pass.
  if (Status settled = (*db)->with([](db::Conn& c) { return cleanup::settle_cut_off_pass(c); }); !settled)
    log::error("quorvik_lib::cleanup", "Abgebrochener Aufräum-Durchgang nicht abgeschlossen: {}",
               settled.error().display());

  // Ready: both states.
  bridge.register_startup(StartupState{catalog, std::nullopt});
  auto state = std::make_unique<AppState>();
  state->downloads_dir = folders.downloads_dir();
  state->data_dir = data_dir;
  state->db = std::shared_ptr<db::Db>(std::move(*db));
  if (hold) state->data_folder_hold.emplace(std::move(*hold));
  bridge.register_app(std::move(state));
  return {};
}

}  // namespace vantrel::app

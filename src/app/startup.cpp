#include "app/startup.hpp"

#include <malloc.h>

#include <cstdlib>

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
  PreStart pre;
  auto dir = folders::resolve_data_dir();
  if (!dir) return pre;  // the setup step fails on the same folder
  pre.data_dir = *dir;

  // Complete or discard a restore prepared by an earlier run: comes with the
  // backup subsystem (restore_pending_before_start; a failure is only logged).

  // Choose the former data folder and take the catalog, pictures and the web
  // view's local storage over from it under the take-over lock: comes with
  // the backup subsystem (migrate_legacy_folders, apply_pending_move; when
  // another start holds the lock, log it and return nothing).

  return pre;
}

Status setup(Bridge& bridge, PreStart pre, const SetupFolders& folders) {
  // The data folder: the folder of the catalog file.
  auto resolved = folders.data_dir();
  if (!resolved) return Error::config("app_data_dir: " + resolved.error().display());
  const fs::path catalog = *resolved / "catalog.db";
  const fs::path data_dir = catalog.parent_path();
  if (data_dir.empty()) return Error::config("app_data_dir has no parent folder");

  // The take-over of a former data folder (repeated here when start-up
  // saw another data folder, without the web view's storage): comes with the
  // backup subsystem. Its failure becomes the problem `moveFailed` (or
  // `failed` for an unreadable former catalog) and ends the step here.
  if (pre.data_dir && *pre.data_dir != data_dir) {
    log::warn("quorvik_lib::data_move", "Datenordner weicht ab ({} statt {}), Umzug hier", pre.data_dir->string(),
             data_dir.string());
  }

  // The restore before start: comes with the backup subsystem. Its
  // failure becomes a problem with the data folder's path and leaves the
  // catalog closed.

  // The catalog.
  log::info("quorvik_lib", "Opening DB at {}", catalog.string());
  auto db = db::Db::open(catalog);
  if (!db) {
    log::error("quorvik_lib", "DB lässt sich nicht öffnen: {}", db.error().display());
    StartupState st;
    st.reveal_path = catalog;
    st.problem = problem_from(db.error(), catalog);
    bridge.register_startup(std::move(st));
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
  bridge.register_app(std::move(state));
  return {};
}

}  // namespace vantrel::app

#include "cleanup/commands.hpp"

#include "cleanup/analysis.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/undo.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"
#include "library/library_lock.hpp"
#include "library/placement.hpp"

namespace vantrel::cleanup::commands {
namespace {

Result<db::Db*> catalog(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  return state.db.get();
}

}  // namespace

Result<command::Bytes> analyze_cleanup(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(Analysis a, cleanup_analysis(*d));
  return command::Bytes{analysis_json(a), "application/json"};
}

Result<command::Json> get_cleanup_undo_count(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(Journal journal, d->with([](db::Conn& c) { return load_journal(c); }));
  return command::Json(undo_count(journal));
}

Result<command::Json> undo_cleanup(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  const auto ugc = folders::resolve_ugc_folder();
  return library::with_library_lock(state, [&] {
    return placement::with_resync(*d, ugc, [&]() -> Result<command::Json> {
      VT_TRY_ASSIGN(UndoResult r, undo_last(*d, ugc));
      command::Json o = command::Json::object();
      o["restored"] = r.restored;
      o["kept"] = r.kept;
      o["problems"] = r.problems;
      return o;
    });
  });
}

}  // namespace vantrel::cleanup::commands

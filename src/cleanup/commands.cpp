#include "cleanup/commands.hpp"

#include "cleanup/journal.hpp"
#include "db/db.hpp"

namespace vantrel::cleanup::commands {
namespace {

Result<db::Db*> catalog(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  return state.db.get();
}

}  // namespace

Result<command::Json> get_cleanup_undo_count(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  VT_TRY_ASSIGN(Journal journal, d->with([](db::Conn& c) { return load_journal(c); }));
  return command::Json(undo_count(journal));
}

}  // namespace vantrel::cleanup::commands

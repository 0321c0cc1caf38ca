#include "cleanup/commands.hpp"

#include "cleanup/analysis.hpp"

namespace vantrel::cleanup::commands {

Result<command::Bytes> analyze_cleanup(AppState& state, const command::Args&) {
  if (!state.db) return Error::db("catalog not open");
  VT_TRY_ASSIGN(Analysis a, cleanup_analysis(*state.db));
  return command::Bytes{analysis_json(a), "application/json"};
}

}  // namespace vantrel::cleanup::commands

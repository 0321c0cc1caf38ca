#pragma once
// What the map records' command handlers share: the catalog of the state,
// the library lock around file work, null answers, and the readers of the
// records the interface sends (each refusal is the bridge's argument error).
#include <optional>

#include "core/command.hpp"
#include "db/map_writes.hpp"
#include "db/variants.hpp"
#include "library/library_lock.hpp"

namespace vantrel::maps::commands {

inline Result<db::Db*> catalog(AppState& state) {
  if (!state.db) return Error::db("catalog not open");
  return state.db.get();
}

// Runs `body` under the library lock: the work lock of every command that
// moves map files or changes what the game sees.
template <class F>
auto locked(AppState& s, F&& body) {
  return library::with_library_lock(s, std::forward<F>(body));
}

inline Result<command::Json> null_or(Status s) {
  if (!s) return std::move(s).error();
  return command::Json();
}

// {"mode": "auto" | "none" | "set", "name": text for set}.
Result<db::CategoryChoice> category_choice_from(const command::Args& args, std::string_view key,
                                                const nlohmann::json& v);
// The edit dialog's record under `key`.
Result<db::MapMetadataUpdate> metadata_update_from(const command::Args& args, std::string_view key);
// {"label": text, "fix": bool (false), "of": id or null}.
Result<db::VariantUpdate> variant_update_from(const command::Args& args, std::string_view key);

}  // namespace vantrel::maps::commands

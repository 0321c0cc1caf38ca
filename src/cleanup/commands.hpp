#pragma once
// Thin command handlers of the cleanup: read the arguments, call the
// cleanup, shape the answer.
#include <vector>

#include "cleanup/rename_by_scheme.hpp"
#include "core/command.hpp"

namespace vantrel::cleanup::commands {

// A list of per-map results as [{id, ok, filename, error}], keys in this
// order; shared with the bulk rename.
command::Json item_results_json(const std::vector<ItemResult>& results);

// `preview_cleanup_names` {choices}: {"<map id>": file name} in choice
// order, maps that are gone left out. Reads only: no work lock.
Result<command::Json> preview_cleanup_names(AppState& state, const command::Args& args);
// `apply_cleanup_names` {choices, newPass} and `apply_cleanup_categories`
// {picks, newPass}: a list of per-map results, under the library lock. The
// categories step re-syncs the game's folder around its work when the game
// sees maps by categories (and the folder was in line before).
Result<command::Json> apply_cleanup_names(AppState& state, const command::Args& args);
Result<command::Json> apply_cleanup_categories(AppState& state, const command::Args& args);

// `analyze_cleanup`: the analysis record as JSON text, keys in their
// documented order. Reads only: no work lock, the connection lock per read.
Result<command::Bytes> analyze_cleanup(AppState& state, const command::Args& args);
// `apply_cleanup_groups` (picks, newPass): one {otherId, ok, error} per
// pick, in pick order. A pick is an object of its keys or an array of its
// four or five values; a bad pick fails the command before anything is done.
Result<command::Json> apply_cleanup_groups(AppState& state, const command::Args& args);
// `apply_cleanup_favorites` (mapIds, playlistName, newPass):
// {favorites, playlist}.
Result<command::Json> apply_cleanup_favorites(AppState& state, const command::Args& args);
// `get_cleanup_undo_count`: how many maps an undo of the last tidy-up would
// reset; 0 without a journal, the journal's error when it does not read. It
// only reads, so it takes no work lock.
Result<command::Json> get_cleanup_undo_count(AppState& state, const command::Args& args);
// `undo_cleanup`: {restored, kept, problems}; under the library lock, with
// the game's folder re-synced when it matched the selection before.
Result<command::Json> undo_cleanup(AppState& state, const command::Args& args);

}  // namespace vantrel::cleanup::commands

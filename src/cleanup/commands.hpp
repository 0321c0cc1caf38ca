#pragma once
// Thin command handlers of the cleanup: read the arguments, call the
// cleanup, shape the answer.
#include "core/command.hpp"

namespace vantrel::cleanup::commands {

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

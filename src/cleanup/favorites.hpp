#pragma once
// The favourites step of the tidy-up: the maps the user picked go into a new
// playlist of the name given and become favourites. The journal records the
// playlist and the maps newly marked (one step per pass: a second one
// replaces the first), so that the undo takes them back. The caller holds
// the library lock and re-syncs the game's folder afterwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

struct FavoritesOutcome {
  uint64_t favorites = 0;               // maps this step newly marked
  std::optional<std::string> playlist;  // the trimmed name of the playlist made; none without maps
};

// No ids: nothing is done. Otherwise the trimmed name must not be empty
// ("Please give the playlist a name.") and must pass the playlist checks.
// The playlist, its members and the marks are separate writes: after an
// error the ones made stay, without a journal step.
Result<FavoritesOutcome> apply_favorites_step(db::Db& db, const std::vector<int64_t>& map_ids,
                                              std::string_view playlist_name);

// The command's work inside its pass: begin, the step, end (also after the
// step failed; a failing end replaces the result).
Result<FavoritesOutcome> apply_cleanup_favorites(db::Db& db, const std::vector<int64_t>& map_ids,
                                                 std::string_view playlist_name, bool new_pass);

}  // namespace vantrel::cleanup

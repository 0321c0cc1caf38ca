#pragma once
// The in-game selection: reading it, storing a new one and aligning the
// folder at once, and previews of what a selection would do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/map_record.hpp"
#include "library/placement.hpp"

namespace vantrel::selection {

Result<db::PubgSelection> get_pubg_selection(db::Db& db);

// Plan, guard, store, align. The caller holds the library lock. `playlist`
// none: all maps.
Result<placement::AlignOutcome> select_playlist(db::Db& db, const std::filesystem::path& ugc,
                                                std::optional<int64_t> playlist);
Result<placement::AlignOutcome> select_categories(db::Db& db, const std::filesystem::path& ugc,
                                                  const std::vector<std::string>& names);

Result<placement::PlacementPreview> preview_selection(db::Db& db, const std::filesystem::path& ugc,
                                                      std::optional<int64_t> playlist);
Result<placement::PlacementPreview> preview_categories(db::Db& db, const std::filesystem::path& ugc,
                                                       const std::vector<std::string>& names);
Result<placement::PlacementPreview> preview_placement(db::Db& db, const std::filesystem::path& ugc);

}  // namespace vantrel::selection

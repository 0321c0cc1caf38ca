#pragma once
// The bulk rename shared by `rename_many` and the tidy-up's name step:
// every given map to its proposed name, in passes, so that a map whose name
// another map of the batch still holds gets it once that map has moved on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

// One map's outcome, as JSON {id, ok, filename, error}.
struct ItemResult {
  int64_t id = 0;
  bool ok = false;
  std::string filename;  // the new name when ok, else the present one ("" for a map gone)
  std::optional<std::string> error;
};

// The renames committed together: each commit writes this many rows in one
// transaction (under 10 ms of the catalog's lock), and a kill leaves at
// most this many files under new names for the rescan to find by their
// content. Each commit waits on two syncs (the folders' and the catalog's).
inline constexpr std::size_t kRenamesPerCommit = 250;

// Results in the order of the ids; ids without a map are left out. The
// library is read once for the whole batch; a read error ends the work (the
// renames committed before it stay, the others are moved back).
Result<std::vector<ItemResult>> rename_maps_by_scheme(db::Db& db, const std::filesystem::path& ugc,
                                                      const std::vector<int64_t>& ids,
                                                      std::size_t per_commit = kRenamesPerCommit);

}  // namespace vantrel::cleanup

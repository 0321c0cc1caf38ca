#pragma once
// The favourites and the quick collection, a scratch playlist. Member changes
// run inside the placement re-sync (the caller holds the library lock).
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::favourites {

Status set_favorite(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, bool on);
Status set_quick_collection(db::Db& db, const std::filesystem::path& ugc, const std::vector<int64_t>& map_ids,
                            bool on);
Status clear_quick_collection(db::Db& db, const std::filesystem::path& ugc);
// A new playlist with the quick collection's members; the collection keeps them.
Result<int64_t> save_quick_as_playlist(db::Db& db, std::string_view name);

}  // namespace vantrel::favourites

#pragma once
// Playlist work of the commands: the list, names, themes, copies, the
// archived set, orders and members. Member changes and deleting run inside
// the placement re-sync (the caller holds the library lock); the rest works on
// the catalog alone.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::playlists {

Result<std::vector<db::PlaylistInfo>> list(db::Db& db);
Result<int64_t> create(db::Db& db, std::string_view name);
Status rename(db::Db& db, int64_t id, std::string_view name);
Status set_theme(db::Db& db, int64_t id, std::optional<int64_t> category_id);
Result<int64_t> duplicate(db::Db& db, int64_t id);
Status set_archived(db::Db& db, int64_t id, bool archived);
Status reorder(db::Db& db, const std::vector<int64_t>& ids);

// With the placement re-sync.
Status remove(db::Db& db, const std::filesystem::path& ugc, int64_t id);
Status reorder_maps(db::Db& db, const std::filesystem::path& ugc, int64_t playlist_id,
                    const std::vector<int64_t>& map_ids);
Status add_maps(db::Db& db, const std::filesystem::path& ugc, int64_t playlist_id,
                const std::vector<int64_t>& map_ids);
Status remove_maps(db::Db& db, const std::filesystem::path& ugc, int64_t playlist_id,
                   const std::vector<int64_t>& map_ids);

// Members of a playlist by member position: those in the trash (`trashed`)
// or those of any other status. The caller holds the lock.
Result<std::vector<int64_t>> playlist_map_ids(db::Conn& c, int64_t playlist_id, bool trashed);

// The name of the n-th copy of `base` (n from 1), at most 40 characters.
std::string copy_name(std::string_view base, int n);

}  // namespace vantrel::playlists

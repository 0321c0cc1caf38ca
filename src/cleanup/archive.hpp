#pragma once
// Moving a map into the archive and back: the cores of `archive_map` and
// `unarchive_map`, shared with the tidy-up's group step and its undo. The
// caller holds the library lock and re-syncs the game's folder afterwards.
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::archive {

// The file (from the UGC folder, `_Standby` or `_Trash` by the map's status)
// goes into `_Archive` under its stem name, else its present name; an
// archived map is left alone; a file already in `_Archive` under its name
// only changes the record.
Status move_to_archive(db::Db& db, const std::filesystem::path& ugc, int64_t map_id);
// The file goes back into the UGC folder under its in-game, stem or present
// name, the first free; a map that is not archived is left alone; a file
// already in the UGC folder under its name only changes the record.
Status return_from_archive(db::Db& db, const std::filesystem::path& ugc, int64_t map_id);
// The same for a record the caller read: an undo of many maps reads the
// library once, where a record per map would read every map's names.
Status return_from_archive(db::Db& db, const std::filesystem::path& ugc, const db::MapRecord& map);

}  // namespace vantrel::archive

/*
 * Moves a map's file between the folder its status gives and `_Archive`, and keeps the record in
 * step with the disk. Both directions run the same course: stop when the status already fits, look
 * for the file where the record says it is, pick a free name in the target folder, then hand file,
 * name and status to one move. A file that is missing at the source but lies at the target under
 * its recorded name gets only its record written. In neither place, the call ends in a user error.
 */
#include "cleanup/archive.hpp"

#include <fmt/format.h>

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"
#include "library/placement.hpp"
#include "maps/rename.hpp"
#include "maps/status_moves.hpp"
#include "platform/files.hpp"

namespace vantrel::archive {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::archive";

Result<db::MapRecord> read_map(db::Db& db, int64_t id) {
  VT_TRY_ASSIGN(auto map, db::get_map(db, id));
  if (!map) return Error::user(fmt::format("Map {} nicht gefunden.", id), fmt::format("Map {} not found.", id));
  return std::move(*map);
}

// Only the comparison with Archived reaches the row: every other status is passed on as "not
// archived".
Status record_only(db::Db& db, int64_t id, std::string_view name, db::MapStatus status) {
  return db.with([&](db::Conn& c) { return db::restore_map_row(c, id, name, status == db::MapStatus::Archived); });
}

}  // namespace

Status move_to_archive(db::Db& db, const fs::path& ugc, int64_t map_id) {
  VT_TRY_ASSIGN(db::MapRecord map, read_map(db, map_id));
  if (map.status == db::MapStatus::Archived) return {};
  auto from = platform::join_child(rename::map_folder(ugc, map), map.filename);
  if (regular_file_at(from)) {
    VT_TRY_ASSIGN(fs::path folder, status_folder_ready(ugc, placement::kArchive));
    VT_TRY_ASSIGN(auto name, db.with([&](db::Conn& c) {
                    // The stem name is offered before the present one. No name at all ends in a
                    // conflict error before the move is called.
                    return pick_free_name(c, folder, map_id, {map.stem_filename, map.filename});
                  }));
    if (!name) return conflict_error(map.filename);
    return move_with_status(db, ugc, map_id, *from, folder / *name, *name, db::MapStatus::Archived, kTarget);
  }
  if (regular_file_at(platform::join_child(ugc / placement::kArchive, map.filename)))
    return record_only(db, map_id, map.filename, db::MapStatus::Archived);
  return Error::user(fmt::format("„{}“ liegt nicht im UGC-Ordner.", map.filename),
                     fmt::format("“{}” is not in the UGC folder.", map.filename));
}

Status return_from_archive(db::Db& db, const fs::path& ugc, int64_t map_id) {
  VT_TRY_ASSIGN(db::MapRecord map, read_map(db, map_id));
  return return_from_archive(db, ugc, map);
}

Status return_from_archive(db::Db& db, const fs::path& ugc, const db::MapRecord& map) {
  const int64_t map_id = map.id;
  if (map.status != db::MapStatus::Archived) return {};
  VT_TRY_ASSIGN(fs::path archive, placement::checked_status_folder(ugc, placement::kArchive));
  auto from = platform::join_child(archive, map.filename);
  if (regular_file_at(from)) {
    VT_TRY_ASSIGN(auto name, db.with([&](db::Conn& c) {
                    // The in-game name goes first on the way back, so the map can return under
                    // another name than it had in the archive. The picked name serves both as
                    // target path and as the name given to the move.
                    return pick_free_name(c, ugc, map_id, {map.pubg_filename, map.stem_filename, map.filename});
                  }));
    if (!name) return conflict_error(map.filename);
    return move_with_status(db, ugc, map_id, *from, ugc / *name, *name, db::MapStatus::Installed, kTarget);
  }
  if (regular_file_at(platform::join_child(ugc, map.filename)))
    return record_only(db, map_id, map.filename, db::MapStatus::Installed);
  return Error::user(fmt::format("„{}“ liegt nicht im Archiv (_Archive).", map.filename),
                     fmt::format("“{}” is not in the archive (_Archive).", map.filename));
}

}  // namespace vantrel::archive

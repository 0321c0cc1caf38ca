#pragma once
// The trash of the library: moving a map's file into `_Trash` and back, the
// fold of a former `_Papierkorb` folder into `_Trash`, deleting trashed maps
// for good (their files go to the desktop's Trash, where the user can still
// get them back) and the automatic purge of old trash entries.
//
// Callers hold the library lock; each catalog step locks for itself and no
// lock is held across a file move.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::trash {

using Clock = std::chrono::system_clock;

// "2025-03-14T09:26:53Z": UTC, whole seconds (the fraction cut).
std::string now_rfc3339(Clock::time_point t);
// An RFC 3339 date-time (date, "T", "t" or a space, time with an optional
// fraction, "Z" or an offset; at least 19 characters) as a UTC instant.
std::optional<Clock::time_point> parse_rfc3339(std::string_view text);

// No entry at `path` (a failed look other than "not found" counts as one) and
// no map but `ignore` has its last component as file name.
bool name_is_free(db::Db& db, const std::filesystem::path& path, std::optional<int64_t> ignore);

// Folds `_Papierkorb` into `_Trash`; never fails, every problem is logged and
// its entry stays for the next run.
void migrate_trash_folder(db::Db& db, const std::filesystem::path& ugc);

Status move_to_trash(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, Clock::time_point now);
Status restore(db::Db& db, const std::filesystem::path& ugc, int64_t map_id);
// The same for a record the caller read (an undo reads the library once).
Status restore(db::Db& db, const std::filesystem::path& ugc, const db::MapRecord& map);

// Deletes a trashed map for good: its trash file and its kept version files
// go to the desktop's Trash, then the row, then its pictures that no other
// map refers to. `map` as the library listing gave it. The deletion is noted
// in the settings until it is done (see finish_interrupted_deletion).
Status delete_permanently(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures,
                          const db::MapRecord& map);
Status delete_permanently(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures,
                          int64_t map_id);

// Run by the rescan before it looks at the folders: a deletion for good cut
// off after a file went to the desktop's Trash is finished as the command
// would have finished it (the rest of the files, the row, the pictures); one
// cut off before any file went leaves the map in the trash. Only logs.
void finish_interrupted_deletion(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures);

struct DeleteOutcome {
  uint64_t deleted = 0;
  std::vector<std::string> problems;      // "{name}: {message}"
  std::vector<std::string> kept_files;    // file names of maps that stayed, lower-cased
};
// Each map in order; a failure is a problem text, never a stop.
DeleteOutcome delete_many(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures,
                          const std::vector<const db::MapRecord*>& maps);

// `empty_trash`: every trashed map of one read of the library, then the
// stray map files left in `_Trash`.
Result<DeleteOutcome> empty_trash(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures);

inline constexpr const char* kAutoPurgeKey = "trash.auto_purge";
inline constexpr std::chrono::seconds kPurgeAge{2592000};  // 30 days
// After a successful scan: with the setting on, the maps trashed at or
// before `now` minus 30 days go for good. Only logs.
void auto_purge(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& pictures,
                Clock::time_point now = Clock::now());

}  // namespace vantrel::trash

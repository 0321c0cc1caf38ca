#pragma once
// What every move between the status folders shares: a status folder made
// ready (never a link in its place), the free-name rule with its first free
// candidate, the move with its record and rollback, and the conflict text.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Conn;
class Db;
}

namespace vantrel::archive {

// `ugc / sub`, created with its parents when missing. Something that is not
// a real folder in its place (a link, a file) is refused, not followed.
Result<std::filesystem::path> status_folder_ready(const std::filesystem::path& ugc, std::string_view sub);

// The first candidate free for the map in `folder`: no entry of the folder
// carries it in any letter case (full lower-casing; a folder that cannot be
// listed holds nothing), no other map has it as its file name, no stored
// version file has it. Empty candidates are passed over.
Result<std::optional<std::string>> pick_free_name(db::Conn& c, const std::filesystem::path& folder, int64_t map_id,
                                                  std::initializer_list<std::string_view> candidates);

// "“{}” is in both the UGC folder and the archive (_Archive). …", after the
// warning in the log.
Error conflict_error(std::string_view filename);

// Moves the file and records the map's new place (installed or archived, out
// of standby and trash); a failed record moves the file back.
Status move_with_status(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, const std::filesystem::path& from,
                        const std::filesystem::path& to, std::string_view new_name, db::MapStatus status,
                        const char* log_target);

// A place in the UGC folder or one of its status folders as [sub-folder,
// name] for a note in the settings, and back; a file from elsewhere (the
// inbox) by its full path. Notes come back with a restored backup: only the
// status folders with a plain name, or a map file's name in an existing
// folder, are read.
std::optional<nlohmann::json> place_json(const std::filesystem::path& ugc, const std::filesystem::path& p);
std::optional<std::filesystem::path> place_path(const std::filesystem::path& ugc, const nlohmann::json& j);

// A map's file moves before the catalog records it. The move is noted first
// and the note cleared after the record, so that after a crash in between
// the next rescan puts the file back where the catalog still expects it
// (the scan would otherwise miss a file in `_Trash` or `_Archive`, or take
// it for a new map). `done` says how the recovery tells that the record was
// made after all.
enum class MoveRecord {
  Placed,  // the map's row names the new place
  RowGone,  // the map's row was deleted (a merge)
  RowBack,  // the map's row exists again (an undone merge)
};
Status note_move(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, const std::filesystem::path& from,
                 const std::filesystem::path& to, MoveRecord done);
void clear_move_note(db::Db& db);
// Run by the rescan before it looks at the folders.
void recover_interrupted_move(db::Db& db, const std::filesystem::path& ugc);

// The file lies at `p` as a regular file (lstat: a link is none).
bool regular_file_at(const std::optional<std::filesystem::path>& p);

}  // namespace vantrel::archive

#pragma once
// The files of a map's versions: the name under which an older version is
// kept in `_Archive`, making a file the map's current version (a kept
// version again, or a new file), and deleting a kept version's file.
//
// Activation changes three things in this order: the files (the present file
// to `_Archive`, the incoming file to its place), the catalog in one
// transaction, then the file name. Every failure after the first move puts
// back what it can; where it cannot, the message says where each file is.
// Callers hold the library lock; each catalog step locks for itself.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "db/map_record.hpp"
#include "db/versions.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::versions {

// The file that `activate_version` makes the map's current one.
struct IncomingVersion {
  std::optional<int64_t> known_version;  // its row, when it is a version of the map already
  std::filesystem::path path;            // where it lies now
  std::string file_hash;
  std::string version_label;
  std::optional<std::string> original_filename;
  bool stays_archived = false;  // an archived map keeps its status, the file goes to _Archive
  db::LabelSource label_source = db::LabelSource::Added;
  // The previous file is not kept: it waits under its deletion name beside
  // its place until the switch is committed, and is removed then.
  bool delete_previous = false;
  // Further writes that belong to the switch (the take-over's fields, tags,
  // playlist): run inside its transaction, so that a failure undoes the
  // switch with them and puts both files back.
  std::function<Status(db::Conn&)> with_switch;
};

// Size and modification time (milliseconds; none before 1970) of the entry
// itself, links not followed; both none when it cannot be read.
struct FileFacts {
  std::optional<int64_t> size;
  std::optional<int64_t> mtime_ms;
};
FileFacts file_facts(const std::filesystem::path& p);

// "{stem} [{label}].pugc", else with " (2)", " (3)", … before the ending: the
// first name that neither an entry of `_Archive` (any letter case) nor a
// stored version file carries.
Result<std::string> stored_file_name(db::Conn& c, const std::filesystem::path& ugc, std::string_view base_name,
                                     std::string_view label);

// "Keine .pugc-Datei: {path}": what is at a map file's place, or came there,
// is no regular file (a folder, or a link swapped in for the file).
Error not_a_map_file_error(const std::filesystem::path& path);

// Over 180 characters: "too long"; else the file-name check.
Status check_new_file_name(std::string_view name);

// The map's file name once a version with this label is current: its version
// number put into the present name where every rule allows it, else the
// present name.
Result<std::string> file_name_for_version(db::Conn& c, const std::filesystem::path& ugc, const db::MapRecord& map,
                                          std::string_view label, db::LabelSource source);

// " The previous version is at {path}." (with its leading space).
std::string previous_version_note(const std::filesystem::path& path);
// "The UGC folder already contains “{name}”."
Error target_taken_error(std::string_view name);
// The error when a new file could not be moved back after the catalog refused
// it: the cause's message, where the new file lies, where the previous one
// lies (when there is one) and the request to refresh the library.
Error new_file_left_error(const Error& cause, const std::filesystem::path& new_file,
                          const std::optional<std::filesystem::path>& previous);

// Puts a kept previous file back at its place when that is free; the note for
// the message when it could not (it begins with a space).
std::optional<std::string> move_previous_back(const std::optional<std::filesystem::path>& kept,
                                              const std::filesystem::path& original);
// The error with the note and the request to refresh the library.
Error error_with_note(Error e, const std::optional<std::string>& note);

// Records a map's file as its current version (the label from its name, a
// file of other content never taking the label it replaces); its hash.
Result<std::string> record_present_file(db::Db& db, int64_t map_id, std::string_view filename,
                                        const std::filesystem::path& path);
Status record_file(db::Db& db, int64_t map_id, std::string_view filename, const std::string& hash,
                   std::optional<int64_t> size, std::optional<int64_t> mtime_ms);

Status activate_version(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, IncomingVersion incoming);

// Puts back the files of an activation that a crash cut off between its
// moves and the catalog's switch. Run before a scan looks at the folders.
void recover_interrupted_activation(db::Db& db, const std::filesystem::path& ugc);

// `activate_map_version`: a kept version becomes the current one again.
Status activate_map_version(db::Db& db, const std::filesystem::path& ugc, int64_t version_id);
// `delete_map_version`: a kept version's file goes, its row stays as history.
Status delete_map_version(db::Db& db, const std::filesystem::path& ugc, int64_t version_id);

}  // namespace vantrel::versions

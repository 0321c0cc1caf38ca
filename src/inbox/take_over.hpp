#pragma once
// Taking a downloaded map file from the inbox into the library, as a new map
// or as a new version of a map the library knows.
//
// What holds whatever fails: no map file is lost or doubled, and a refused
// take-over leaves the file in the inbox. Every move goes through the file
// layer's move that never replaces. A new map's rows and the common writes
// (tags, download origin, playlist) are one transaction; when it fails, the
// file goes back to the inbox. A new version is the version switch with a new
// file, the common writes inside the switch's transaction. Linking a
// collection item and removing the info file follow and only log trouble.
//
// The caller holds the library lock; each catalog step locks for itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "inbox/folders.hpp"
#include "maps/versions.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::inbox {

// What happens to a map's previous file when a new version comes in.
enum class OldVersionAction { Archive, Delete };

// The inbox file dialog's record.
struct TakeOverRequest {
  std::string source_path;
  std::string target_filename;  // the new map's file name (unused for a new version)
  std::optional<std::string> display_name;
  std::optional<std::string> game_mode;  // a category name
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<std::string> source_url;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  std::optional<int64_t> version_of;  // the map that gets a new version
  OldVersionAction old_version = OldVersionAction::Archive;
  std::optional<std::string> version_label;
  std::optional<int64_t> playlist_id;
  std::optional<std::string> info_path;
  std::vector<std::string> tags;
  std::optional<int64_t> collection_item_id;
  bool version_prefilled = false;
};

// The map that now holds the file.
Result<int64_t> take_over_file(db::Db& db, const TakeOverRequest& request, const std::filesystem::path& ugc,
                               const std::vector<InboxFolder>& folders);

// The file's resolved path when it is a .pugc file lying directly in an
// inbox folder, both as written and with links resolved.
Result<std::filesystem::path> check_inbox_path(const std::filesystem::path& path,
                                               const std::vector<InboxFolder>& folders);

// A file moved into the UGC folder: from where (resolved) to where.
struct MovedFile {
  std::filesystem::path from;
  std::filesystem::path to;
};
// Checks the target name (length, file-name rule, `_Archive` and the UGC
// folder in any letter case) and the source, then moves the file.
Result<MovedFile> move_into_ugc(const std::filesystem::path& source, const std::filesystem::path& ugc,
                                const std::vector<InboxFolder>& folders, std::string_view target_name);

// The file layer's move without replacing (across file systems: a verified
// copy); a copy that read back differently is the user error saying so.
Status move_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The new map's version label: the given one (from the file name when it was
// prefilled or equals the name's version, else manual), else derived from
// the file name, its date or today.
versions::Label new_map_version_label(std::string_view file_name, const std::optional<std::string>& label,
                                      bool prefilled, std::optional<int64_t> file_mtime);

}  // namespace vantrel::inbox

#pragma once
// The backup file: one ZIP archive of backup.json (the description),
// catalog.db (the catalog copy), ui.json (the interface state, optional),
// "data/<picture name>" (pictures) and "maps/[<status folder>/]<file>" (map
// files), in that order. Writer, inspector and restore share the limits,
// the messages, the name rules and the listing of the map files kept here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

inline constexpr std::string_view kFormat = "vantrel-backup";
inline constexpr uint64_t kFormatVersion = 1;
inline constexpr std::string_view kInfoEntry = "backup.json";
inline constexpr std::string_view kCatalogEntry = "catalog.db";
inline constexpr std::string_view kUiEntry = "ui.json";
inline constexpr std::string_view kDataPrefix = "data/";
inline constexpr std::string_view kMapsPrefix = "maps/";
// A stored picture path relative to the data folder.
inline constexpr std::string_view kDataRef = "@data/";
// The UGC folder's status sub-folders, in listing order.
inline constexpr std::string_view kStatusFolders[3] = {"_Archive", "_Standby", "_Trash"};

// The same values bind the writer, the inspector and the restore, so that a
// backup the writer accepts is one the restore opens. Each limit allows an
// equal value. Tests pass tiny ones.
struct BackupLimits {
  uint64_t max_archive_bytes = 6ull << 30;
  uint64_t max_entries = 20000;
  uint64_t max_info_bytes = 65536;
  uint64_t max_catalog_bytes = 512ull << 20;
  uint64_t max_ui_bytes = 256ull << 10;
  uint64_t max_picture_bytes = 20ull << 20;
  uint64_t max_pictures_total = 3ull << 30;
  uint64_t max_maps_total = 2ull << 30;
};
inline constexpr BackupLimits kLimits{};

struct BackupInfo {
  std::string format = std::string(kFormat);
  uint64_t format_version = kFormatVersion;
  std::string created_at;
  std::string app_version;
  int32_t schema_version = 0;
  int64_t maps = 0;
  int64_t playlists = 0;
  uint64_t images = 0;
  uint64_t map_files = 0;
  uint64_t map_bytes = 0;
};
// The ten keys in their order, as the command results give them.
nlohmann::ordered_json info_json(const BackupInfo& info);
// backup.json: one member per line, indented by two spaces, no final line break.
std::string info_pretty(const BackupInfo& info);
// RFC 3339 in local time with its offset ("+00:00", never "Z"); a fraction
// of 3, 6 or 9 digits only when the second has one.
std::string local_rfc3339(std::chrono::system_clock::time_point t);

// The reader's four refusals, in the language of the flag at this moment.
Error not_a_backup();
Error backup_too_large();
Error backup_from_newer();
Error backup_foreign_files();
// The writer's refusals.
Error maps_too_large(const BackupLimits& limits);
Error too_large_to_restore(const BackupLimits& limits);
// A map file the restore would refuse by its name: not a safe name, or the
// same as another map entry's name after full lower-casing.
Error map_name_refused(std::string_view file_name);

// One component of a path in the archive: 1 to 200 characters, not "." or
// "..", none of " * / : < > ? \ | or a control character, no space or point
// at the end, no reserved device name. The rules of every platform a backup
// may be restored on.
bool is_safe_name(std::string_view name);
// The parts of a picture name: "external" and one safe name, or
// "screenshots"/"collections" and two.
bool is_picture_path(const std::vector<std::string_view>& parts);
// Splits at every "/".
std::vector<std::string_view> split_path(std::string_view text);
// "png", "jpg" or "webp" by the bytes' signature; nothing for anything else
// (fewer than 3 bytes included).
std::optional<std::string_view> picture_extension(std::string_view bytes);

// One map file of the UGC folder as a backup lists it.
struct MapFileEntry {
  std::string entry_name;  // "maps/" + [status folder + "/"] + file name
  fs::path source;
  uint64_t size = 0;  // as the listing saw it
};
// The regular files of the UGC folder and its status folders whose names are
// UTF-8 and pass the map file-name check, by entry name in byte order. A
// missing folder is skipped; any other failure is its Io error.
Result<std::vector<MapFileEntry>> list_map_files(const fs::path& ugc);

// Puts `source` at `target` unless something is there: a hard link then the
// source removed, or (where links fail for another reason and the target is
// free) a rename. False when the target was taken; both files stay then.
Result<bool> move_without_overwrite(const fs::path& source, const fs::path& target);

}  // namespace vantrel::backup

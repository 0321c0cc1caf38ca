#pragma once
// Writing a backup (the catalog copied in one statement, its picture paths
// made portable, the interface state, on request the map files) and the
// preview of what the map files would add. The live catalog, the pictures
// and the map files are only read; the archive is written under
// "<dest>.part" and renamed over the destination once complete and durable.
// Both run under the caller's library lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_format.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::backup {

// `dest` with ".zip" appended unless its extension is zip in any letter
// case (only "/" separates; a point leading the name is no extension).
std::filesystem::path backup_destination(const std::filesystem::path& dest);
// "<dest>.part", beside it.
std::filesystem::path backup_part_path(const std::filesystem::path& dest);

struct BackupRequest {
  std::filesystem::path dest;  // already ending in ".zip"
  bool include_maps = false;
  std::optional<std::string> ui;  // the interface's snapshot as it sent it
  std::filesystem::path data_dir;
  std::filesystem::path ugc;
  std::string app_version;
};

Result<BackupInfo> create_backup(db::Db& db, const BackupRequest& request, const BackupLimits& limits = kLimits,
                                 std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

struct BackupPreview {
  uint64_t map_files = 0;
  uint64_t map_bytes = 0;
  uint64_t trash_files = 0;
  uint64_t version_files = 0;  // in _Archive under a stored version's exact file name
  bool maps_too_big = false;
};
Result<BackupPreview> backup_preview(db::Db& db, const std::filesystem::path& ugc,
                                     const BackupLimits& limits = kLimits);

}  // namespace vantrel::backup

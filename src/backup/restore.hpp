#pragma once
// Restoring a backup: a check pass that reads every entry and refuses the
// whole file at the first one that breaks a rule, before anything is
// written; then a staging pass that prepares the next start's data in the
// staging folder (backup/staging.hpp) and places the map files in the UGC
// folder, never over an existing file. The live data folder and catalog are
// never touched. Runs under the caller's library lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_format.hpp"
#include "core/result.hpp"

namespace vantrel::backup {

class BackupArchive;

struct RestoreResult {
  BackupInfo info;
  uint64_t images = 0;
  uint64_t maps_placed = 0;
  uint64_t maps_present = 0;
  std::vector<std::string> maps_renamed;
  std::string aside_name;
};

struct RestoreRequest {
  std::filesystem::path backup;
  std::filesystem::path data_dir;
  std::filesystem::path ugc;
  std::optional<std::string> ui;  // the interface's state before the restore
};

Result<RestoreResult> restore(const RestoreRequest& request, const BackupLimits& limits = kLimits,
                              std::chrono::system_clock::time_point start = std::chrono::system_clock::now());

// The check pass alone: the description, if every entry passes.
Result<BackupInfo> check_backup(const std::filesystem::path& backup, const BackupLimits& limits = kLimits);

// "Vor-Wiederherstellung-" / "Before-Restore-" + the local date of `start`,
// then " (2)", " (3)", … while `data_dir` holds an entry of that name.
std::string aside_name(const std::filesystem::path& data_dir, std::chrono::system_clock::time_point start);

// One accepted map entry of the archive.
struct MapEntry {
  std::size_t index = 0;
  std::string sub;   // "_Archive", "_Standby", "_Trash", or "" for the UGC folder
  std::string file;  // the file name
};
struct PlacedMaps {
  uint64_t placed = 0;
  uint64_t present = 0;
  std::vector<std::string> renamed;
};
// Puts the map entries into the UGC folder: content already there (by hash,
// in any status folder) is skipped, a taken name goes into "_Archive" as
// "<stem> [restored].pugc" (then " (2)", …). On failure every file this
// step created is removed again.
Result<PlacedMaps> place_map_files(const BackupArchive& archive, const std::vector<MapEntry>& maps,
                                   const std::filesystem::path& ugc, uint64_t limit);

}  // namespace vantrel::backup

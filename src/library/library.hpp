#pragma once
// The library as a whole: rescan, the folders behind it and its status.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/result.hpp"
#include "platform/os_error.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::library {

// The scan, then (later) the automatic purge of old trash entries. The caller
// holds the library lock.
Result<uint64_t> rescan(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& screenshots);

// How a path reaches the file manager; tests give a fake one.
struct FileManager {
  std::function<platform::OsStatus(const std::filesystem::path&)> open_folder;
  std::function<platform::OsStatus(const std::filesystem::path&)> reveal_file;
};
const FileManager& system_file_manager();

// Shows a folder in the file manager, or anything else selected in its
// folder; a file's own application is never started. A path that cannot be
// read is its I/O error; a refusal of the file manager is "File manager could
// not be opened: {cause}".
Status open_in_explorer(const std::filesystem::path& path, const FileManager& fm = system_file_manager());

Status reveal_map_file(db::Db& db, const std::filesystem::path& ugc, int64_t map_id);
Status reveal_database(const std::filesystem::path& catalog);
Status open_ugc_folder(const std::filesystem::path& ugc);

struct UgcStatus {
  std::string path;
  bool exists = false;
  uint64_t map_count = 0;
};
UgcStatus ugc_status(const std::filesystem::path& ugc);

}  // namespace vantrel::library

#pragma once
// The library as a whole: rescan, the folders behind it and its status.
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::library {

// The scan, then (later) the automatic purge of old trash entries. The caller
// holds the library lock.
Result<uint64_t> rescan(db::Db& db, const std::filesystem::path& ugc, const std::filesystem::path& screenshots);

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

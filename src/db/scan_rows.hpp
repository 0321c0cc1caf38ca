#pragma once
// The catalog reads of the library scan: the row behind a file name and the
// stored files of kept versions. The caller holds the lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {

// The facts of the row whose `filename` equals a name byte for byte. Besides
// what the scan decides on, it carries the values the scan's writes would set,
// so that a rescan that finds nothing new writes nothing.
struct ScanRow {
  int64_t id = 0;
  MapStatus status = MapStatus::Installed;  // a text that is no status reads as installed
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;
  std::optional<std::string> file_hash;
  std::optional<std::string> pubg_prefix;
  bool standby = false;
  std::optional<std::string> original_filename;
  std::optional<std::string> display_name;
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<std::string> download_host;
  // The map's current version, when it has one; read by `ScanRowLookup` only.
  struct CurrentVersion {
    std::string file_hash;
    std::optional<int64_t> file_size;
    std::optional<int64_t> file_mtime;
  };
  std::optional<CurrentVersion> current;
};

Result<std::optional<ScanRow>> file_row_by_filename(Conn& c, std::string_view filename);

// `file_row_by_filename` for many names on one prepared statement. Used only
// while the caller holds the lock it was prepared under.
class ScanRowLookup {
 public:
  static Result<ScanRowLookup> prepare(Conn& c);
  Result<std::optional<ScanRow>> find(std::string_view filename);

 private:
  explicit ScanRowLookup(Stmt st) : st_(std::move(st)) {}
  Stmt st_;
};

// Every row of `maps` by its file name, in one read.
Result<std::unordered_map<std::string, ScanRow>> scan_rows_by_filename(Conn& c);

// (version id, stored file name) of every version with a stored file.
Result<std::vector<std::pair<int64_t, std::string>>> stored_version_files(Conn& c);

// Rows whose `file_hash` equals `hash`, by ascending id.
struct HashCandidate {
  int64_t id = 0;
  std::string filename;
  MapStatus status = MapStatus::Installed;
  bool standby = false;
};
Result<std::vector<HashCandidate>> maps_with_hash(Conn& c, std::string_view hash);

}  // namespace vantrel::db

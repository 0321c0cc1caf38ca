#pragma once
// The catalog reads of the library scan (the row behind a file name, the
// stored files of kept versions) and its write of a file the catalog has no
// row for. The caller holds the lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "db/map_record.hpp"
#include "db/map_writes.hpp"
#include "db/versions.hpp"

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
  // The map's current version, when it has one.
  struct CurrentVersion {
    std::string file_hash;
    std::optional<int64_t> file_size;
    std::optional<int64_t> file_mtime;
  };
  std::optional<CurrentVersion> current;
};

Result<std::optional<ScanRow>> file_row_by_filename(Conn& c, std::string_view filename);

// Every row of `maps` by its file name, in one read.
Result<std::unordered_map<std::string, ScanRow>> scan_rows_by_filename(Conn& c);

// A map file without a row, with everything the scan records of it.
struct NewMapFile {
  std::string_view filename;
  std::optional<std::string> display_name;  // the parts of the file name
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<std::string> category_hint;
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;
  std::string file_hash;
  std::string version_label;
  LabelSource label_source = LabelSource::Added;
  bool standby = false;
  std::optional<DownloadSource> origin;
};
// The row and its current version as the general writes leave them for such
// a file (the upsert's insert and hint, the file facts, the first version,
// the download source), in two statements: its id. None, and nothing
// written, when a row has this file name by now. The caller has made sure
// that no row off the wish list has this content (else the file may be a
// renamed map).
Result<std::optional<int64_t>> insert_scanned_map(Conn& c, const NewMapFile& m);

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

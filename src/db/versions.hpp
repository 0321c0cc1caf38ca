#pragma once
// Version rows: one row per distinct content of a map's file; the current
// row describes the map's present file. The caller holds the lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

enum class LabelSource { Filename, FileDate, Added, Manual };

// "filename", "file_date", "added", "manual".
const char* label_source_text(LabelSource s);
// Every text other than "filename", "file_date" and "manual" reads as added.
LabelSource parse_label_source(std::string_view text);

// The present file of a map, as `sync_current_version` records it.
struct CurrentFileInfo {
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;  // milliseconds since 1970
  std::string version_label;
  std::optional<std::string> file_hash;
  std::optional<std::string> original_filename;
  LabelSource label_source = LabelSource::Added;
};

// Makes the map's current version describe this file, in one transaction:
// the same hash refreshes size and time; another hash promotes the map's row
// with that content (its stored file name cleared) or inserts a new current
// row with the label, and the former current row becomes a deleted version.
// The map's file columns follow; the map row is written (with `updated_at`)
// only when one of them really changes. No hash: nothing, none.
Result<std::optional<int64_t>> sync_current_version(Conn& c, int64_t map_id, const CurrentFileInfo& info);

// One row of `map_versions`.
struct MapVersion {
  int64_t id = 0;
  int64_t map_id = 0;
  std::string file_hash;
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;
  std::string version_label;
  LabelSource label_source = LabelSource::Added;
  std::optional<std::string> original_filename;
  std::optional<std::string> stored_filename;  // a kept version's file in _Archive
  bool is_current = false;
  std::string added_at;
};

Result<std::optional<MapVersion>> get_map_version(Conn& c, int64_t version_id);
Result<std::optional<MapVersion>> current_map_version(Conn& c, int64_t map_id);
// The order of every version list: current first, then newest row first.
Result<std::vector<MapVersion>> versions_of_map(Conn& c, int64_t map_id);
// The first row with exactly this hash.
const MapVersion* find_version_by_hash(const std::vector<MapVersion>& versions, std::string_view hash);

// A finished change of a map's file, as `switch_current_version` records it.
struct VersionSwitch {
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;
  std::optional<int64_t> previous_current;
  std::optional<int64_t> known_version;  // the new file's row, when it has one
  std::string filename;                  // the map's file name afterwards
  std::string file_hash;
  std::string version_label;  // for a new row
  LabelSource label_source = LabelSource::Added;
  int64_t map_id = 0;
  std::optional<std::string> map_version;
  std::optional<std::string> previous_stored_filename;  // where the previous file is kept, if it is
  std::optional<std::string> original_filename;
  bool stays_archived = false;
};
// tx: the previous current row kept (or deleted), the new file's row made
// current (or inserted), the map row describing the new file, and the
// history row of a changed name (source version). The new current id.
Result<int64_t> switch_current_version(Conn& c, const VersionSwitch& sw);

// Whether a kept version's stored file bears `name` (NOCASE).
Result<bool> stored_filename_taken(Conn& c, std::string_view name);
// The version has no stored file any more.
Status clear_version_stored_filename(Conn& c, int64_t version_id);

}  // namespace vantrel::db

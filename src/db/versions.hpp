#pragma once
// Version rows: one row per distinct content of a map's file; the current
// row describes the map's present file. The caller holds the lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Whether a kept version's stored file bears `name` (NOCASE).
Result<bool> stored_filename_taken(Conn& c, std::string_view name);
// The version has no stored file any more.
Status clear_version_stored_filename(Conn& c, int64_t version_id);

}  // namespace vantrel::db

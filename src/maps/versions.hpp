#pragma once
// Version labels: chosen once, when a version row is made, from the file name
// (its version, else a date stamp in brackets), else the file's date, else
// today.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/versions.hpp"

namespace vantrel::versions {

using Label = std::pair<std::string, db::LabelSource>;

// Today's local date, "%Y-%m-%d".
std::string today_label();
// The local date of a modification time (milliseconds) with source file_date;
// unknown or unrepresentable: `today` with source added.
Label date_label(std::optional<int64_t> file_mtime, const std::string& today);
Label label_from_file_name(std::string_view file_name, std::optional<int64_t> file_mtime, const std::string& today);
// The label for a file that is to become a map's current version: a file with
// other content never takes the label of the version it replaces. The caller
// holds the lock.
Result<Label> label_for_map_file(db::Conn& c, int64_t map_id, std::string_view file_name, std::string_view file_hash,
                                 std::optional<int64_t> file_mtime);
// Whether the label also becomes the map's `version` column.
bool label_as_map_version(std::string_view label, db::LabelSource source);

}  // namespace vantrel::versions

#pragma once
// A catalog file of a backup (the copy a backup takes, the copy a restore
// stages) on a connection of its own, never the live catalog's. The copy
// may come from anyone: its stored schema is not trusted.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/schema.hpp"

namespace vantrel::backup {

// Read-write, with "PRAGMA trusted_schema = OFF" before anything else.
Result<db::Conn> open_staged_catalog(const std::filesystem::path& path);
// `table` and `column` below are fixed names of the program, never outside
// text. Whether a table exists is db::table_exists.
// Rows of `table`, 0 without that table.
Result<int64_t> count_rows(db::Conn& c, std::string_view table);
// The column's non-NULL values as text; none without the table or column.
Result<std::vector<std::string>> column_texts(db::Conn& c, std::string_view table, std::string_view column);

// The three columns that hold picture paths, in the order both sides handle them.
struct PictureColumn {
  std::string_view table;
  std::string_view column;
  bool row_goes = false;  // a missing picture deletes the row (else the value is cleared)
};
inline constexpr PictureColumn kPictureColumns[3] = {
    {"screenshots", "path", true}, {"maps", "thumbnail_path", false}, {"collection_item_images", "path", true}};

}  // namespace vantrel::backup

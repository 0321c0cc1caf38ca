#pragma once
// The catalog's table definitions, as each migration step creates them, and
// the small schema queries the runner and the restore use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "db/db.hpp"

namespace vantrel::db::schema {

// Each script creates only what is missing (IF NOT EXISTS), so running one
// again changes nothing.
extern const std::string_view kSchemaVersionTable;
extern const std::string_view kStep1;       // schema_version, maps, screenshots + indexes
extern const std::string_view kStep3;       // map_versions + indexes + first versions
extern const std::string_view kStep4;       // map_filename_history + index
extern const std::string_view kCategories;  // categories (step 5)
extern const std::string_view kSettings;    // settings (step 9)
extern const std::string_view kPlaylists;   // playlists, playlist_maps + index (step 10)
extern const std::string_view kStep14;      // received collections
// An index on every foreign key column that the steps left without one.
// Deleting a parent row makes SQLite look up the rows that refer to it in
// each such column; without an index every deleted map scans `maps` and
// `collection_items` (emptying a trash of 1,000 in 10,000 maps took 14 s,
// with these 0.18 s). Created at every open, not as a step: a catalog
// written by the steps as they stand, such as one restored from a backup,
// gets them too, and the schema version does not change.
extern const std::string_view kForeignKeyIndexes;

}  // namespace vantrel::db::schema

namespace vantrel::db {

// Appends a column unless the table has one of that name (compared byte for
// byte). Table, column and definition are fixed program texts.
Status add_column_if_missing(Conn& c, std::string_view table, std::string_view column,
                             std::string_view definition);

// Whether the catalog has a table of that name (tables only, not views).
Result<bool> table_exists(Conn& c, std::string_view table);

// The largest applied step, none when the table is empty.
Result<std::optional<int64_t>> max_schema_version(Conn& c);

// The stored version of an existing catalog file, read on a read-only
// connection: 0 without a schema_version table or rows. Never changes the file.
Result<int32_t> schema_version(const std::filesystem::path& path);

}  // namespace vantrel::db

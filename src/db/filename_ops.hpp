#pragma once
// Map file names in the catalog: who owns a name, and a change of name with
// its history row. The caller holds the lock.
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::naming {
class CategoryIndex;
}

namespace vantrel::db {

enum class RenameSource { SmartRename, External, Version, Restore };

// "smart_rename", "external", "version", "restore".
const char* rename_source_text(RenameSource s);

// Ids of every map whose `filename` equals `name` after full Unicode
// lower-casing of both, in no order.
Result<std::vector<int64_t>> find_map_by_filename(Conn& c, std::string_view name);

// tx: the new name (with `updated_at` and the category hint) and its history row.
// `categories` is the index of the category words when the caller read it
// once for many renames (building it costs more than the row's writes);
// without it the words are read for this rename.
Status set_map_filename(Conn& c, int64_t map_id, std::string_view new_name, RenameSource source,
                        const naming::CategoryIndex* categories = nullptr);

// The history row of a change of name, both names without the map's prefix;
// none when they are then equal. Runs inside the caller's transaction.
Status add_filename_history(Conn& c, int64_t map_id, std::string_view old_name, std::string_view new_name,
                            RenameSource source);

}  // namespace vantrel::db

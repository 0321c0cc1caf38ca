#pragma once
// The eighteen migration steps and their runner. Each step runs once, when the
// stored version is below its number, inside one transaction together with its
// version row, so a failing step leaves the catalog as it was before it.
#include <cstdint>
#include <string_view>

#include "db/db.hpp"

namespace vantrel::naming {
class CategoryIndex;
}

namespace vantrel::db {

// Runs every step above `from` (the stored version) in order. Stops at the
// first failing step with its error; the steps before it stay committed.
Status run_migrations(Conn& c, int64_t from);

Status migrate_v2(Conn& c);
Status migrate_v5(Conn& c);
Status migrate_v7(Conn& c);
Status migrate_v8(Conn& c);
Status migrate_v9(Conn& c);
Status migrate_v10(Conn& c);
// Rebuilds `maps` to allow the status 'trashed'. Runs its own transaction and
// writes version row 13; foreign keys must be off (the runner does that).
Status migrate_v13(Conn& c);

// The category the file name suggests, stored in `category_hint` when there
// is one (an existing hint stays otherwise); `updated_at` is not touched.
Status set_category_hint(Conn& c, int64_t map_id, std::string_view file_name);
// The same with the category words already at hand, for callers that write
// many rows with the same words.
Status set_category_hint(Conn& c, int64_t map_id, std::string_view file_name, const naming::CategoryIndex& index);

}  // namespace vantrel::db

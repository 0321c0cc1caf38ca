#pragma once
// The table operations behind the category commands: inserting a category,
// changing its style, reading its name. They run on the caller's locked
// connection and open no transaction of their own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

// Validated name and cleaned keywords; refuses a name taken (full
// lower-casing); palette colour by the row count, icon "tag", last in order.
Result<int64_t> insert_category(db::Conn& c, std::string_view name, const std::vector<std::string>& keywords);
// Colour "#rrggbb" (trimmed, lower-cased) and icon [a-z0-9-]{1,40} (trimmed).
Status update_style(db::Conn& c, int64_t id, std::string_view color, std::string_view icon);
// The stored name, or "This category no longer exists.".
Result<std::string> category_name(db::Conn& c, int64_t id);

// The work of `update_category`, one transaction: name and keywords checked,
// maps chosen by hand follow a new name, the old name stays a keyword (so
// file names that carry it are still recognised), the game selection follows.
Status update_category(db::Conn& c, int64_t id, std::string_view name, const std::vector<std::string>& keywords);
// The work of `delete_category`, one transaction: its maps chosen by hand
// become automatic again, the row goes, the game selection drops the name
// (and ends when no name is left).
Status remove_category(db::Conn& c, int64_t id);
// Every entry of the game selection equal to `old_name` (trimmed, full
// lower-casing) becomes `new_name`; no selection: nothing.
Status rename_in_selection(db::Conn& c, std::string_view old_name, std::string_view new_name);
// One transaction: the ids, every category exactly once, get the sort orders
// 0, 1, 2, … in the given order.
Status reorder_categories(db::Conn& c, const std::vector<int64_t>& ids);
// One transaction: the built-in categories that are missing, neither by their
// key nor by a category of that name, come back after the others. How many.
Result<int64_t> restore_default_categories(db::Conn& c);

}  // namespace vantrel::db

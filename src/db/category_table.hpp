#pragma once
// The table operations behind the category commands: inserting a category,
// changing its style, reading its name. They run on the caller's locked
// connection and open no transaction of their own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::naming {

// Validated name and cleaned keywords; refuses a name taken (full
// lower-casing); palette colour by the row count, icon "tag", last in order.
Result<int64_t> insert_category(db::Conn& c, std::string_view name, const std::vector<std::string>& keywords);
// Colour "#rrggbb" (trimmed, lower-cased) and icon [a-z0-9-]{1,40} (trimmed).
Status update_style(db::Conn& c, int64_t id, std::string_view color, std::string_view icon);
// The stored name, or "This category no longer exists.".
Result<std::string> category_name(db::Conn& c, int64_t id);

}  // namespace vantrel::naming

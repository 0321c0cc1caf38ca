#pragma once
// Category rows of the catalog: look-ups, the keyword table, the list, and the
// migration steps that create and update the built-in categories. All but
// `list_categories(Db&)` run on a connection whose lock the caller holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "db/db.hpp"
#include "naming/categories.hpp"

namespace vantrel::db {

// One category as listed.
struct Category {
  int64_t id = 0;
  std::string name;
  std::vector<std::string> keywords;
  int64_t sort_order = 0;
  bool builtin = false;
  std::optional<std::string> builtin_key;
  std::string color;  // stored, else the palette colour for the id
  std::string icon;   // stored, else "tag"
};
// JSON keys: id, name, keywords, sortOrder, builtin, builtinKey, color, icon.
void to_json(nlohmann::json& j, const Category& c);

// By name: trimmed and fully lower-cased, against each stored name lower-cased.
Result<std::optional<std::pair<int64_t, std::string>>> find_category_by_name(Conn& c, std::string_view name);
Result<std::optional<int64_t>> category_id_by_builtin_key(Conn& c, std::string_view key);
// (name, keywords) by sort_order, then id; an unreadable list reads as empty.
Result<naming::KeywordTable> category_keywords(Conn& c);
Result<std::vector<Category>> list_categories(Conn& c);
Result<std::vector<Category>> list_categories(Db& db);
// The stored keyword text of a category (a missing row is an error).
Result<std::string> category_keyword_text(Conn& c, int64_t id);
// Appends keywords not yet present (by normalised form), up to 20 entries.
Status add_category_keywords(Conn& c, int64_t id, const std::vector<std::string>& keywords);

// Keywords as stored text → list; unreadable text gives the empty list.
std::vector<std::string> keyword_list(std::string_view text);

// Migration steps on the built-in categories (inside the runner's transaction).
Status seed_builtin_categories(Conn& c);  // part of step 5
Status migrate_v6(Conn& c);
Status migrate_v11(Conn& c);
Status migrate_v12(Conn& c);
Status migrate_v15(Conn& c);

}  // namespace vantrel::db

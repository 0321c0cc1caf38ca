/*
 * Reads category rows into structs and keyword tables, and holds the migration steps that create
 * and update the built-in rows. Keywords are stored as JSON text in one column, so a change reads
 * the text, parses it, appends to the list and writes the whole list back. The migration steps
 * find built-in rows by builtin_key, because the name can be edited while the key stays. A
 * built-in row that is absent is passed over by the steps that only adjust rows.
 */
#include "db/categories.hpp"

#include <nlohmann/json.hpp>

#include "db/schema.hpp"
#include "naming/builtin_categories.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

void to_json(nlohmann::json& j, const Category& c) {
  j = nlohmann::json::object();
  j["id"] = c.id;
  j["name"] = c.name;
  j["keywords"] = c.keywords;
  j["sortOrder"] = c.sort_order;
  j["builtin"] = c.builtin;
  // The member is present for every category, as null for one without a key.
  j["builtinKey"] = c.builtin_key ? nlohmann::json(*c.builtin_key) : nlohmann::json(nullptr);
  j["color"] = c.color;
  j["icon"] = c.icon;
}

// Drops the parse error, so that one unreadable row does not fail a whole listing.
std::vector<std::string> keyword_list(std::string_view text) {
  auto r = naming::parse_keywords(text);
  if (!r) return {};
  return std::move(r).value();
}

// Compares in code instead of SQL because SQLite's own lower() and NOCASE fold ASCII letters only
// by default. It walks the table until the first match, and an empty optional means that no name
// matched.
Result<std::optional<std::pair<int64_t, std::string>>> find_category_by_name(Conn& c, std::string_view name) {
  using Found = std::optional<std::pair<int64_t, std::string>>;
  std::string wanted = text::to_lower(text::trim(name));
  VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, name FROM categories"));
  std::string lower;
  while (true) {
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) return Found{};
    std::string stored = st.col_text(1);
    text::to_lower_into(stored, lower);
    if (lower == wanted) return Found{std::pair{st.col_int(0), std::move(stored)}};
  }
}

Result<std::optional<int64_t>> category_id_by_builtin_key(Conn& c, std::string_view key) {
  return c.query_opt_int("SELECT id FROM categories WHERE builtin_key = ?1", key);
}

Result<naming::KeywordTable> category_keywords(Conn& c) {
  // The id settles the order of rows that share a sort_order, here and in list_categories.
  VT_TRY_ASSIGN(auto st, c.prepare("SELECT name, keywords FROM categories ORDER BY sort_order, id"));
  naming::KeywordTable table;
  VT_TRY(st.each([&](Stmt& r) { table.push_back({r.col_text(0), keyword_list(r.col_text(1))}); }));
  return table;
}

Result<std::vector<Category>> list_categories(Conn& c) {
  VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, name, keywords, sort_order, builtin_key, color, icon "
                                   "FROM categories ORDER BY sort_order, id"));
  std::vector<Category> out;
  VT_TRY(st.each([&](Stmt& r) {
    Category cat;
    cat.id = r.col_int(0);
    cat.name = r.col_text(1);
    cat.keywords = keyword_list(r.col_text(2));
    cat.sort_order = r.col_int(3);
    cat.builtin_key = r.col_opt_text(4);
    cat.builtin = cat.builtin_key.has_value();
    auto color = r.col_opt_text(5);
    // The fallback for a NULL colour or icon is only handed out, not stored.
    cat.color = color ? *color : std::string(naming::palette_color(cat.id));
    auto icon = r.col_opt_text(6);
    cat.icon = icon ? *icon : std::string(naming::kDefaultIcon);
    out.push_back(std::move(cat));
  }));
  return out;
}

Result<std::vector<Category>> list_categories(Db& db) {
  return db.with([](Conn& c) { return list_categories(c); });
}

Result<naming::KeywordTable> Db::category_keywords() {
  return with([](Conn& c) { return db::category_keywords(c); });
}

Result<std::string> category_keyword_text(Conn& c, int64_t id) {
  return c.query_text("SELECT keywords FROM categories WHERE id = ?1", id);
}

namespace {

Status write_keywords(Conn& c, int64_t id, const std::vector<std::string>& list) {
  VT_TRY_ASSIGN(std::string text, naming::keywords_to_json(list));
  return c.run("UPDATE categories SET keywords = ?1 WHERE id = ?2", text, id);
}

// Appends the keywords not yet present by normalised form; stops at `limit`
// entries. Returns whether anything was appended.
bool append_keywords(std::vector<std::string>& list, const std::vector<std::string>& add,
                     std::optional<size_t> limit) {
  // forms runs parallel to list and grows with it, so a word given twice within `add` is also
  // caught. The comparison uses the normalised form, but the word is stored as given.
  std::vector<std::string> forms;
  for (const auto& k : list) forms.push_back(naming::normalize(k));
  bool changed = false;
  for (const auto& k : add) {
    // The limit counts the whole list: with 19 entries and a limit of 20, only the first new word
    // goes in. A list already past the limit is left as it is, not cut.
    if (limit && list.size() >= *limit) break;
    std::string form = naming::normalize(k);
    bool dup = false;
    for (const auto& f : forms) {
      if (f == form) {
        dup = true;
        break;
      }
    }
    if (dup) continue;
    list.push_back(k);
    forms.push_back(std::move(form));
    changed = true;
  }
  return changed;
}

// An unknown key gives an empty list, not an error.
std::vector<std::string> builtin_keywords(std::string_view key) {
  std::vector<std::string> out;
  if (const auto* b = naming::find_builtin(key)) {
    for (auto k : b->keywords) out.emplace_back(k);
  }
  return out;
}

}  // namespace

Status add_category_keywords(Conn& c, int64_t id, const std::vector<std::string>& keywords) {
  VT_TRY_ASSIGN(std::string text, category_keyword_text(c, id));
  auto list = keyword_list(text);
  // Returns without writing when every word is present or the list is full.
  if (!append_keywords(list, keywords, size_t{naming::kMaxKeywords})) return {};
  return write_keywords(c, id, list);
}

Status seed_builtin_categories(Conn& c) {
  // A row that would break a uniqueness constraint is skipped without an error, yet i still
  // advances, so the sort_order values can have gaps. Colour and icon are not set here because
  // migrate_v6 adds those columns.
  VT_TRY_ASSIGN(auto st, c.prepare("INSERT OR IGNORE INTO categories (name, keywords, sort_order, builtin_key) "
                                   "VALUES (?1, ?2, ?3, ?1)"));
  int64_t i = 0;
  for (const auto& b : naming::BUILTIN_CATEGORIES) {
    VT_TRY_ASSIGN(std::string kw, naming::keywords_to_json(builtin_keywords(b.key)));
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes first in each round.
    VT_TRY(st.reset());
    VT_TRY(st.bind_all(b.key, kw, i++));
    VT_TRY(st.run());
  }
  return {};
}

// Gives every category a colour and an icon while keeping stored ones through COALESCE. Built-in
// styles must be applied before the palette pass: the other way round, the palette would fill the
// built-in rows and COALESCE would then keep those values.
Status migrate_v6(Conn& c) {
  VT_TRY(add_column_if_missing(c, "categories", "color", "TEXT"));
  VT_TRY(add_column_if_missing(c, "categories", "icon", "TEXT"));
  for (const auto& s : naming::BUILTIN_STYLES) {
    VT_TRY(c.run("UPDATE categories SET color = COALESCE(color, ?1), icon = COALESCE(icon, ?2) "
                 "WHERE builtin_key = ?3",
                 s.color, s.icon, s.key));
  }
  // The ids are collected first so that the query is finished before the updates change the very
  // columns it filters on.
  std::vector<int64_t> ids;
  {
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT id FROM categories WHERE color IS NULL OR icon IS NULL ORDER BY id"));
    VT_TRY(st.each([&](Stmt& r) { ids.push_back(r.col_int(0)); }));
  }
  for (int64_t id : ids) {
    VT_TRY(c.run("UPDATE categories SET color = COALESCE(color, ?1), icon = COALESCE(icon, ?2) WHERE id = ?3",
                 naming::palette_color(id), naming::kDefaultIcon, id));
  }
  return {};
}

Status migrate_v11(Conn& c) {
  // With foreign keys enforced, SQLite lets a column with REFERENCES be added only if it defaults
  // to NULL, which it does when no default is given.
  VT_TRY(add_column_if_missing(c, "playlists", "theme_category_id",
                               "INTEGER REFERENCES categories(id) ON DELETE SET NULL"));
  static const std::pair<std::string_view, std::string_view> kFormer[] = {
      {"1v1", "#e05d44"},      {"AIM MAP", "#e9a82a"},       {"BOMB", "#d9534f"},  {"BR", "#f2c94c"},
      {"CONQUEST", "#4f8fd6"}, {"FFA", "#e07b39"},           {"FUN", "#d46bb3"},   {"GUNGAME", "#9b72d8"},
      {"HIDE AND SEEK", "#3fb4a8"}, {"LOGIC", "#4fc3d9"},    {"ONLYUP", "#8cc152"}, {"RACE", "#5cb85c"},
      {"RUSH", "#ff7043"},     {"TDM", "#6c8ebf"},           {"TRAINING", "#b5a46b"}, {"ZOMBIE", "#7fb34d"},
  };
  for (const auto& [key, former] : kFormer) {
    auto style = naming::builtin_style(key);
    if (!style) continue;
    // Only a row still showing the former colour is changed. A RACE row with "#5CB85C" matches
    // through lower(), while one set to "#000000" keeps its colour, and so does one with NULL.
    VT_TRY(c.run("UPDATE categories SET color = ?1 WHERE builtin_key = ?2 AND lower(color) = ?3", style->color,
                 key, former));
  }
  return {};
}

Status migrate_v12(Conn& c) {
  static const std::pair<std::string_view, std::vector<std::string>> kAdd[] = {
      {"RACE", {"racing", "parkour", "drift", "kz"}},
      {"FUN", {"golf", "dodgeball", "derby"}},
      {"TDM", {"deathmatch", "2v2", "3v3", "4v4", "5v5"}},
  };
  for (const auto& [key, add] : kAdd) {
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, keywords FROM categories WHERE builtin_key = ?1", key));
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) continue;
    int64_t id = st.col_int(0);
    auto list = keyword_list(st.col_text(1));
    // No limit is passed, so the list may grow beyond kMaxKeywords: 18 stored words plus five new
    // ones give 23.
    if (append_keywords(list, add, std::nullopt)) VT_TRY(write_keywords(c, id, list));
  }
  return {};
}

namespace {

// Byte order of the lower-cased keys; a proper prefix sorts first.
bool key_before(std::string_view a, std::string_view b) {
  return text::to_lower(a) < text::to_lower(b);
}

// Adds a built-in category and sorts it in among the others by key. The row first goes in at the
// end, then all rows are renumbered from 0 in their new order, which also closes gaps in
// sort_order. The caller checks beforehand that neither the key nor the name is taken.
Status insert_later_builtin(Conn& c, std::string_view key) {
  auto style = naming::builtin_style(key);
  std::string_view color = style ? style->color : std::string_view("#ff4f8b");
  std::string_view icon = style ? style->icon : naming::kDefaultIcon;
  VT_TRY_ASSIGN(std::string kw, naming::keywords_to_json(builtin_keywords(key)));
  VT_TRY(c.run("INSERT INTO categories (name, keywords, sort_order, builtin_key, color, icon) "
               "VALUES (?1, ?2, (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM categories), ?1, ?3, ?4)",
               key, kw, color, icon));
  // Has to be read before any other insert on this connection changes it.
  int64_t new_id = c.last_insert_rowid();

  struct Row {
    int64_t id;
    std::optional<std::string> key;
  };
  std::vector<Row> rows;
  {
    VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, builtin_key FROM categories ORDER BY sort_order, id"));
    VT_TRY(st.each([&](Stmt& r) {
      if (r.col_int(0) != new_id) rows.push_back({r.col_int(0), r.col_opt_text(1)});
    }));
  }
  size_t place = 0;  // first when no keyed row sorts before
  // Searches from the end for the last keyed row that sorts before the new key; rows without a key
  // are stepped over. Placing CTF into BR, an own category, FFA stops at BR, so place is 1 and the
  // order becomes BR, CTF, own, FFA.
  for (size_t i = rows.size(); i-- > 0;) {
    if (rows[i].key && key_before(*rows[i].key, key)) {
      place = i + 1;
      break;
    }
  }
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place), Row{new_id, std::string(key)});
  VT_TRY_ASSIGN(auto upd, c.prepare("UPDATE categories SET sort_order = ?1 WHERE id = ?2"));
  for (size_t i = 0; i < rows.size(); ++i) {
    VT_TRY(upd.reset());
    VT_TRY(upd.bind_all(static_cast<int64_t>(i), rows[i].id));
    VT_TRY(upd.run());
  }
  return {};
}

}  // namespace

// Brings in six later built-in categories, then extends the keywords of older ones and takes moved
// words out of FUN. A key that already exists is skipped, a category with a matching name is
// adopted, and otherwise a new row is inserted.
Status migrate_v15(Conn& c) {
  static const std::string_view kLater[] = {"CTF", "KNOCKOUT", "MELEE", "PVE", "SPORT", "VEHICLE"};
  for (auto key : kLater) {
    VT_TRY_ASSIGN(auto by_key, category_id_by_builtin_key(c, key));
    if (by_key) continue;
    VT_TRY_ASSIGN(auto by_name, find_category_by_name(c, key));
    if (by_name) {
      // The user's own category of that name becomes the built-in one.
      int64_t id = by_name->first;
      VT_TRY_ASSIGN(auto has_key, c.query_opt_text("SELECT builtin_key FROM categories WHERE id = ?1", id));
      // The row already stands for another built-in category and was renamed to this name. It
      // keeps its key, and no second row with the name is made.
      if (has_key) continue;
      // An adopted row keeps its name, colour, icon and position; only the key and missing
      // keywords are added.
      VT_TRY(c.run("UPDATE categories SET builtin_key = ?1 WHERE id = ?2", key, id));
      VT_TRY(add_category_keywords(c, id, builtin_keywords(key)));
      continue;
    }
    VT_TRY(insert_later_builtin(c, key));
  }

  static const std::pair<std::string_view, std::vector<std::string>> kAdd[] = {
      {"CONQUEST", {"king of the hill", "koth", "capture point", "domination"}},
      {"HIDE AND SEEK", {"hide & seek", "hide n seek", "cat and mouse", "prop hunt", "prophunt"}},
      {"RACE", {"deathrun", "death run", "obby"}},
      {"RUSH", {"rush mode"}},
      {"ZOMBIE", {"infection"}},
  };
  for (const auto& [key, add] : kAdd) {
    VT_TRY_ASSIGN(auto id, category_id_by_builtin_key(c, key));
    if (id) VT_TRY(add_category_keywords(c, *id, add));
  }

  VT_TRY_ASSIGN(auto fun, category_id_by_builtin_key(c, "FUN"));
  if (fun) {
    VT_TRY_ASSIGN(std::string text, category_keyword_text(c, *fun));
    // Parsed directly instead of through keyword_list, so unreadable text is told apart from an
    // empty list and stays as stored.
    auto parsed = naming::parse_keywords(text);
    if (parsed) {
      auto kept = naming::remove_moved_keywords(*parsed);
      if (kept.size() != parsed->size()) VT_TRY(write_keywords(c, *fun, kept));
    }
  }
  return {};
}

}  // namespace vantrel::db

/*
 * Carries out edits to the category table: create, restyle, rename, remove, reorder and restore
 * the defaults. Maps and the stored selection refer to a category by its name, not its id, so a
 * rename or removal has to change them together with the row. Edits that touch several rows open a
 * transaction and commit as their last database step, so the caller must not treat them as done on
 * an error. Refused input comes back as a user error in German and English.
 */
#include "db/category_table.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "db/categories.hpp"
#include "db/settings.hpp"
#include "naming/builtin_categories.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

Result<int64_t> insert_category(db::Conn& c, std::string_view name, const std::vector<std::string>& keywords) {
  VT_TRY_ASSIGN(std::string trimmed, naming::validate_category_name(name));
  VT_TRY_ASSIGN(auto cleaned, naming::clean_keywords(keywords));
  // The look-up ignores case, so "race" is refused when "RACE" exists.
  VT_TRY_ASSIGN(auto existing, db::find_category_by_name(c, trimmed));
  if (existing) {
    return Error::user("Es gibt schon eine Kategorie „" + trimmed + "“.",
                       "A category “" + trimmed + "” already exists.");
  }
  // The number of existing rows picks the palette colour, so the first category gets entry 0.
  // builtin_key is left out of the insert.
  VT_TRY_ASSIGN(int64_t n, c.query_int("SELECT COUNT(*) FROM categories"));
  std::string color(naming::palette_color(n));
  VT_TRY_ASSIGN(std::string kw, naming::keywords_to_json(cleaned));
  VT_TRY(c.run("INSERT INTO categories (name, keywords, color, icon, sort_order) "
               "VALUES (?1, ?2, ?3, 'tag', (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM categories))",
               trimmed, kw, color));
  return c.last_insert_rowid();
}

namespace {
// Accepts "#" and six lower-case hex digits. "#4F8FD6" passes only because update_style
// lower-cases it first; "#fff" fails on length.
bool valid_color(std::string_view c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (char ch : c.substr(1))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}
// Checks the form alone, 1 to 40 characters, not whether such an icon exists. Unlike a colour, the
// icon is not lower-cased first, so "Tag" is refused.
bool valid_icon(std::string_view i) {
  if (i.empty() || i.size() > 40) return false;
  for (char ch : i)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || ch == '-')) return false;
  return true;
}
}  // namespace

Status update_style(db::Conn& c, int64_t id, std::string_view color, std::string_view icon) {
  std::string col = text::to_lower(text::trim(color));
  if (!valid_color(col)) return Error::user("Ungültige Farbe „" + col + "“.", "Invalid color “" + col + "”.");
  std::string ic(text::trim(icon));
  if (!valid_icon(ic)) return Error::user("Unbekanntes Icon „" + ic + "“.", "Unknown icon “" + ic + "”.");
  // Called for its error: an UPDATE with an unknown id changes no row and is no error to SQLite.
  VT_TRY(category_name(c, id));
  return c.run("UPDATE categories SET color = ?1, icon = ?2 WHERE id = ?3", col, ic, id);
}

Result<std::string> category_name(db::Conn& c, int64_t id) {
  VT_TRY_ASSIGN(auto name, c.query_opt_text("SELECT name FROM categories WHERE id = ?1", id));
  if (!name) return Error::user("Diese Kategorie gibt es nicht mehr.", "This category no longer exists.");
  return std::move(*name);
}

namespace {
std::string folded(std::string_view name) { return text::to_lower(text::trim(name)); }
}  // namespace

// Replaces the old name in the stored selection, keeping its place in the order. Names are
// compared trimmed and lower-cased, and an empty selection is left unwritten.
Status rename_in_selection(db::Conn& c, std::string_view old_name, std::string_view new_name) {
  VT_TRY_ASSIGN(auto names, db::pubg_categories(c));
  if (names.empty()) return {};
  std::string old_form = folded(old_name);
  for (auto& n : names)
    if (folded(n) == old_form) n = std::string(new_name);
  return db::set_pubg_categories(c, names);
}

Status update_category(db::Conn& c, int64_t id, std::string_view name, const std::vector<std::string>& keywords) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  VT_TRY_ASSIGN(std::string new_name, naming::validate_category_name(name));
  VT_TRY_ASSIGN(auto cleaned, naming::clean_keywords(keywords));
  VT_TRY_ASSIGN(std::string old_name, category_name(c, id));
  VT_TRY_ASSIGN(auto other, db::find_category_by_name(c, new_name));
  // Finding the category itself is allowed, so that "race" can become "Race".
  if (other && other->first != id)
    return Error::user(fmt::format("Es gibt schon eine Kategorie „{}“.", new_name),
                       fmt::format("A category “{}” already exists.", new_name));
  if (old_name != new_name) {
    // Only maps assigned by hand are renamed here; game_mode on other maps stays as it is.
    VT_TRY(c.run("UPDATE maps SET game_mode = ?1, updated_at = datetime('now') "
                 "WHERE category_source = 'manual' AND game_mode = ?2 COLLATE NOCASE",
                 new_name, old_name));
    // A change of case alone adds no keyword. Otherwise the normalised old name joins the list
    // unless it is empty or already there.
    if (text::to_lower(old_name) != text::to_lower(new_name)) {
      std::string old_form = naming::normalize(old_name);
      if (!old_form.empty() && std::find(cleaned.begin(), cleaned.end(), old_form) == cleaned.end())
        cleaned.push_back(old_form);
      // Checked after the old name was added, so a full list is refused even though the caller's
      // own words fit. The maps were already updated by now, but inside the uncommitted
      // transaction.
      if (cleaned.size() > naming::kMaxKeywords)
        return Error::user(fmt::format("Hoechstens {} Erkennungswoerter — beim Umbenennen kommt der alte Name „{}“ "
                                       "dazu. Bitte eines entfernen.",
                                       naming::kMaxKeywords, old_name),
                           fmt::format("At most {} keywords — renaming adds the old name “{}”. Please remove one.",
                                       naming::kMaxKeywords, old_name));
    }
  }
  VT_TRY_ASSIGN(std::string kw, naming::keywords_to_json(cleaned));
  VT_TRY(c.run("UPDATE categories SET name = ?1, keywords = ?2 WHERE id = ?3", new_name, kw, id));
  if (old_name != new_name) VT_TRY(rename_in_selection(c, old_name, new_name));
  return tx.commit();
}

Status remove_category(db::Conn& c, int64_t id) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  // The name is needed after the row is gone, to clean up the selection, so it is read before the
  // delete.
  VT_TRY_ASSIGN(std::string name, category_name(c, id));
  // Source and mode are cleared together, so no map stays marked as manual without a category.
  VT_TRY(c.run("UPDATE maps SET game_mode = NULL, category_source = NULL, updated_at = datetime('now') "
               "WHERE category_source = 'manual' AND game_mode = ?1 COLLATE NOCASE",
               name));
  VT_TRY(c.run("DELETE FROM categories WHERE id = ?1", id));
  VT_TRY_ASSIGN(auto names, db::pubg_categories(c));
  if (!names.empty()) {
    std::string form = folded(name);
    std::erase_if(names, [&](const std::string& n) { return folded(n) == form; });
    VT_TRY(db::set_pubg_categories(c, names));
  }
  return tx.commit();
}

// Stores each id's position in the list as its sort_order: {3, 1, 2} gives category 3 the value 0,
// category 1 the value 1 and category 2 the value 2.
Status reorder_categories(db::Conn& c, const std::vector<int64_t>& ids) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  std::vector<int64_t> stored;
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT id FROM categories"));
  VT_TRY(st.each([&](db::Stmt& s) { stored.push_back(s.col_int(0)); }));
  std::vector<int64_t> sent = ids;
  // Sorted copies show a missing, unknown or repeated id in one comparison: {3, 1, 1} becomes {1,
  // 1, 3} and differs from {1, 2, 3}. ids itself stays unsorted because it carries the order.
  std::sort(sent.begin(), sent.end());
  std::sort(stored.begin(), stored.end());
  if (sent != stored)
    return Error::user("Die Reihenfolge muss jede Kategorie genau einmal enthalten.",
                       "The order must contain every category exactly once.");
  for (std::size_t p = 0; p < ids.size(); ++p)
    VT_TRY(c.run("UPDATE categories SET sort_order = ?1 WHERE id = ?2", static_cast<int64_t>(p), ids[p]));
  return tx.commit();
}

// Adds back the built-in categories that are absent, at the end of the order, and returns how
// many. Existing rows are not changed.
Result<int64_t> restore_default_categories(db::Conn& c) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  int64_t created = 0;
  for (const auto& b : naming::BUILTIN_CATEGORIES) {
    VT_TRY_ASSIGN(auto by_key, db::category_id_by_builtin_key(c, b.key));
    if (by_key) continue;
    VT_TRY_ASSIGN(auto by_name, db::find_category_by_name(c, b.key));
    // A category that has the name without the key blocks the default; it is not adopted as in
    // migrate_v15.
    if (by_name) continue;
    std::vector<std::string> words(b.keywords.begin(), b.keywords.end());
    VT_TRY_ASSIGN(std::string kw, naming::keywords_to_json(words));
    VT_TRY(c.run("INSERT INTO categories (name, keywords, sort_order, builtin_key, color, icon) VALUES "
                 "(?1, ?2, (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM categories), ?1, ?3, ?4)",
                 b.key, kw, b.color, b.icon));
    ++created;
  }
  VT_TRY(tx.commit());
  return created;
}

}  // namespace vantrel::db

#include "db/category_table.hpp"

#include <cstdlib>

#include "db/categories.hpp"
#include "naming/builtin_categories.hpp"
#include "naming/categories.hpp"
#include "platform/text.hpp"

namespace vantrel::naming {

Result<int64_t> insert_category(db::Conn& c, std::string_view name, const std::vector<std::string>& keywords) {
  VT_TRY_ASSIGN(std::string trimmed, validate_category_name(name));
  VT_TRY_ASSIGN(auto cleaned, clean_keywords(keywords));
  VT_TRY_ASSIGN(auto existing, db::find_category_by_name(c, trimmed));
  if (existing) {
    return Error::user("Es gibt schon eine Kategorie „" + trimmed + "“.",
                       "A category “" + trimmed + "” already exists.");
  }
  VT_TRY_ASSIGN(int64_t n, c.query_int("SELECT COUNT(*) FROM categories"));
  std::string color(palette_color(n));
  VT_TRY_ASSIGN(std::string kw, keywords_to_json(cleaned));
  VT_TRY(c.run("INSERT INTO categories (name, keywords, color, icon, sort_order) "
               "VALUES (?1, ?2, ?3, 'tag', (SELECT COALESCE(MAX(sort_order), -1) + 1 FROM categories))",
               trimmed, kw, color));
  return c.last_insert_rowid();
}

namespace {
bool valid_color(std::string_view c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (char ch : c.substr(1))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}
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
  VT_TRY(category_name(c, id));
  return c.run("UPDATE categories SET color = ?1, icon = ?2 WHERE id = ?3", col, ic, id);
}

Result<std::string> category_name(db::Conn& c, int64_t id) {
  VT_TRY_ASSIGN(auto name, c.query_opt_text("SELECT name FROM categories WHERE id = ?1", id));
  if (!name) return Error::user("Diese Kategorie gibt es nicht mehr.", "This category no longer exists.");
  return std::move(*name);
}

}  // namespace vantrel::naming

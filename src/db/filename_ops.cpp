/*
 * Looks maps up by file name and records renames. The look-up scans the connection's kept library,
 * while a rename reads the old name, updates the row and its category hint and adds the history
 * row inside one transaction. History compares the names without the map's prefix, so adding or
 * dropping that prefix alone leaves no row.
 */
#include "db/filename_ops.hpp"

#include <algorithm>
#include <string>

#include "db/derived_library.hpp"
#include "db/migrations.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

const char* rename_source_text(RenameSource s) {
  switch (s) {
    case RenameSource::SmartRename: return "smart_rename";
    case RenameSource::Version: return "version";
    case RenameSource::Restore: return "restore";
    case RenameSource::External: break;
  }
  return "external";
}

namespace {
bool is_ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}
char fold(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }
}  // namespace

Result<std::vector<int64_t>> find_map_by_filename(Conn& c, std::string_view name) {
  // SQLite's NOCASE folds ASCII letters only, so "ÄRENA.pugc" would not find
  // "ärena.pugc". One pass over the names: ASCII names (nearly all) are
  // folded byte by byte, the others lower-cased in full.
  std::string lower = text::to_lower(name);
  // An ASCII row folds to ASCII, so a wanted name that still holds other bytes after lower-casing
  // can match no such row.
  const bool lower_ascii = is_ascii(lower);
  std::vector<int64_t> out;
  std::string row_lower;
  // The kept library holds every row's file name: looking there spares
  // reading the table for each name asked about.
  VT_TRY_ASSIGN(const DerivedLibrary* lib, derived_library(c));
  for (const MapRecord* m : lib->by_id()) {
    const std::string& row = m->filename;
    bool match;
    if (is_ascii(row)) {
      // The sizes go first because `std::equal` reads as many bytes of `lower` as `row` has; only
      // the row's byte is folded, `lower` being lower-cased already.
      match = lower_ascii && row.size() == lower.size() &&
              std::equal(row.begin(), row.end(), lower.begin(), [](char a, char b) { return fold(a) == b; });
    } else {
      text::to_lower_into(row, row_lower);
      match = row_lower == lower;
    }
    if (match) out.push_back(m->id);
  }
  return out;
}

Status set_map_filename(Conn& c, int64_t map_id, std::string_view new_name, RenameSource source,
                        const naming::CategoryIndex* categories) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // Read before the update: afterwards the row would give the new name, both names would be equal
  // and no history row would be added.
  VT_TRY_ASSIGN(std::string old_name, c.query_text("SELECT filename FROM maps WHERE id = ?1", map_id));
  VT_TRY(c.run("UPDATE maps SET filename = ?1, updated_at = datetime('now') WHERE id = ?2", new_name, map_id));
  VT_TRY(categories ? set_category_hint(c, map_id, new_name, *categories) : set_category_hint(c, map_id, new_name));
  VT_TRY(add_filename_history(c, map_id, old_name, new_name, source));
  return tx.commit();
}

Status add_filename_history(Conn& c, int64_t map_id, std::string_view old_name, std::string_view new_name,
                            RenameSource source) {
  VT_TRY_ASSIGN(auto prefix, c.query_opt_text("SELECT pubg_prefix FROM maps WHERE id = ?1", map_id));
  auto cut = [&](std::string_view n) {
    // With the prefix "07_", "07_Arena.pugc" and "Arena.pugc" both come out as "Arena.pugc"; a
    // null or empty prefix cuts nothing, and a name that does not start with the prefix stays
    // whole.
    if (prefix && !prefix->empty() && n.substr(0, prefix->size()) == *prefix) n.remove_prefix(prefix->size());
    return n;
  };
  std::string_view o = cut(old_name), n = cut(new_name);
  if (o == n) return {};
  return c.run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) VALUES (?1, ?2, ?3, ?4)",
               map_id, o, n, rename_source_text(source));
}

}  // namespace vantrel::db

#include "db/filename_ops.hpp"

#include <string>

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

Result<std::vector<int64_t>> find_map_by_filename(Conn& c, std::string_view name) {
  // NOCASE folds ASCII letters only. Names of ASCII alone are compared by it
  // against the fully lower-cased name; the few names with other characters
  // are lower-cased here, so that "ÄRENA.pugc" finds "ärena.pugc".
  std::string lower = text::to_lower(name);
  std::vector<int64_t> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id FROM maps WHERE filename = ?1 COLLATE NOCASE "
                                   "AND filename NOT GLOB '*[^ -~]*'",
                                   lower));
  VT_TRY(st.each([&](Stmt& s) { out.push_back(s.col_int(0)); }));
  VT_TRY_ASSIGN(Stmt other, c.prepare("SELECT id, filename FROM maps WHERE filename GLOB '*[^ -~]*'"));
  std::string row_lower;
  VT_TRY(other.each([&](Stmt& s) {
    text::to_lower_into(s.col_text(1), row_lower);
    if (row_lower == lower) out.push_back(s.col_int(0));
  }));
  return out;
}

Status set_map_filename(Conn& c, int64_t map_id, std::string_view new_name, RenameSource source) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(std::string old_name, c.query_text("SELECT filename FROM maps WHERE id = ?1", map_id));
  VT_TRY(c.run("UPDATE maps SET filename = ?1, updated_at = datetime('now') WHERE id = ?2", new_name, map_id));
  VT_TRY(set_category_hint(c, map_id, new_name));
  VT_TRY(add_filename_history(c, map_id, old_name, new_name, source));
  return tx.commit();
}

Status add_filename_history(Conn& c, int64_t map_id, std::string_view old_name, std::string_view new_name,
                            RenameSource source) {
  VT_TRY_ASSIGN(auto prefix, c.query_opt_text("SELECT pubg_prefix FROM maps WHERE id = ?1", map_id));
  auto cut = [&](std::string_view n) {
    if (prefix && !prefix->empty() && n.substr(0, prefix->size()) == *prefix) n.remove_prefix(prefix->size());
    return n;
  };
  std::string_view o = cut(old_name), n = cut(new_name);
  if (o == n) return {};
  return c.run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) VALUES (?1, ?2, ?3, ?4)",
               map_id, o, n, rename_source_text(source));
}

}  // namespace vantrel::db

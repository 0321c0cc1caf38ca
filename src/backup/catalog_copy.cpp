/*
 * Opens a catalog file on its own connection and reads row counts and column values through it.
 * Both reads look at the schema first, so a catalog without the table gives an empty result
 * instead of an SQL error.
 */
#include "backup/catalog_copy.hpp"

#include <sqlite3.h>

namespace vantrel::backup {

Result<db::Conn> open_staged_catalog(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty catalog.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close.
    Error e = Error::db(std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + ": " + path.string(), rc);
    sqlite3_close_v2(raw);
    return e;
  }
  db::Conn c = db::Conn::adopt(raw);
  VT_TRY(c.exec("PRAGMA trusted_schema = OFF;"));
  return c;
}

Result<int64_t> count_rows(db::Conn& c, std::string_view table) {
  VT_TRY_ASSIGN(bool exists, db::table_exists(c, table));
  if (!exists) return int64_t{0};
  return c.query_int("SELECT COUNT(*) FROM " + std::string(table));
}

Result<std::vector<std::string>> column_texts(db::Conn& c, std::string_view table, std::string_view column) {
  std::vector<std::string> out;
  VT_TRY_ASSIGN(bool exists, db::table_exists(c, table));
  if (!exists) return out;
  VT_TRY_ASSIGN(int64_t has_column, c.query_int("SELECT EXISTS(SELECT 1 FROM pragma_table_info('" +
                                                    std::string(table) + "') WHERE name = ?1)",
                                                column));
  if (!has_column) return out;
  const std::string col(column);
  // SQLite cannot bind identifiers, hence the joined names; the cast turns a stored number 5 into
  // "5".
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT CAST(" + col + " AS TEXT) FROM " + std::string(table) + " WHERE " +
                                       col + " IS NOT NULL"));
  VT_TRY(st.each([&](db::Stmt& row) { out.push_back(row.col_text(0)); }));
  return out;
}

}  // namespace vantrel::backup

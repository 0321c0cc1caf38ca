/*
 * Decides whether a catalog taken from a backup can be used and rewrites it to fit this computer.
 * The three public functions belong to successive stages: check_staged_catalog judges the catalog
 * as it came, prepare_restored_catalog changes picture references and settings in one transaction,
 * and check_migrated_catalog compares the migrated result with a catalog made fresh by the
 * program. Each opens the file anew, so nothing is shared between them but the catalog on disk.
 * The first check has to pass before the second step, which runs updates and deletes on the
 * catalog.
 */
#include "backup/restore_catalog.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "backup/backup_format.hpp"
#include "backup/catalog_copy.hpp"
#include "cleanup/distinct_pairs.hpp"
#include "db/db.hpp"
#include "db/derived_library.hpp"
#include "db/schema.hpp"
#include "naming/file_name_check.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

namespace {

// Settings of another computer or of a moment of the old library: the
// folders, the tidy-up's journal and pass bookkeeping, the hand merges, and
// the crash notes of file moves (a replay at the next start would move
// files of this library by them).
constexpr std::string_view kDroppedSettings[] = {
    "inbox.folder",         "steam.folder",          "cleanup.last",     "cleanup.pending_pass",
    "versions.hand_merges", "cleanup.pass_previous", "maps.pending_move", "versions.pending_activation",
};

// A place in the catalog that holds a file name. The values of these columns are checked one by
// one in check_open, so a new file name column needs a row in the list below, or restored values
// in it go unchecked.
struct NameColumn {
  std::string_view table, column;
};
constexpr NameColumn kFileNameColumns[] = {{"maps", "filename"},
                                           {"map_versions", "stored_filename"},
                                           {"map_filename_history", "old_filename"},
                                           {"map_filename_history", "new_filename"}};

// At most 8 characters, digits and spaces only; empty passes. "12 34" is accepted, "12a" and
// "123456789" are not.
bool valid_prefix(std::string_view p) {
  if (p.size() > 8) return false;
  for (char c : p)
    if (c != ' ' && (c < '0' || c > '9')) return false;
  return true;
}

// Tells two kinds of refusal apart: a catalog that is damaged or lacks what it needs is not a
// backup, while one that reads well but holds unexpected content counts as foreign files.
Status check_open(db::Conn& c, const fs::path& catalog) {
  // quick_check answers with the single text "ok" when it finds no damage; anything else, a failed
  // query included, ends here.
  auto check = c.query_opt_text("PRAGMA quick_check");
  if (!check || !*check || **check != "ok") return not_a_backup();
  // A trigger would fire on the updates and deletes of adapt, so the catalog must be known to have
  // none before that runs.
  auto stored = c.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')");
  if (!stored) return not_a_backup();
  if (*stored > 0) return backup_foreign_files();
  auto version = db::schema_version(catalog);
  if (!version || *version == 0) return not_a_backup();
  // An equal or older version goes on, the older one to be migrated later; a newer one gets its
  // own error, since this program cannot migrate backwards.
  if (*version > db::SCHEMA_VERSION) return backup_from_newer();
  for (std::string_view table : {"maps", "screenshots"}) {
    auto exists = db::table_exists(c, table);
    if (!exists || !*exists) return not_a_backup();
  }
  for (const auto& col : kFileNameColumns) {
    auto values = column_texts(c, col.table, col.column);
    if (!values) return not_a_backup();
    for (const auto& v : *values)
      if (!is_safe_name(v) || !naming::validate_file_name(v)) return backup_foreign_files();
  }
  auto prefixes = column_texts(c, "maps", "pubg_prefix");
  if (!prefixes) return not_a_backup();
  for (const auto& p : *prefixes)
    if (!valid_prefix(p)) return backup_foreign_files();
  return {};
}

// `data_dir` joined with each "/"-separated part of `rest`.
std::string absolute_under(const fs::path& data_dir, std::string_view rest) {
  // Joined part by part: "/d" and "a/b.png" give "/d/a/b.png".
  fs::path out = data_dir;
  for (auto part : split_path(rest)) out /= std::string(part);
  return out.string();
}

Status adapt(db::Conn& c, const fs::path& data_dir, const std::set<std::string>& written) {
  VT_TRY_ASSIGN(db::Tx tx, c.begin());
  for (const auto& col : kPictureColumns) {
    // An older schema may lack the table, which is no error at this point because migration comes
    // later.
    VT_TRY_ASSIGN(bool exists, db::table_exists(c, col.table));
    if (!exists) continue;
    const std::string table(col.table), column(col.column);
    // The rows are collected first and the statement ends with the inner scope, so the table is
    // not changed while a SELECT is still walking over it.
    std::vector<std::pair<int64_t, std::string>> rows;
    {
      // SQL cannot bind table and column names, so they are joined into the text; they come from
      // kPictureColumns and not from the backup.
      VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT rowid, " + column + " FROM " + table + " WHERE " + column +
                                           " IS NOT NULL"));
      VT_TRY(st.each([&](db::Stmt& row) { rows.emplace_back(row.col_int(0), row.col_text(1)); }));
    }
    for (const auto& [rowid, value] : rows) {
      const std::string_view v = value;
      // Only a reference to a picture that was really staged becomes an absolute path in the data
      // folder. Any other value, with or without the kDataRef prefix, falls through to the
      // branches below.
      if (v.starts_with(kDataRef) && written.contains(std::string(v.substr(kDataRef.size())))) {
        VT_TRY(c.run("UPDATE " + table + " SET " + column + " = ?1 WHERE rowid = ?2",
                     absolute_under(data_dir, v.substr(kDataRef.size())), rowid));
      } else if (col.row_goes) {
        // Where row_goes is set, the whole row goes with its missing picture; otherwise the row
        // stays and just the column is cleared.
        VT_TRY(c.run("DELETE FROM " + table + " WHERE rowid = ?1", rowid));
      } else {
        VT_TRY(c.run("UPDATE " + table + " SET " + column + " = NULL WHERE rowid = ?1", rowid));
      }
    }
  }
  VT_TRY_ASSIGN(bool settings, db::table_exists(c, "settings"));
  if (settings) {
    for (std::string_view key : kDroppedSettings) VT_TRY(c.run("DELETE FROM settings WHERE key = ?1", key));
    // A value that does not load would fail the cleanup analysis and every
    // rejection for good.
    VT_TRY_ASSIGN(auto distinct, c.query_opt_text("SELECT value FROM settings WHERE key = ?1", cleanup::kDistinctKey));
    if (distinct && !cleanup::parse_distinct_pairs(*distinct))
      VT_TRY(c.run("DELETE FROM settings WHERE key = ?1", cleanup::kDistinctKey));
  }
  // The changes take effect together here; the early returns above leave before the commit.
  return tx.commit();
}

// The columns of every table of the catalog at `path`.
Result<std::vector<std::pair<std::string, std::vector<std::string>>>> tables_of(db::Conn& c) {
  std::vector<std::string> names;
  {
    // Leaves out SQLite's own tables, such as sqlite_sequence, which are not part of the program's
    // schema.
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                         "'sqlite_%' ORDER BY name"));
    VT_TRY(st.each([&](db::Stmt& row) { names.push_back(row.col_text(0)); }));
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (auto& name : names) {
    std::vector<std::string> columns;
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT name FROM pragma_table_info(?1)", name));
    VT_TRY(st.each([&](db::Stmt& row) { columns.push_back(row.col_text(0)); }));
    out.emplace_back(std::move(name), std::move(columns));
  }
  return out;
}

// The shape of a fresh catalog made by this program's schema code.
Result<std::vector<std::pair<std::string, std::vector<std::string>>>> fresh_shape() {
  std::error_code ec;
  // The process id separates running programs, and the address of a local variable separates calls
  // running at the same time in one of them.
  const fs::path dir = fs::temp_directory_path(ec) / ("vantrel-schema-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(reinterpret_cast<std::uintptr_t>(&ec)));
  // Declared before the connection below, so it is destroyed after it: the catalog is closed by
  // the time its folder is removed, on the error returns too.
  struct Remove {
    fs::path p;
    ~Remove() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } remove{dir};
  fs::create_directories(dir, ec);
  if (ec) return Error::io(ec.value(), "create " + dir.string());
  {
    // Opening creates the schema; the scope closes the database again before its tables are read
    // through a connection of their own.
    VT_TRY_ASSIGN(auto fresh, db::Db::open(dir / "catalog.db"));
  }
  VT_TRY_ASSIGN(db::Conn c, open_staged_catalog(dir / "catalog.db"));
  return tables_of(c);
}

}  // namespace

Status check_staged_catalog(const fs::path& catalog) {
  auto c = open_staged_catalog(catalog);
  if (!c) return not_a_backup();
  return check_open(*c, catalog);
}

Status prepare_restored_catalog(const fs::path& catalog, const fs::path& data_dir,
                                const std::set<std::string>& written) {
  VT_TRY_ASSIGN(db::Conn c, open_staged_catalog(catalog));
  return adapt(c, data_dir, written);
}

Status check_migrated_catalog(const fs::path& catalog) {
  // A failure here concerns this computer, such as an unwritable temporary folder, so its own
  // error is passed on instead of blaming the backup.
  const auto fresh = fresh_shape();
  if (!fresh) return fresh.error();
  auto c = open_staged_catalog(catalog);
  if (!c) return not_a_backup();
  auto staged = tables_of(*c);
  if (!staged) return not_a_backup();
  for (const auto& entry : *fresh) {
    // By entry, not a structured binding: clang 14, which builds the fuzz targets, cannot capture one.
    const auto& columns = entry.second;
    // The comparison goes one way: each fresh table and column must be in the staged catalog,
    // while extra ones there are accepted. Only names are compared, not column types.
    auto have = std::find_if(staged->begin(), staged->end(), [&](const auto& t) { return t.first == entry.first; });
    if (have == staged->end()) return not_a_backup();
    for (const auto& column : columns)
      if (std::find(have->second.begin(), have->second.end(), column) == have->second.end()) return not_a_backup();
  }
  // Run only to see that the map data can be derived from the restored content; the result is not
  // kept.
  if (!db::derive_maps(*c)) return not_a_backup();
  return {};
}

}  // namespace vantrel::backup

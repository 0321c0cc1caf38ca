// The take-over's two reads and one write of a catalog file through a plain
// connection of its own (no migrations, trusted_schema off): counting maps,
// and pointing the staged copy's picture paths into the data folder.
#include <sqlite3.h>

#include <array>
#include <cstdio>

#include "backup/data_move.hpp"
#include "backup/move_support.hpp"
#include "db/db.hpp"
#include "db/schema.hpp"

namespace vantrel::data_move {

namespace {

// The file as an SQLite URI: every byte but the unreserved ones and "/"
// percent-encoded, so that "?", "#" and "%" in a folder name stay part of it.
std::string file_uri(const fs::path& path) {
  std::string out = "file:";
  for (unsigned char ch : path.native()) {
    bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '/' ||
                 ch == '-' || ch == '_' || ch == '.' || ch == '~';
    if (plain) {
      out += static_cast<char>(ch);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", ch);
      out += buf;
    }
  }
  return out;
}

Result<db::Conn> open_plain(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Error e = db::sqlite_error(raw, rc, name);
    sqlite3_close_v2(raw);
    return e;
  }
  db::Conn c = db::Conn::adopt(raw);
  VT_TRY(c.exec("PRAGMA trusted_schema = OFF"));
  return c;
}

// Immutable: SQLite then takes no lock and creates no -wal or -shm beside
// the file, which a plain read-only connection to a WAL catalog leaves
// behind. It reads the main file alone.
Result<db::Conn> open_immutable(const fs::path& catalog) {
  return open_plain(file_uri(catalog) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// Committed changes that are not in the main file yet (a program that ended
// without closing its catalog), which an immutable connection does not see.
bool has_unmerged_log(const fs::path& catalog) {
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path side = catalog;
    side += suffix;
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(side, ec)) && fs::file_size(side, ec) > 0 && !ec) return true;
  }
  return false;
}

// The columns that hold absolute paths of pictures kept in the data folder.
struct PathColumn {
  const char* table;
  const char* column;
};
constexpr std::array kPathColumns = {
    PathColumn{"screenshots", "path"},
    PathColumn{"maps", "thumbnail_path"},
    PathColumn{"collection_item_images", "path"},
};

// `folder` and one "/", without the folder's own trailing slashes.
std::string prefix_of(const fs::path& folder) {
  std::string s = folder.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s + "/";
}

// Compared and cut as bytes (a BLOB), so that a path that is not valid UTF-8
// or holds characters SQLite would count differently is still matched
// exactly; the rest after the prefix stays as it was.
Result<uint64_t> rewrite_column(db::Conn& c, const PathColumn& col, const std::string& from, const std::string& to) {
  VT_TRY_ASSIGN(bool present, db::table_exists(c, col.table));
  if (!present) return uint64_t{0};
  const std::string t = col.table, k = col.column;
  const std::string sql = "UPDATE " + t + " SET " + k + " = ?2 || CAST(substr(CAST(" + k + " AS BLOB), ?3) AS TEXT)" +
                          " WHERE substr(CAST(" + k + " AS BLOB), 1, ?4) = CAST(?1 AS BLOB)";
  const auto n = static_cast<int64_t>(from.size());
  VT_TRY(c.run(sql, from, to, n + 1, n));
  return static_cast<uint64_t>(c.changes());
}

Result<uint64_t> rewrite_all(db::Conn& c, const std::vector<fs::path>& old_folders, const fs::path& data_dir) {
  const std::string to = prefix_of(data_dir);
  uint64_t count = 0;
  for (const auto& old : old_folders) {
    const std::string from = prefix_of(old);
    for (const auto& col : kPathColumns) {
      VT_TRY_ASSIGN(uint64_t n, rewrite_column(c, col, from, to));
      count += n;
    }
  }
  return count;
}

}  // namespace

Result<uint64_t> count_maps(const fs::path& catalog, CatalogPlace place) {
  const bool unmerged = has_unmerged_log(catalog);
  // Our own catalog's log is read as SQLite reads it; what that leaves
  // beside it is the program's anyway.
  auto opened = unmerged && place == CatalogPlace::Own ? open_plain(catalog.string(), SQLITE_OPEN_READONLY)
                                                       : open_immutable(catalog);
  VT_TRY_ASSIGN(db::Conn c, std::move(opened));
  VT_TRY_ASSIGN(bool has_maps, db::table_exists(c, "maps"));
  int64_t n = 0;
  if (has_maps) {
    VT_TRY_ASSIGN(n, c.query_int("SELECT COUNT(*) FROM maps"));
  }
  // An earlier catalog's log may hold all the maps there are.
  if (unmerged && place == CatalogPlace::Earlier && n == 0)
    return Error::db("unmerged write-ahead log beside " + catalog.string());
  return static_cast<uint64_t>(n);
}

Result<uint64_t> rewrite_picture_paths(const fs::path& catalog, const std::vector<fs::path>& old_folders,
                                       const fs::path& data_dir) {
  VT_TRY_ASSIGN(db::Conn c, open_plain(catalog.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
  // One transaction for every folder and column: the staged catalog is
  // rewritten as a whole or not at all.
  VT_TRY(c.exec("BEGIN DEFERRED"));
  auto count = rewrite_all(c, old_folders, data_dir);
  if (count) {
    if (auto s = c.exec("COMMIT"); !s) count = std::move(s).error();
  }
  if (!count) {
    (void)c.exec("ROLLBACK");
    return count;
  }
  // A catalog in WAL mode would keep its rewrite in catalog.db-wal, which
  // could reach the data folder apart from the catalog. Back in rollback
  // mode it is one file; the program's own connection turns WAL on again.
  VT_TRY_ASSIGN(std::string mode, c.query_text("PRAGMA journal_mode = DELETE"));
  if (mode != "delete") return Error::db("the staged catalog stayed in journal mode " + mode);
  return count;
}

}  // namespace vantrel::data_move

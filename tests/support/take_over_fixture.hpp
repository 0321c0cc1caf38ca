#pragma once
// What the take-over tests share: a home with its own XDG_DATA_HOME and
// XDG_STATE_HOME, earlier libraries made by the program's own catalog code
// with pictures on disk, and a manifest to prove a folder unchanged.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "backup/data_move.hpp"
#include "core/folders.hpp"
#include "core/io.hpp"
#include "db/db.hpp"
#include "platform/file_lock.hpp"
#include "platform/sha256.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

namespace fs = std::filesystem;

class TakeOverHome {
 public:
  explicit TakeOverHome(const fs::path& base = {}) : temp_(base) {}

  fs::path data_home() const { return temp_.path() / "data"; }
  fs::path state_home() const { return temp_.path() / "state"; }
  fs::path data_dir() const { return data_home() / std::string(folders::kAppId); }
  fs::path e1() const { return data_home() / std::string(folders::kFormerAppIds[0]); }
  fs::path e2() const { return data_home() / std::string(folders::kFormerAppIds[1]); }
  fs::path lock_file() const { return data_move::move_lock_path(data_dir()); }
  const TempDir& temp() const { return temp_; }

  // The move lock, held as another start would hold it.
  platform::FileLock hold_move_lock() const {
    fs::create_directories(data_home());
    auto held = platform::lock_file(lock_file(), false);
    if (!held) throw std::runtime_error("lock: " + held.error().context);
    return std::move(held).value();
  }

  folders::Lookups lookups() const {
    folders::Lookups sys;
    sys.env = fake_env({{"XDG_DATA_HOME", data_home().string()},
                        {"XDG_STATE_HOME", state_home().string()},
                        {"HOME", (temp_.path() / "home").string()}});
    return sys;
  }

 private:
  TempDir temp_;
};

inline void must_open(const fs::path& catalog) {
  auto db = db::Db::open(catalog);
  if (!db) throw std::runtime_error("catalog: " + db.error().display());
}

// A catalog of the current schema at `folder`/catalog.db with `maps` maps;
// each has `pictures` pictures, files under `folder`/screenshots/<map id>/
// stored with their absolute paths, its first one the map's thumbnail.
inline void make_library(const fs::path& folder, int maps, int pictures = 0) {
  const fs::path catalog = folder / "catalog.db";
  must_open(catalog);
  std::string sql = "BEGIN;";
  for (int m = 1; m <= maps; ++m) {
    const std::string id = std::to_string(m);
    const fs::path first = folder / "screenshots" / id / "1.png";
    sql += "INSERT INTO maps (id, filename, display_name, status, thumbnail_path) VALUES (" + id + ", 'map-" + id +
           ".pugc', 'Map " + id + "', 'installed', " + (pictures > 0 ? "'" + first.string() + "'" : "NULL") + ");";
    for (int p = 1; p <= pictures; ++p) {
      const fs::path file = folder / "screenshots" / id / (std::to_string(p) + ".png");
      write_file(file, png_bytes("map " + id + " picture " + std::to_string(p)));
      sql += "INSERT INTO screenshots (map_id, path, is_primary) VALUES (" + id + ", '" + file.string() + "', " +
             (p == 1 ? "1" : "0") + ");";
    }
  }
  sql_exec(catalog, sql + "COMMIT;");
}

// Every entry below `folder` by its path relative to it: "dir", "link:" and
// the target, "other", or the SHA-256 of a file's bytes.
inline std::map<std::string, std::string> manifest(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(folder).string();
    const auto st = it->symlink_status();
    if (fs::is_symlink(st)) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      out[rel] = "dir";
    } else if (!fs::is_regular_file(st)) {
      out[rel] = "other";  // never opened: a FIFO would block
    } else {
      // A small read buffer: the pictures here are small, and a fresh
      // megabyte per file is what costs under the sanitizers.
      auto h = platform::sha256_file(it->path(), std::size_t{1} << 14);
      out[rel] = h ? *h : "unreadable";
    }
  }
  return out;
}

// A WAL catalog whose last writes are still only in its -wal file, as a
// program leaves it that was killed with the catalog open.
inline void make_unmerged_catalog(const fs::path& catalog, int maps) {
  fs::create_directories(catalog.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(catalog.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE maps (id INTEGER PRIMARY KEY); CREATE TABLE log (x);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  for (int m = 1; m <= maps; ++m) sqlite3_exec(db, "INSERT INTO maps DEFAULT VALUES;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "INSERT INTO log VALUES ('last');", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
}

}  // namespace vantrel::test

// Migrating a version-1 catalog of 10,000 maps to the current schema, next to
// "VACUUM INTO" of the same catalog (one pass over the data) in the same run.
//
//   build/bench/migration_bench [maps]
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/db.hpp"
#include "db/schema.hpp"

namespace fs = std::filesystem;
using vantrel::db::Db;

namespace {

// Ends the process on the first failing statement, so callers need no checks. SQLite may leave
// `err` null, hence the "?" fallback.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sql failed: %s\n", err ? err : "?");
    std::exit(1);
  }
}

// A version-1 catalog: maps with game modes, creators, versions, tags and
// thumbnails, two pictures each for every third map.
void make_v1(const fs::path& p, int maps) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  // One transaction around the schema and all rows; otherwise each insert would be a commit of its
  // own and filling the catalog would take far longer.
  exec(db, "BEGIN;");
  exec(db, std::string(vantrel::db::schema::kStep1));
  // Records version 1, matching the tables that step 1 has just created, so that opening the
  // catalog later finds it at the old schema.
  exec(db, "INSERT INTO schema_version (version) VALUES (1);");
  // Both arrays are indexed with `i % 8`, so a mode always meets the same category. Some pairs
  // agree apart from case (TDM with "tdm"), some differ (RACE with "koth"), and Sniper comes with
  // an empty mode.
  static const char* modes[] = {"BR", "tdm", "koth", "other", "Race", "Zombie Escape Deluxe", "", "ffa"};
  static const char* cats[] = {"BR", "TDM", "RACE", "FUN", "ZOMBIE", "CONQUEST", "Sniper", "GUNGAME"};
  sqlite3_stmt* m = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO maps (filename, display_name, game_mode, creator, version, status, thumbnail_path, "
                     "notes, rating, tags, file_hash, file_size, showroom_id) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                     -1, &m, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO screenshots (map_id, path, is_primary) VALUES (?1, ?2, ?3)", -1, &s, nullptr);
  for (int i = 1; i <= maps; ++i) {
    std::string cat = cats[i % 8];
    std::string name = "Map number " + std::to_string(i);
    // For i = 15 this gives "GUNGAME - Map number 15 v1.1 - Creator15.pugc": 15 % 8 = 7 picks the
    // last category, 15 % 7 = 1 the minor version.
    std::string file = cat + " - " + name + " v1." + std::to_string(i % 7) + " - Creator" + std::to_string(i % 50) +
                       ".pugc";
    std::string display = cat + " - " + name;
    std::string hash = std::to_string(i * 7919) + "abcdef";
    std::string thumb = "thumbs/" + std::to_string(i) + ".png";
    // Odd maps get an id, even ones an empty string that is bound as NULL further down.
    std::string guid = i % 2 ? "guid-" + std::to_string(i) : "";
    sqlite3_bind_text(m, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 2, display.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 3, modes[i % 8], -1, SQLITE_STATIC);
    // The string is a temporary that dies with this statement, before the step runs, so SQLite has
    // to take its own copy (SQLITE_TRANSIENT). The literals bound with SQLITE_STATIC outlive the
    // statement and need none.
    sqlite3_bind_text(m, 4, ("Creator" + std::to_string(i % 50)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 5, ("1." + std::to_string(i % 7)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 6, i % 5 ? "installed" : "archived", -1, SQLITE_STATIC);
    sqlite3_bind_text(m, 7, thumb.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 8, "Some notes about this map, a line or two of text.", -1, SQLITE_STATIC);
    sqlite3_bind_int(m, 9, i % 6);
    sqlite3_bind_text(m, 10, "[\"fun\",\"team\"]", -1, SQLITE_STATIC);
    sqlite3_bind_text(m, 11, hash.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(m, 12, 1000000 + i);
    // NULL is bound explicitly because a reset keeps the old bindings; without it an even map
    // would inherit the id of the odd map before it.
    if (guid.empty()) sqlite3_bind_null(m, 13); else sqlite3_bind_text(m, 13, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(m);
    sqlite3_reset(m);
    if (i % 3 == 0) {
      for (int k = 0; k < 2; ++k) {
        std::string path = "shots/" + std::to_string(i) + "-" + std::to_string(k) + ".png";
        sqlite3_bind_int(s, 1, i);
        sqlite3_bind_text(s, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        // Neither of the two pictures is marked primary.
        sqlite3_bind_int(s, 3, 0);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
    }
  }
  // Both statements must be finalized before the close, since `sqlite3_close` refuses with
  // SQLITE_BUSY while one is still open.
  sqlite3_finalize(m);
  sqlite3_finalize(s);
  exec(db, "COMMIT;");
  sqlite3_close(db);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument becomes 0, which makes a catalog without maps.
  int maps = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::string tmpl = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
  // `mkdtemp` replaces the X's in place, so it needs the writable buffer of `tmpl`; afterwards
  // `tmpl` holds the real folder name.
  if (!::mkdtemp(tmpl.data())) return 1;
  fs::path dir = tmpl;
  fs::path src = dir / "v1.db";
  make_v1(src, maps);
  // The migration changes its file, so it gets a copy, and the reference reads the untouched
  // source with the same data.
  fs::copy_file(src, dir / "catalog.db");

  // Reference: one pass over the same data.
  auto t0 = std::chrono::steady_clock::now();
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(src.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The target must not exist yet or must be empty, which the fresh folder ensures. Opening and
    // closing the source are timed too.
    exec(db, "VACUUM INTO '" + (dir / "vacuum.db").string() + "'");
    sqlite3_close(db);
  }
  double ref = seconds_since(t0);

  t0 = std::chrono::steady_clock::now();
  // Opening the catalog is what migrates it, so this one call is the whole measurement.
  auto opened = Db::open(dir / "catalog.db");
  double mig = seconds_since(t0);
  if (!opened) {
    std::fprintf(stderr, "migration failed: %s\n", opened.error().display().c_str());
    return 1;
  }
  // Releases the database before its folder is removed.
  opened.value().reset();

  std::printf("maps: %d\n", maps);
  std::printf("VACUUM INTO (reference): %8.3f s\n", ref);
  std::printf("migration 1 -> %d:        %8.3f s  (includes the pre-migration copy)\n",
              vantrel::db::SCHEMA_VERSION, mig);
  std::printf("ratio migration / reference: %.1f\n", ref > 0 ? mig / ref : 0.0);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

/*
 * Writes a catalog file in the shape of a chosen schema version, and runs plain SQL on such a file
 * to change or read it. make_catalog joins the maps table, the other tables and the rows into one
 * script, built from fragments switched on by `v >= n`. Table text and row text must agree on
 * these thresholds, or an insert names a column that is not there. The SQL helpers open a
 * connection of their own per call, so calls share nothing but the file.
 */
#include "support/catalog_fixtures.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace vantrel::test {

namespace {

// A connection for the length of one helper call, closed on each way out, exceptions included. It
// creates a missing file but not a missing folder.
struct File {
  sqlite3* db = nullptr;
  explicit File(const std::filesystem::path& p) {
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      // The message belongs to the handle, so it is copied before the close. The destructor does
      // not run for a constructor that throws, so the handle is closed here.
      std::string msg = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error("open " + p.string() + ": " + msg);
    }
  }
  ~File() { sqlite3_close(db); }
};

// The base columns end without a comma and each later group brings its own in front, so a group
// can be left out freely. Version 12, for example, takes the groups of 2, 5, 7, 8, 9 and 10 and
// leaves out those of 13 and 15.
std::string maps_table(int v) {
  std::string s =
      "CREATE TABLE maps (\n"
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
      "  filename TEXT NOT NULL UNIQUE,\n"
      "  display_name TEXT,\n"
      "  game_mode TEXT,\n"
      "  creator TEXT,\n"
      "  version TEXT,\n";
  // The permitted statuses are part of the table text, and SQLite has no ALTER TABLE form that
  // edits them: a version 12 fixture rejects 'trashed', one of version 13 accepts it.
  s += v >= 13 ? "  status TEXT NOT NULL CHECK (status IN ('installed', 'archived', 'wishlist', 'trashed')),\n"
               : "  status TEXT NOT NULL CHECK (status IN ('installed', 'archived', 'wishlist')),\n";
  s +=
      "  thumbnail_path TEXT,\n"
      "  notes TEXT,\n"
      "  rating INTEGER CHECK (rating IS NULL OR (rating >= 0 AND rating <= 5)),\n"
      "  tags TEXT,\n"
      "  file_hash TEXT,\n"
      "  file_size INTEGER,\n"
      "  showroom_id TEXT,\n"
      "  last_synced_at TEXT,\n"
      "  added_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
      "  updated_at TEXT NOT NULL DEFAULT (datetime('now'))";
  if (v >= 2) s += ",\n  source_url TEXT, description TEXT, original_filename TEXT, file_mtime INTEGER";
  if (v >= 5) s += ",\n  category_source TEXT CHECK (category_source IN ('manual'))";
  if (v >= 7) s += ",\n  download_host TEXT, download_url TEXT";
  // map_versions is created later, by other_tables; SQLite does not look for a referenced table at
  // CREATE TABLE.
  if (v >= 8)
    s += ",\n  variant_label TEXT, variant_fix INTEGER NOT NULL DEFAULT 0,"
         " variant_of INTEGER REFERENCES maps(id) ON DELETE SET NULL,"
         " variant_base_version_id INTEGER REFERENCES map_versions(id) ON DELETE SET NULL,"
         " variant_hint_dismissed INTEGER NOT NULL DEFAULT 0";
  if (v >= 9) s += ",\n  category_hint TEXT";
  if (v >= 10) s += ",\n  standby INTEGER NOT NULL DEFAULT 0, pubg_prefix TEXT";
  if (v >= 13) s += ",\n  trashed_at TEXT, trashed_from TEXT";
  if (v >= 15) s += ",\n  summary TEXT";
  s += "\n);\n";
  s +=
      "CREATE INDEX idx_maps_status ON maps(status);\n"
      "CREATE INDEX idx_maps_showroom_id ON maps(showroom_id);\n"
      "CREATE INDEX idx_maps_file_hash ON maps(file_hash);\n";
  if (v >= 8) s += "CREATE INDEX idx_maps_variant_of ON maps(variant_of);\n";
  return s;
}

// Version 1 gets schema_version and screenshots alone; version 4 adds the origin column, two more
// screenshot indexes, map_versions and map_filename_history.
std::string other_tables(int v) {
  std::string s =
      "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL DEFAULT (datetime('now')));\n"
      "CREATE TABLE screenshots (id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE, path TEXT NOT NULL,"
      " is_primary INTEGER NOT NULL DEFAULT 0, added_at TEXT NOT NULL DEFAULT (datetime('now'))";
  if (v >= 2) s += ", origin TEXT NOT NULL DEFAULT 'external' CHECK (origin IN ('own', 'external'))";
  if (v >= 17) s += ", position INTEGER NOT NULL DEFAULT 0";
  s += ");\nCREATE INDEX idx_screenshots_map_id ON screenshots(map_id);\n";
  // The second index covers only rows with is_primary = 1, so a map can have many screenshots but
  // at most one primary. map_versions limits the current version per map the same way.
  if (v >= 2)
    s += "CREATE UNIQUE INDEX idx_screenshots_map_path ON screenshots(map_id, path);\n"
         "CREATE UNIQUE INDEX idx_screenshots_primary ON screenshots(map_id) WHERE is_primary = 1;\n";
  if (v >= 3)
    s += "CREATE TABLE map_versions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE, file_hash TEXT NOT NULL,"
         " file_size INTEGER, file_mtime INTEGER, version_label TEXT NOT NULL,"
         " label_source TEXT NOT NULL CHECK (label_source IN ('filename', 'file_date', 'added', 'manual')),"
         " original_filename TEXT, stored_filename TEXT, is_current INTEGER NOT NULL DEFAULT 0,"
         " added_at TEXT NOT NULL DEFAULT (datetime('now')));\n"
         "CREATE UNIQUE INDEX idx_map_versions_current ON map_versions(map_id) WHERE is_current = 1;\n"
         "CREATE UNIQUE INDEX idx_map_versions_map_hash ON map_versions(map_id, file_hash);\n"
         "CREATE INDEX idx_map_versions_hash ON map_versions(file_hash);\n";
  if (v >= 4)
    s += "CREATE TABLE map_filename_history (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE, old_filename TEXT NOT NULL,"
         " new_filename TEXT NOT NULL,"
         " source TEXT NOT NULL CHECK (source IN ('smart_rename', 'external', 'version', 'restore')),"
         " changed_at TEXT NOT NULL DEFAULT (datetime('now')));\n"
         "CREATE INDEX idx_filename_history_map ON map_filename_history(map_id, changed_at);\n";
  if (v >= 5) {
    s += "CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
         " keywords TEXT NOT NULL DEFAULT '[]', sort_order INTEGER NOT NULL DEFAULT 0, builtin_key TEXT UNIQUE,"
         " created_at TEXT NOT NULL DEFAULT (datetime('now'))";
    if (v >= 6) s += ", color TEXT, icon TEXT";
    s += ");\n";
  }
  if (v >= 9) s += "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n";
  if (v >= 14)
    s += "CREATE TABLE collections (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE,"
         " title TEXT NOT NULL, sender TEXT, created_at TEXT, app_version TEXT,"
         " scope TEXT NOT NULL CHECK (scope IN ('playlists', 'library')),"
         " imported_at TEXT NOT NULL DEFAULT (datetime('now')));\n";
  if (v >= 10) {
    s += "CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
         " position INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 0,"
         " is_favorites INTEGER NOT NULL DEFAULT 0";
    if (v >= 11) s += ", theme_category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL";
    if (v >= 14) s += ", collection_id INTEGER REFERENCES collections(id) ON DELETE CASCADE, collection_playlist TEXT";
    s += ");\n"
         "CREATE TABLE playlist_maps (playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,"
         " map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE, position INTEGER NOT NULL,"
         " PRIMARY KEY (playlist_id, map_id));\n"
         "CREATE INDEX idx_playlist_maps_map ON playlist_maps(map_id);\n";
  }
  if (v >= 14) {
    s += "CREATE TABLE collection_items (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,"
         " item_key TEXT NOT NULL, position INTEGER NOT NULL, name TEXT NOT NULL, creator TEXT, version TEXT,"
         " category_name TEXT, tags TEXT NOT NULL DEFAULT '[]',"
         " rating INTEGER CHECK (rating IS NULL OR (rating >= 0 AND rating <= 5)), notes TEXT, source_url TEXT,"
         " original_filename TEXT, file_size INTEGER, variant_label TEXT, variant_fix INTEGER NOT NULL DEFAULT 0,"
         " variant_of_key TEXT, variant_of_name TEXT, map_id INTEGER REFERENCES maps(id) ON DELETE SET NULL,"
         " match_kind TEXT CHECK (match_kind IN ('hash', 'name_confirmed')),"
         " suggested_map_id INTEGER REFERENCES maps(id) ON DELETE SET NULL, adopted INTEGER NOT NULL DEFAULT 0,";
    // Goes in front of the UNIQUE clause, because SQLite wants column definitions before table
    // constraints; hence the comma at the end of the piece instead of at its start.
    if (v >= 16) s += " declined_map_id INTEGER REFERENCES maps(id) ON DELETE SET NULL,";
    s += " UNIQUE (collection_id, item_key));\n"
         "CREATE INDEX idx_collection_items_map ON collection_items(map_id);\n"
         "CREATE TABLE collection_item_hashes (item_id INTEGER NOT NULL REFERENCES collection_items(id)"
         " ON DELETE CASCADE, file_hash TEXT NOT NULL, label TEXT, is_current INTEGER NOT NULL DEFAULT 0,"
         " PRIMARY KEY (item_id, file_hash));\n"
         "CREATE INDEX idx_collection_item_hashes_hash ON collection_item_hashes(file_hash);\n"
         "CREATE TABLE collection_item_images (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " item_id INTEGER NOT NULL REFERENCES collection_items(id) ON DELETE CASCADE, path TEXT NOT NULL,"
         " position INTEGER NOT NULL);\n"
         "CREATE TABLE collection_playlists (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE, name TEXT NOT NULL,"
         " position INTEGER NOT NULL, favorites INTEGER NOT NULL DEFAULT 0, theme_category TEXT);\n"
         "CREATE TABLE collection_playlist_items (playlist_id INTEGER NOT NULL REFERENCES collection_playlists(id)"
         " ON DELETE CASCADE, item_id INTEGER NOT NULL REFERENCES collection_items(id) ON DELETE CASCADE,"
         " position INTEGER NOT NULL, PRIMARY KEY (playlist_id, item_id));\n";
  }
  return s;
}

// The built-in categories as an older catalog holds them (keywords trimmed
// to a few; colours as step 6 or 11 left them).
std::string builtin_rows(int v) {
  // `key` becomes builtin_key and, save for BR, the name too; `kw` is JSON text. The values go
  // into quoted SQL unescaped, so none may contain a single quote.
  struct B {
    const char* key;
    const char* kw;
    const char* color;
  };
  // The place in this list gives sort_order: 1v1 gets 0 and ZOMBIE, the sixteenth, gets 15.
  const B older[] = {
      {"1v1", "[\"1v1\"]", "#ff4f8b"},         {"AIM MAP", "[\"aim map\"]", "#ff9f1a"},
      {"BOMB", "[\"bomb\"]", "#c62828"},       {"BR", "[\"br\",\"battle royale\"]", "#ffe03a"},
      {"CONQUEST", "[\"conquest\"]", "#2fb2ff"}, {"FFA", "[\"ffa\"]", "#f1ece2"},
      {"FUN", v >= 15 ? "[\"fun\"]" : "[\"fun\",\"golf\",\"dodgeball\",\"derby\"]", "#d84dff"}, {"GUNGAME", "[\"gungame\"]", "#b9a3ff"},
      {"HIDE AND SEEK", "[\"hide and seek\"]", "#1f9e7a"}, {"LOGIC", "[\"logic\"]", "#3ff0e0"},
      {"ONLYUP", "[\"onlyup\"]", "#c4ff2e"},   {"RACE", "[\"race\",\"racing\"]", "#36d96b"},
      {"RUSH", "[\"rush\"]", "#ff5a1f"},       {"TDM", "[\"tdm\"]", "#3446d6"},
      {"TRAINING", "[\"training\"]", "#a3855a"}, {"ZOMBIE", "[\"zombie\"]", "#9aa62a"},
  };
  std::string s;
  int i = 0;
  for (const auto& b : older) {
    std::string name = std::string(b.key) == "BR" ? "Battle Royale" : b.key;
    s += "INSERT INTO categories (name, keywords, sort_order, builtin_key, color, icon) VALUES ('" + name + "', '" +
         b.kw + "', " + std::to_string(i++) + ", '" + b.key + "', '" + b.color + "', 'tag');\n";
  }
  // builtin_key stays NULL, which its UNIQUE rule permits more than once. The 16 is written by
  // hand and must follow the last number of the list above.
  s += "INSERT INTO categories (name, keywords, sort_order, color, icon) VALUES "
       "('Sniper', '[\"sniper\"]', 16, '#123456', 'target');\n";
  if (v >= 15) {
    static const char* later[] = {"CTF", "KNOCKOUT", "MELEE", "PVE", "SPORT", "VEHICLE"};
    // `i` is 16 here, the place Sniper holds, so `i++ + 1` numbers these from 17 (CTF) to 22
    // (VEHICLE).
    for (const char* k : later)
      s += std::string("INSERT INTO categories (name, keywords, sort_order, builtin_key, color, icon) VALUES ('") +
           k + "', '[]', " + std::to_string(i++ + 1) + ", '" + k + "', '#000000', 'tag');\n";
  }
  return s;
}

std::string data(int v) {
  std::string s;
  std::string cols = "id, filename, display_name, game_mode, creator, version, status, thumbnail_path, notes, "
                     "rating, tags, file_hash, file_size, showroom_id, added_at";
  if (v >= 2) cols += ", file_mtime";
  if (v >= 5) cols += ", category_source";
  // `vals` must hold fifteen values in the order of the base columns. File time and category
  // source are passed for every row and dropped when the version lacks the column: version 1 drops
  // both, version 4 only the source.
  auto row = [&](const std::string& vals, const std::string& mtime, const std::string& source) {
    std::string r = "INSERT INTO maps (" + cols + ") VALUES (" + vals;
    if (v >= 2) r += ", " + mtime;
    if (v >= 5) r += ", " + source;
    return r + ");\n";
  };
  // Before version 5 game_mode holds a mode code, afterwards a category name or NULL. Map 2 thus
  // has 'koth' in version 4, and 'CONQUEST' with category_source 'manual' in version 12.
  const bool old_modes = v < 5;
  s += row(std::string("1, 'BR - Alpha - Bob.pugc', 'BR - Alpha', ") + (old_modes ? "'BR'" : "NULL") +
               ", 'Bob', '1.2', 'installed', NULL, 'my note', 4, '[\"a\"]', 'h1', 100, NULL, '2024-01-02 10:00:00'",
           "1700000000000", "NULL");
  s += row(std::string("2, 'Hill Fight.pugc', 'Hill Fight', ") + (old_modes ? "'koth'" : "'CONQUEST'") +
               ", NULL, NULL, 'archived', 'thumb2.png', 'showroom text', NULL, NULL, 'h2', 200, 'guid-2', "
               "'2024-01-03 10:00:00'",
           "NULL", "'manual'");
  s += row(std::string("5, 'Zed.pugc', NULL, ") + (old_modes ? "'other'" : "NULL") +
               ", NULL, NULL, 'wishlist', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '2024-01-04 10:00:00'",
           "NULL", "NULL");
  // Inserting id 6 raises the AUTOINCREMENT counter and the delete does not lower it, so the next
  // map gets 7. Without AUTOINCREMENT SQLite would give out 6 again.
  s += row("6, 'Gone.pugc', NULL, NULL, NULL, NULL, 'installed', NULL, NULL, NULL, NULL, 'h6', 1, NULL, "
           "'2024-01-05 10:00:00'",
           "NULL", "NULL");
  s += "DELETE FROM maps WHERE id = 6;\n";
  s += "INSERT INTO screenshots (id, map_id, path, is_primary, added_at) VALUES "
       "(1, 1, 'a.png', 0, '2024-01-02 10:00:00'), (2, 1, 'b.png', 1, '2024-01-03 10:00:00');\n";
  if (v >= 17) s += "UPDATE screenshots SET position = 1 WHERE id = 1;\n";
  // Hash and size repeat those of maps 1 and 2. Map 5 has no hash, and file_hash is NOT NULL here,
  // so it gets no version.
  if (v >= 3)
    s += "INSERT INTO map_versions (map_id, file_hash, file_size, version_label, label_source, is_current) VALUES "
         "(1, 'h1', 100, '1.2', 'filename', 1), (2, 'h2', 200, '2024-01-03', 'added', 1);\n";
  if (v >= 4)
    s += "INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) VALUES "
         "(1, 'alpha.pugc', 'BR - Alpha - Bob.pugc', 'smart_rename');\n";
  if (v >= 5) s += builtin_rows(v);
  if (v >= 9)
    s += "INSERT INTO settings (key, value) VALUES ('pubg_name.creator', '0'), ('steam.folder', '/games/steam');\n";
  // Top lists map 5 before map 1, so a read that sorts by map id instead of position gives a
  // different result.
  if (v >= 10)
    s += "INSERT INTO playlists (id, name, position, is_favorites) VALUES (1, 'Favoriten', 0, 1), (3, 'Top', 1, 0);\n"
         "INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (3, 5, 1), (3, 1, 2), (1, 2, 1);\n";
  // One row per schema step: version 4 gets 1, 2, 3 and 4, so the highest row is the catalog's
  // version.
  for (int i = 1; i <= v; ++i) s += "INSERT INTO schema_version (version) VALUES (" + std::to_string(i) + ");\n";
  return s;
}

}  // namespace

// Stops at the first statement that fails. What ran before it stays in the file unless the script
// opened a transaction, which closing the connection rolls back.
void sql_exec(const std::filesystem::path& path, std::string_view sql) {
  File f(path);
  char* err = nullptr;
  // sqlite3_exec reads up to a terminating zero, which a string_view need not have.
  std::string text(sql);
  if (sqlite3_exec(f.db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error("sql: " + msg);
  }
}

// Runs only the first statement in `sql`. A row of 1, NULL and 'x' becomes "1|∅|x".
std::vector<std::string> sql_rows(const std::filesystem::path& path, std::string_view sql) {
  File f(path);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(f.db, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sql: ") + sqlite3_errmsg(f.db));
  std::vector<std::string> out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string line;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      if (i) line += "|";
      const unsigned char* t = sqlite3_column_text(st, i);
      line += t ? reinterpret_cast<const char*>(t) : "∅";
    }
    out.push_back(line);
  }
  // Must come before `f` is destroyed: sqlite3_close refuses a connection that still has an open
  // statement.
  sqlite3_finalize(st);
  return out;
}

// Takes the first row whole, so the query should select one column: two come back joined, as in
// "1|x". A stored text that is itself "∅" reads as none.
std::optional<std::string> sql_text(const std::filesystem::path& path, std::string_view sql) {
  auto rows = sql_rows(path, sql);
  if (rows.empty() || rows[0] == "∅") return std::nullopt;
  return rows[0];
}

// Text that does not begin with a number makes std::stoll throw.
std::optional<int64_t> sql_int(const std::filesystem::path& path, std::string_view sql) {
  auto t = sql_text(path, sql);
  if (!t) return std::nullopt;
  return std::stoll(*t);
}

// SQLite gives no rows for an unknown table, so the result is then empty rather than an error.
std::vector<std::string> table_columns(const std::filesystem::path& path, std::string_view table) {
  return sql_rows(path, "SELECT name FROM pragma_table_info('" + std::string(table) + "') ORDER BY cid");
}

// The folder must exist, and the file must not hold these tables yet: a plain CREATE TABLE fails
// on an existing one, and sql_exec throws.
void make_catalog(const std::filesystem::path& path, int version) {
  if (version == 0) {
    sql_exec(path,
             "CREATE TABLE notes_app (id INTEGER PRIMARY KEY, body TEXT);"
             "INSERT INTO notes_app (body) VALUES ('keep me'), ('and me');");
    return;
  }
  // One transaction around tables and rows, so an error in the script leaves no half-made catalog
  // behind.
  sql_exec(path, "BEGIN;" + maps_table(version) + other_tables(version) + data(version) + "COMMIT;");
}

}  // namespace vantrel::test

/*
 * Holds the SQL for the catalog's tables and indexes, and helpers that ask which columns, tables
 * and version a database has. The scripts are plain text that takes effect only when executed, and
 * IF NOT EXISTS makes their CREATE statements harmless on a second run. Order matters: the map
 * tables build on maps from kStep1, while kStep3 and kForeignKeyIndexes use columns beyond those
 * in the CREATE TABLE texts, which must be added first. The version can be read through an open
 * Conn or straight from a file path.
 */
#include "db/schema.hpp"

#include <sqlite3.h>

#include <limits>

namespace vantrel::db::schema {

// Stands apart from step 1 so that versions can be recorded before the other tables exist; the
// same statement in step 1 then does nothing. The primary key allows each version number once.
const std::string_view kSchemaVersionTable = R"SQL(
CREATE TABLE IF NOT EXISTS schema_version (
  version INTEGER PRIMARY KEY,
  applied_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)SQL";

// The status constraint must stay in exactly this form: step 13 edits it.
const std::string_view kStep1 = R"SQL(
CREATE TABLE IF NOT EXISTS schema_version (
  version INTEGER PRIMARY KEY,
  applied_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS maps (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  filename TEXT NOT NULL UNIQUE,
  display_name TEXT,
  game_mode TEXT,
  creator TEXT,
  version TEXT,
  status TEXT NOT NULL CHECK (status IN ('installed', 'archived', 'wishlist')),
  thumbnail_path TEXT,
  notes TEXT,
  rating INTEGER CHECK (rating IS NULL OR (rating >= 0 AND rating <= 5)),
  tags TEXT,
  file_hash TEXT,
  file_size INTEGER,
  showroom_id TEXT,
  last_synced_at TEXT,
  added_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS screenshots (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
  path TEXT NOT NULL,
  is_primary INTEGER NOT NULL DEFAULT 0,
  added_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_maps_status ON maps(status);
CREATE INDEX IF NOT EXISTS idx_maps_showroom_id ON maps(showroom_id);
CREATE INDEX IF NOT EXISTS idx_maps_file_hash ON maps(file_hash);
CREATE INDEX IF NOT EXISTS idx_screenshots_map_id ON screenshots(map_id);
)SQL";

// The label of a first version: the map's version, else the local date of the
// file time, else the local date it was added (else the raw added text, so that
// an odd time text cannot block the migration on the NOT NULL label).
const std::string_view kStep3 = R"SQL(
CREATE TABLE IF NOT EXISTS map_versions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
  file_hash TEXT NOT NULL,
  file_size INTEGER,
  file_mtime INTEGER,
  version_label TEXT NOT NULL,
  label_source TEXT NOT NULL CHECK (label_source IN ('filename', 'file_date', 'added', 'manual')),
  original_filename TEXT,
  stored_filename TEXT,
  is_current INTEGER NOT NULL DEFAULT 0,
  added_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_map_versions_current ON map_versions(map_id) WHERE is_current = 1;
CREATE UNIQUE INDEX IF NOT EXISTS idx_map_versions_map_hash ON map_versions(map_id, file_hash);
CREATE INDEX IF NOT EXISTS idx_map_versions_hash ON map_versions(file_hash);
INSERT INTO map_versions (map_id, file_hash, file_size, file_mtime, version_label, label_source,
                          original_filename, is_current, added_at)
SELECT m.id, m.file_hash, m.file_size, m.file_mtime,
       COALESCE(m.version,
                strftime('%Y-%m-%d', m.file_mtime / 1000, 'unixepoch', 'localtime'),
                date(m.added_at, 'localtime'),
                m.added_at),
       CASE WHEN m.version IS NOT NULL THEN 'filename'
            WHEN m.file_mtime IS NOT NULL THEN 'file_date'
            ELSE 'added' END,
       m.original_filename, 1, m.added_at
FROM maps m
WHERE m.file_hash IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM map_versions v WHERE v.map_id = m.id);
)SQL";

// Each row is one rename of a map, and the rows vanish with the map. A source outside the CHECK
// list fails the insert, so a new kind of rename needs the constraint changed first. The index
// serves one map's history in order of time.
const std::string_view kStep4 = R"SQL(
CREATE TABLE IF NOT EXISTS map_filename_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
  old_filename TEXT NOT NULL,
  new_filename TEXT NOT NULL,
  source TEXT NOT NULL CHECK (source IN ('smart_rename', 'external', 'version', 'restore')),
  changed_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_filename_history_map ON map_filename_history(map_id, changed_at);
)SQL";

// Names that differ only in ASCII case collide. builtin_key may be NULL in many rows, because
// SQLite treats NULLs as distinct under UNIQUE; a key that is set can belong to one category only.
const std::string_view kCategories = R"SQL(
CREATE TABLE IF NOT EXISTS categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  keywords TEXT NOT NULL DEFAULT '[]',
  sort_order INTEGER NOT NULL DEFAULT 0,
  builtin_key TEXT UNIQUE,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)SQL";

// The primary key is what the upserts' ON CONFLICT(key) relies on. Since value cannot be NULL, an
// unset option is expressed by having no row.
const std::string_view kSettings = R"SQL(
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)SQL";

// No constraint limits how many playlists are active or favourites; the code that writes those
// flags has to keep that rule. The key of playlist_maps allows a map once per playlist but leaves
// positions free to have gaps. That key starts with playlist_id, so lookups and cascades by map
// need the extra index.
const std::string_view kPlaylists = R"SQL(
CREATE TABLE IF NOT EXISTS playlists (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  position INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 0,
  is_favorites INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS playlist_maps (
  playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
  map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (playlist_id, map_id)
);
CREATE INDEX IF NOT EXISTS idx_playlist_maps_map ON playlist_maps(map_id);
)SQL";

// Deleting a collection cascades to its items and playlists, and from there to hashes, images and
// memberships. Links to maps are SET NULL instead: when a map is deleted the item stays, with its
// own copy of name, creator and the other details, and merely loses its match. A NULL match_kind
// passes its CHECK, so an unmatched item is valid. item_key is unique within one collection only,
// so two collections may use the same key.
const std::string_view kStep14 = R"SQL(
CREATE TABLE IF NOT EXISTS collections (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  uuid TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  sender TEXT,
  created_at TEXT,
  app_version TEXT,
  scope TEXT NOT NULL CHECK (scope IN ('playlists', 'library')),
  imported_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS collection_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
  item_key TEXT NOT NULL,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  creator TEXT,
  version TEXT,
  category_name TEXT,
  tags TEXT NOT NULL DEFAULT '[]',
  rating INTEGER CHECK (rating IS NULL OR (rating >= 0 AND rating <= 5)),
  notes TEXT,
  source_url TEXT,
  original_filename TEXT,
  file_size INTEGER,
  variant_label TEXT,
  variant_fix INTEGER NOT NULL DEFAULT 0,
  variant_of_key TEXT,
  variant_of_name TEXT,
  map_id INTEGER REFERENCES maps(id) ON DELETE SET NULL,
  match_kind TEXT CHECK (match_kind IN ('hash', 'name_confirmed')),
  suggested_map_id INTEGER REFERENCES maps(id) ON DELETE SET NULL,
  adopted INTEGER NOT NULL DEFAULT 0,
  UNIQUE (collection_id, item_key)
);
CREATE INDEX IF NOT EXISTS idx_collection_items_map ON collection_items(map_id);
CREATE TABLE IF NOT EXISTS collection_item_hashes (
  item_id INTEGER NOT NULL REFERENCES collection_items(id) ON DELETE CASCADE,
  file_hash TEXT NOT NULL,
  label TEXT,
  is_current INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (item_id, file_hash)
);
CREATE INDEX IF NOT EXISTS idx_collection_item_hashes_hash ON collection_item_hashes(file_hash);
CREATE TABLE IF NOT EXISTS collection_item_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  item_id INTEGER NOT NULL REFERENCES collection_items(id) ON DELETE CASCADE,
  path TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS collection_playlists (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position INTEGER NOT NULL,
  favorites INTEGER NOT NULL DEFAULT 0,
  theme_category TEXT
);
CREATE TABLE IF NOT EXISTS collection_playlist_items (
  playlist_id INTEGER NOT NULL REFERENCES collection_playlists(id) ON DELETE CASCADE,
  item_id INTEGER NOT NULL REFERENCES collection_items(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (playlist_id, item_id)
);
)SQL";

// SQLite does not index the child side of a foreign key by itself, and without an index each
// delete of a parent row scans the child table. Run this only after columns such as
// variant_base_version_id and declined_map_id exist, since CREATE INDEX fails on an unknown
// column. item_id needs its own index because the primary key of collection_playlist_items starts
// with playlist_id.
const std::string_view kForeignKeyIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS idx_maps_variant_base_version ON maps(variant_base_version_id);
CREATE INDEX IF NOT EXISTS idx_playlists_theme_category ON playlists(theme_category_id);
CREATE INDEX IF NOT EXISTS idx_playlists_collection ON playlists(collection_id);
CREATE INDEX IF NOT EXISTS idx_collection_items_suggested ON collection_items(suggested_map_id);
CREATE INDEX IF NOT EXISTS idx_collection_items_declined ON collection_items(declined_map_id);
CREATE INDEX IF NOT EXISTS idx_collection_item_images_item ON collection_item_images(item_id);
CREATE INDEX IF NOT EXISTS idx_collection_playlists_collection ON collection_playlists(collection_id);
CREATE INDEX IF NOT EXISTS idx_collection_playlist_items_item ON collection_playlist_items(item_id);
)SQL";

}  // namespace vantrel::db::schema

namespace vantrel::db {

// SQLite has no IF NOT EXISTS for ADD COLUMN, so the column list is checked first, which makes a
// repeated call harmless. The comparison is exact, so the name must be spelled as it is stored.
Status add_column_if_missing(Conn& c, std::string_view table, std::string_view column,
                             std::string_view definition) {
  VT_TRY_ASSIGN(auto cols, c.table_columns(table));
  for (const auto& name : cols) {
    if (name == column) return {};
  }
  std::string sql = "ALTER TABLE ";
  // Names and definitions cannot be bound as parameters, so they go into the text as they are and
  // must be valid SQL. For example "maps", "standby" and "INTEGER NOT NULL DEFAULT 0" give ALTER
  // TABLE maps ADD COLUMN standby INTEGER NOT NULL DEFAULT 0; a NOT NULL column needs such a
  // non-null default.
  sql.append(table).append(" ADD COLUMN ").append(column).append(" ").append(definition).append(";");
  return c.exec(sql);
}

// Only real tables count, not views or indexes, and the name is compared with its case.
Result<bool> table_exists(Conn& c, std::string_view table) {
  return c.exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", table);
}

Result<std::optional<int64_t>> max_schema_version(Conn& c) {
  // MAX over an empty table yields one row holding NULL, which comes back as an empty optional; a
  // missing table is an error.
  return c.query_opt_int("SELECT MAX(version) FROM schema_version");
}

// Looks at a database file through a short-lived handle of its own, without migrating it. A file
// without the version table, or with an empty one, counts as version 0.
Result<int32_t> schema_version(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // Read-only without the create flag means that a missing file is an error and is not created
  // empty. The handle stays within this call, so SQLite's own locking of the connection can be
  // left out.
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle that carries the message and has to be closed,
    // so the error is built first. Closing a null handle does nothing.
    Error e = sqlite_error(raw, rc, path.string());
    sqlite3_close_v2(raw);
    return e;
  }
  // If another connection holds a lock, SQLite retries for up to five seconds before it reports
  // busy.
  sqlite3_busy_timeout(raw, 5000);
  // Reading through a Conn gives the statement helpers; the Conn closes `raw`.
  struct Reader {
    // The early returns of the VT_TRY macros leave only this helper, so control always comes back
    // to the close below, even when a query fails.
    static Result<int64_t> read(sqlite3* db) {
      sqlite3_stmt* st = nullptr;
      auto one = [&](const char* sql) -> Result<std::optional<int64_t>> {
        int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // A failed prepare sets the statement to null, so there is nothing to finalize on this
        // path.
        if (r != SQLITE_OK) return sqlite_error(db, r);
        r = sqlite3_step(st);
        std::optional<int64_t> v;
        if (r == SQLITE_ROW) {
          // sqlite3_column_int64 would turn NULL into 0, so the type is checked to keep "no value"
          // apart from a real 0.
          if (sqlite3_column_type(st, 0) != SQLITE_NULL) v = sqlite3_column_int64(st, 0);
        } else if (r != SQLITE_DONE) {
          // The error is taken before the finalize, while the connection still describes the
          // failed step.
          Error e = sqlite_error(db, r);
          sqlite3_finalize(st);
          return e;
        }
        sqlite3_finalize(st);
        return v;
      };
      VT_TRY_ASSIGN(auto n, one("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"));
      // Without this early answer the next query would fail to prepare on a database that has no
      // schema_version table.
      if (!n || *n == 0) return int64_t{0};
      VT_TRY_ASSIGN(auto v, one("SELECT MAX(version) FROM schema_version"));
      return v.value_or(0);
    }
  };
  auto v = Reader::read(raw);
  // Closed before the result is examined, so success and failure share one close.
  sqlite3_close_v2(raw);
  if (!v) return std::move(v).error();
  // Versions beyond 32 bits still count as newer than the program.
  int64_t n = *v;
  // A plain cast would wrap: 4294967301 would become 5 and look like an old catalog, while the
  // clamp makes it 2147483647.
  if (n > std::numeric_limits<int32_t>::max()) n = std::numeric_limits<int32_t>::max();
  // A negative number is treated like a database without a version, so callers get a value from 0
  // upwards.
  if (n < 0) n = 0;
  return static_cast<int32_t>(n);
}

}  // namespace vantrel::db

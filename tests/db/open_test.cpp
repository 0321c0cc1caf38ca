// Opening the catalog: a new file, the fix-ups, too-new and broken files,
// the pre-migration copy, and the lock.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

#include "db/db.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "naming/builtin_categories.hpp"
#include "platform/fault_injection.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

using test::sql_int;
using test::sql_rows;
using test::sql_text;
using Strings = std::vector<std::string>;

// Tests that are about something other than a failed opening go through here. Where the result is
// dropped, the catalog is closed again before the next statement looks at the file.
std::unique_ptr<Db> open_ok(const std::filesystem::path& p) {
  auto r = Db::open(p);
  if (!r) throw std::runtime_error(r.error().debug());
  return std::move(r).value();
}

// Written out by hand, so a schema change has to be entered here too. The order of columns counts:
// a column added by a later step stands at the end, as summary does in maps. The sorted map also
// supplies the table names in the order the queries return them.
const std::map<std::string, Strings>& expected_columns() {
  static const std::map<std::string, Strings> cols = {
      {"schema_version", {"version", "applied_at"}},
      {"maps",
       {"id", "filename", "display_name", "game_mode", "creator", "version", "status", "thumbnail_path", "notes",
        "rating", "tags", "file_hash", "file_size", "showroom_id", "last_synced_at", "added_at", "updated_at",
        "source_url", "description", "original_filename", "file_mtime", "category_source", "download_host",
        "download_url", "variant_label", "variant_fix", "variant_of", "variant_base_version_id",
        "variant_hint_dismissed", "category_hint", "standby", "pubg_prefix", "trashed_at", "trashed_from",
        "summary"}},
      {"screenshots", {"id", "map_id", "path", "is_primary", "added_at", "origin", "position", "fit"}},
      {"map_versions",
       {"id", "map_id", "file_hash", "file_size", "file_mtime", "version_label", "label_source", "original_filename",
        "stored_filename", "is_current", "added_at"}},
      {"map_filename_history", {"id", "map_id", "old_filename", "new_filename", "source", "changed_at"}},
      {"categories", {"id", "name", "keywords", "sort_order", "builtin_key", "created_at", "color", "icon"}},
      {"settings", {"key", "value"}},
      {"playlists",
       {"id", "name", "position", "active", "is_favorites", "theme_category_id", "collection_id",
        "collection_playlist"}},
      {"playlist_maps", {"playlist_id", "map_id", "position"}},
      {"collections", {"id", "uuid", "title", "sender", "created_at", "app_version", "scope", "imported_at"}},
      {"collection_items",
       {"id", "collection_id", "item_key", "position", "name", "creator", "version", "category_name", "tags",
        "rating", "notes", "source_url", "original_filename", "file_size", "variant_label", "variant_fix",
        "variant_of_key", "variant_of_name", "map_id", "match_kind", "suggested_map_id", "adopted",
        "declined_map_id"}},
      {"collection_item_hashes", {"item_id", "file_hash", "label", "is_current"}},
      {"collection_item_images", {"id", "item_id", "path", "position"}},
      {"collection_playlists", {"id", "collection_id", "name", "position", "favorites", "theme_category"}},
      {"collection_playlist_items", {"playlist_id", "item_id", "position"}},
  };
  return cols;
}

// Kept in the order of ORDER BY name, because the list is compared with the query result as it
// stands.
const Strings kIndexes = {
    "idx_collection_item_hashes_hash",   "idx_collection_item_images_item",   "idx_collection_items_declined",
    "idx_collection_items_map",          "idx_collection_items_suggested",    "idx_collection_playlist_items_item",
    "idx_collection_playlists_collection", "idx_filename_history_map",        "idx_map_versions_current",
    "idx_map_versions_hash",             "idx_map_versions_map_hash",         "idx_maps_file_hash",
    "idx_maps_showroom_id",              "idx_maps_status",                   "idx_maps_variant_base_version",
    "idx_maps_variant_of",               "idx_playlist_maps_map",             "idx_playlists_collection",
    "idx_playlists_theme_category",      "idx_screenshots_map_id",            "idx_screenshots_map_path",
    "idx_screenshots_primary",
};

// Foreign key columns that no full index begins with: deleting a parent row
// would scan the child table for each row deleted.
Strings unindexed_foreign_keys(const std::filesystem::path& p) {
  return sql_rows(p,
                  "SELECT m.name || '.' || f.\"from\" FROM sqlite_schema m, pragma_foreign_key_list(m.name) f "
                  "WHERE m.type = 'table' AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) il, "
                  "pragma_index_info(il.name) ii WHERE il.partial = 0 AND ii.seqno = 0 AND ii.name = f.\"from\") "
                  "ORDER BY 1");
}

// The shape every catalog at version 18 must have, new or migrated.
void expect_current_schema(const std::filesystem::path& p) {
  // sqlite_sequence belongs to SQLite and notes_app to the fixture without a version; neither is
  // part of the schema.
  Strings tables = sql_rows(p, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                               "AND name <> 'notes_app' ORDER BY name");
  Strings want;
  for (const auto& [t, _] : expected_columns()) want.push_back(t);
  EXPECT_EQ(tables, want);
  for (const auto& [t, cols] : expected_columns()) EXPECT_EQ(test::table_columns(p, t), cols) << t;
  EXPECT_EQ(sql_rows(p, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
            kIndexes);
  EXPECT_EQ(unindexed_foreign_keys(p), Strings{});
  Strings versions;
  // A new catalog must carry a row for each version from 1 to 18 as well, not just the newest
  // number.
  for (int i = 1; i <= 18; ++i) versions.push_back(std::to_string(i));
  EXPECT_EQ(sql_rows(p, "SELECT version FROM schema_version ORDER BY version"), versions);
  // The column lists say nothing about the check constraint on status, so the stored text of the
  // table is searched for its end with 'trashed' as the last value.
  EXPECT_EQ(sql_text(p, "SELECT sql FROM sqlite_master WHERE name = 'maps'")->find("'wishlist', 'trashed')") !=
                std::string::npos,
            true);
}

// A new file has to pass the same shape check as a migrated one, and in addition its first rows
// are compared in full, so a change to the seeded data shows up here.
TEST(Open, NewCatalogHasTheWholeSchemaAndItsRows) {
  test::TempDir t;
  auto path = t / "sub" / "dir" / "catalog.db";  // missing folders are created
  auto db = open_ok(path);
  expect_current_schema(path);

  Strings cats;
  // Puts together the rows as the query will return them: the key serves as the name, the index in
  // the array as sort_order, and the colour and icon come from the style of that key. Each
  // built-in key needs a style, or the access below has nothing to read.
  for (size_t i = 0; i < naming::kBuiltinCount; ++i) {
    const auto& b = naming::BUILTIN_CATEGORIES[i];
    auto style = naming::builtin_style(b.key);
    cats.push_back(std::string(b.key) + "|" + std::to_string(i) + "|" + std::string(b.key) + "|" +
                   std::string(style->color) + "|" + std::string(style->icon));
  }
  EXPECT_EQ(sql_rows(path, "SELECT name, sort_order, builtin_key, color, icon FROM categories ORDER BY sort_order"),
            cats);
  EXPECT_EQ(sql_text(path, "SELECT keywords FROM categories WHERE builtin_key = 'FUN'"), "[\"fun\"]");
  EXPECT_EQ(sql_text(path, "SELECT keywords FROM categories WHERE builtin_key = 'CONQUEST'"),
            "[\"conquest\",\"king of the hill\",\"koth\",\"capture point\",\"domination\"]");

  EXPECT_EQ(sql_rows(path, "SELECT id, name, position, is_favorites, active FROM playlists ORDER BY id"),
            (Strings{"1|Favoriten|0|1|0", "2|Schnellsammlung|0|0|0"}));
  // The value of quick_playlist is the id of the second playlist above, so the two expectations
  // belong together. The marker for the creator option is already 1, as a new catalog has no old
  // value to reset.
  EXPECT_EQ(sql_rows(path, "SELECT key, value FROM settings ORDER BY key"),
            (Strings{"history.base_names_from_id|0", "quick_playlist|2", "setup.done|0", "update.creator_on_060|1"}));
  // No pre-migration copy for a new file.
  EXPECT_FALSE(std::filesystem::exists(t / "sub" / "dir" / "catalog.db.bak-v0"));
}

// A catalog written by the steps alone (one restored from a backup made
// before these indexes) gets them at its next opening, and deleting a map
// then looks up its referring rows by index.
TEST(Open, ForeignKeyIndexesAreAddedToACatalogWithoutThem) {
  test::TempDir t;
  auto path = t / "catalog.db";
  open_ok(path);
  test::sql_exec(path, "DROP INDEX idx_maps_variant_base_version; DROP INDEX idx_collection_items_suggested; "
                       "DROP INDEX idx_collection_items_declined;");
  // Sorted by the joined name of table and column, which is the order of the query. Each entry
  // stands for one dropped index.
  EXPECT_EQ(unindexed_foreign_keys(path), (Strings{"collection_items.declined_map_id",
                                                   "collection_items.suggested_map_id",
                                                   "maps.variant_base_version_id"}));
  // The catalog is already at version 18 and no step is due, so the indexes must come from work
  // that is done at an opening whatever the version.
  open_ok(path);
  EXPECT_EQ(unindexed_foreign_keys(path), Strings{});
  std::string plan;
  // SQLite describes a full read of the table as SCAN and a lookup by index as SEARCH. The plan is
  // printed on failure.
  for (const auto& row : sql_rows(path, "EXPLAIN QUERY PLAN SELECT 1 FROM maps WHERE variant_base_version_id = 7"))
    plan += row + "\n";
  EXPECT_EQ(plan.find("SCAN maps"), std::string::npos) << plan;
}

TEST(Open, SecondOpeningChangesNothingAndKeepsSetupState) {
  test::TempDir t;
  auto path = t / "catalog.db";
  open_ok(path);
  // Both values differ from what a new catalog holds, so a second opening that seeded or reset its
  // settings again would be noticed.
  test::sql_exec(path, "UPDATE settings SET value = '1' WHERE key = 'setup.done';"
                       "INSERT INTO settings (key, value) VALUES ('pubg_name.creator', '0');");
  auto before = sql_rows(path, "SELECT * FROM settings ORDER BY key");
  auto playlists = sql_rows(path, "SELECT * FROM playlists ORDER BY id");
  open_ok(path);
  // A later "0" of the creator option stays: the reset ran once.
  EXPECT_EQ(sql_rows(path, "SELECT * FROM settings ORDER BY key"), before);
  EXPECT_EQ(sql_rows(path, "SELECT * FROM playlists ORDER BY id"), playlists);
  // With no step to run there is nothing to copy aside. The names of copies that do turn up are
  // collected here.
  Strings none;
  for (const auto& e : std::filesystem::directory_iterator(t.path()))
    if (e.path().filename().string().find(".bak-v") != std::string::npos) none.push_back(e.path());
  EXPECT_TRUE(none.empty());
}

// Several of these settings belong to the connection and not to the file: SQLite starts with
// foreign keys off and no waiting time, so they must be set at each opening. The inserts after
// them show that the constraints really act.
TEST(Open, ConnectionSettings) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  auto g = db->lock();
  ASSERT_TRUE(g);
  Conn& c = g->conn();
  EXPECT_EQ(*c.query_int("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(*c.query_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(*c.query_int("PRAGMA trusted_schema"), 0);
  // Without a waiting time a write would fail at once while another program holds the write lock;
  // the test with two programs relies on it.
  EXPECT_GT(*c.query_int("PRAGMA busy_timeout"), 0);
  // Foreign keys act: deleting a map clears the variant link of another.
  ASSERT_TRUE(c.run("INSERT INTO maps (id, filename, status) VALUES (1, 'a.pugc', 'installed')"));
  ASSERT_TRUE(c.run("INSERT INTO maps (id, filename, status, variant_of) VALUES (2, 'b.pugc', 'trashed', 1)"));
  // A file name that differs just in case is accepted, unlike the names of categories and
  // playlists below.
  ASSERT_TRUE(c.run("INSERT INTO maps (filename, status) VALUES ('A.pugc', 'installed')"));
  // Standby is a column of its own and not one of the allowed status values.
  EXPECT_FALSE(c.run("INSERT INTO maps (filename, status) VALUES ('s.pugc', 'standby')"));
  ASSERT_TRUE(c.run("DELETE FROM maps WHERE id = 1"));
  // The row of map 2 survives with a null link: the parent's deletion clears the reference instead
  // of deleting the variant.
  EXPECT_EQ(c.query_opt_int("SELECT variant_of FROM maps WHERE id = 2")->has_value(), false);
  // Partial unique indexes and NOCASE names.
  ASSERT_TRUE(c.run("INSERT INTO screenshots (map_id, path, is_primary) VALUES (2, 'x.png', 1)"));
  EXPECT_FALSE(c.run("INSERT INTO screenshots (map_id, path, is_primary) VALUES (2, 'y.png', 1)"));
  // The path alone makes this fail, as the row does not claim to be the title picture: one map
  // cannot hold the same picture twice.
  EXPECT_FALSE(c.run("INSERT INTO screenshots (map_id, path) VALUES (2, 'x.png')"));
  ASSERT_TRUE(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
                    "VALUES (2, 'h', '1', 'manual', 1)"));
  // A different hash and label, but a second current version for the same map, which the partial
  // index forbids.
  EXPECT_FALSE(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
                     "VALUES (2, 'g', '2', 'manual', 1)"));
  // Collides with the built-in RACE, because the comparison ignores case.
  EXPECT_FALSE(c.run("INSERT INTO categories (name) VALUES ('race')"));
  ASSERT_TRUE(c.run("INSERT INTO playlists (name) VALUES ('Top')"));
  EXPECT_FALSE(c.run("INSERT INTO playlists (name) VALUES ('top')"));
}

TEST(Open, TooNewCatalogIsRefusedUntouched) {
  test::TempDir t;
  auto path = t / "catalog.db";
  // The highest number decides: 18 alone would be current, but 19 is beyond what this program
  // supports.
  test::sql_exec(path,
                 "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT);"
                 "INSERT INTO schema_version (version) VALUES (18), (19);");
  // Comparing the bytes is stricter than comparing rows: even switching the journal mode to WAL
  // would change the file's header. The version therefore has to be judged before any such setting
  // is made.
  std::string bytes = test::read_file(path);
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::DbTooNew);
  EXPECT_EQ(r.error().found(), 19);
  EXPECT_EQ(r.error().supported(), 18);
  EXPECT_EQ(test::read_file(path), bytes);
  // The order of a directory listing is not specified, hence the sort. The lock file is the one
  // addition allowed beside the catalog.
  Strings files;
  for (auto& e : std::filesystem::directory_iterator(t.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (Strings{"catalog.db", "catalog.db.lock"}));  // no copy, no journal left behind
}

// The content has no SQLite header. The file must be reported and left as it is, not replaced by a
// new catalog.
TEST(Open, NotADatabaseGivesADbError) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::write_file(path, std::string(4096, 'x'));
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Db);
  EXPECT_EQ(test::read_file(path), std::string(4096, 'x'));
}

// The parent of the path is an ordinary file, so creating the folder fails before SQLite is
// involved; that is why the kind is Io and not Db.
TEST(Open, FolderThatCannotBeCreatedGivesAnIoError) {
  test::TempDir t;
  test::write_file(t / "file", "x");
  auto r = Db::open(t / "file" / "catalog.db");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Io);
}

TEST(Open, PreMigrationCopyIsCompleteAndMadeOnce) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  // A leftover of an interrupted copy is not taken for a copy.
  test::write_file(t / "catalog.db.bak-v12.part", "half");
  open_ok(path);
  auto bak = t / "catalog.db.bak-v12";
  ASSERT_TRUE(std::filesystem::exists(bak));
  EXPECT_EQ(schema_version(bak).value(), 12);
  // All three maps are in the copy, so it is a full database and not the leftover with its four
  // bytes.
  EXPECT_EQ(sql_int(bak, "SELECT COUNT(*) FROM maps"), 3);

  // An existing copy is left alone.
  test::TempDir t2;
  auto p2 = t2 / "catalog.db";
  test::make_catalog(p2, 12);
  test::write_file(t2 / "catalog.db.bak-v12", "mine");
  open_ok(p2);
  // The content is not even a database, which shows that a copy is recognised by its name alone
  // and not overwritten.
  EXPECT_EQ(test::read_file(t2 / "catalog.db.bak-v12"), "mine");
}

TEST(Open, FailedCopyStopsTheOpeningAndIsMadeAgainNextTime) {
  platform::testing::FailureScope scope;
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  // Read before the failure is set up, so that it can prove below that the catalog was not
  // touched.
  std::string bytes = test::read_file(path);
  // The finished copy cannot be made durable: the opening stops there.
  platform::testing::fail_next(platform::testing::Op::Fsync, EIO);
  // The copy comes before the first step and has to succeed, otherwise a migration would run with
  // no way back. The injected failure applies to one fsync; the second opening below goes through.
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Io);
  // The final name must not exist after the failure. Since an existing copy is left alone, a
  // doubtful one under that name would prevent a good one at the next start.
  EXPECT_FALSE(std::filesystem::exists(t / "catalog.db.bak-v12"));
  EXPECT_EQ(test::read_file(path), bytes);  // no step ran
  open_ok(path);
  EXPECT_EQ(schema_version(t / "catalog.db.bak-v12").value(), 12);
  EXPECT_EQ(schema_version(path).value(), 18);
  // No temporary file of either copy stays behind.
  for (const auto& e : std::filesystem::directory_iterator(t.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

// Two programs started at the same moment on one data folder, a fresh one and
// one with an old catalog: each child waits for the same signal, opens the
// catalog and ends with 0 when it opened without a problem. Both come up,
// the catalog is current, and an old one was copied exactly once.
TEST(Open, TwoStartsAtOnceBothComeUpAndCopyOnce) {
  // 0 stands for a folder without a catalog, 13 for one that needs steps and a copy. Timing
  // decides which program comes first, so each case is repeated 20 times.
  for (int old : {0, 13}) {
    for (int round = 1; round <= 20; ++round) {
      SCOPED_TRACE("version " + std::to_string(old) + ", round " + std::to_string(round));
      test::TempDir t;
      const auto path = t / "data" / "catalog.db";
      std::filesystem::create_directories(path.parent_path());
      if (old) test::make_catalog(path, old);
      // The pipe is a starting gate: the children block in read until no writing end is left open.
      // Each child therefore closes its own copy of go[1], and the parent closes the last one
      // after both forks, which releases them together.
      int go[2];
      ASSERT_EQ(::pipe(go), 0);
      pid_t kids[2];
      for (pid_t& kid : kids) {
        kid = ::fork();
        if (kid == 0) {
          ::close(go[1]);
          char b;
          (void)::read(go[0], &b, 1);  // the end of the pipe is the signal
          // Opened after the fork, because an SQLite connection must not be carried from one
          // process into another.
          auto db = Db::open(path);
          if (!db) std::fprintf(stderr, "start-up problem: %s\n", db.error().display().c_str());
          ::_exit(db ? 0 : 1);
        }
      }
      ::close(go[0]);
      ::close(go[1]);
      for (pid_t kid : kids) {
        int st = 0;
        ::waitpid(kid, &st, 0);
        // A child killed by a signal counts as a failure too, not just one with a code other than
        // 0.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
      }
      EXPECT_EQ(schema_version(path).value(), SCHEMA_VERSION);
      EXPECT_EQ(sql_int(path, "SELECT COUNT(*) FROM schema_version WHERE version = 18"), 1);
      Strings copies;
      for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = e.path().filename().string();
        // Temporary files count as copies here, so one left behind by the program that came second
        // makes the comparison below fail.
        if (name.find(".bak") != std::string::npos || name.ends_with(".tmp")) copies.push_back(name);
      }
      EXPECT_EQ(copies, old ? Strings{"catalog.db.bak-v13"} : Strings{});
      if (old) {
        // The copy shows 13, so it was taken before either program ran a step; a copy taken by the
        // later one would show a newer version.
        EXPECT_EQ(schema_version(path.parent_path() / "catalog.db.bak-v13").value(), 13);
      }
      // One failing round is enough; the rest would repeat the same messages.
      if (HasFailure()) return;
    }
  }
}

// No version table and an empty one both read as 0, and of several rows the highest counts. The
// first read must not create the table, or the CREATE TABLE after it would fail.
TEST(Open, SchemaVersionReadsWithoutChangingTheFile) {
  test::TempDir t;
  auto path = t / "x.db";
  test::sql_exec(path, "CREATE TABLE other (a);");
  EXPECT_EQ(schema_version(path).value(), 0);
  test::sql_exec(path, "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);");
  EXPECT_EQ(schema_version(path).value(), 0);
  test::sql_exec(path, "INSERT INTO schema_version VALUES (4), (7);");
  EXPECT_EQ(schema_version(path).value(), 7);
  // The number does not fit into 32 bits.
  test::sql_exec(path, "INSERT INTO schema_version VALUES (99999999999);");
  EXPECT_GT(schema_version(path).value(), 18);  // still too new, not wrapped
}

// The catalog is already current, so this clearing is done at an opening and not by a step. A
// selection survives if exactly one playlist is active and it has an installed member.
TEST(Open, LegacySelectionReset) {
  struct Case {
    const char* setup;
    const char* active_after;
  };
  const Case cases[] = {
      // Two active playlists: both cleared.
      {"UPDATE playlists SET active = 1 WHERE id IN (3, 4);", ""},
      // One active playlist whose members are all archived: cleared.
      {"UPDATE playlists SET active = 1 WHERE id = 4;", ""},
      // One active playlist with an installed member: stays.
      {"UPDATE playlists SET active = 1 WHERE id = 3;", "3"},
  };
  for (const auto& cs : cases) {
    test::TempDir t;
    auto path = t / "catalog.db";
    open_ok(path);
    // Ids 1 and 2 are taken by the playlists of a new catalog. P3 gets the installed map and P4
    // the archived one, which is the difference between the second and the third case.
    test::sql_exec(path,
                   "INSERT INTO maps (id, filename, status) VALUES (1, 'a.pugc', 'installed'), (2, 'b.pugc', 'archived');"
                   "INSERT INTO playlists (id, name) VALUES (3, 'P3'), (4, 'P4');"
                   "INSERT INTO playlist_maps VALUES (3, 1, 1), (4, 2, 1);");
    test::sql_exec(path, cs.setup);
    open_ok(path);
    // group_concat over no rows still returns one row, holding null. It appears as ∅ and is turned
    // into the empty text the table above uses.
    auto rows = sql_rows(path, "SELECT group_concat(id) FROM playlists WHERE active = 1");
    EXPECT_EQ(rows.at(0) == "∅" ? "" : rows.at(0), cs.active_after) << cs.setup;
  }
}

TEST(Lock, BrokenLockAnswersWithTheDbError) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  // A fault while holding the lock leaves it broken.
  try {
    // The guard is destroyed while the exception unwinds the stack, and that is how the lock
    // learns that the work under it did not end normally.
    auto g = db->lock();
    ASSERT_TRUE(g);
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  auto g = db->lock();
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().kind(), ErrorKind::Db);
  EXPECT_EQ(g.error().text(), "DB-Mutex poisoned");
  // The calls that take the lock themselves give the same error, so a broken lock cannot be
  // bypassed through them.
  auto s = db->get_setting("setup.done");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "DB-Mutex poisoned");
  EXPECT_FALSE(selected_category_names(*db));
}

TEST(Lock, OpenTransactionIsRolledBackAtUnlockAndThreadsTakeTurns) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  {
    auto g = db->lock();
    // A bare BEGIN without a transaction object, so nothing but the release of the lock can end
    // it. If it stayed open, the next holder would write into a transaction it knows nothing
    // about.
    ASSERT_TRUE(g->conn().exec("BEGIN; INSERT INTO settings VALUES ('k', 'v');"));
  }
  EXPECT_EQ(db->get_setting("k").value(), std::nullopt);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    // The loop variable is captured by copy, as it goes on changing while the thread runs. All
    // threads share one connection, so the guard has to span the whole transaction from begin to
    // commit.
    threads.emplace_back([&, i] {
      for (int j = 0; j < 25; ++j) {
        auto g = db->lock();
        Conn& c = g->conn();
        auto tx = c.begin();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(c.run("INSERT INTO settings VALUES (?1, ?2)", "t" + std::to_string(i) + "." + std::to_string(j), j));
        ASSERT_TRUE(tx->commit());
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads with 25 keys each, t0.0 to t3.24, give 100 rows. No setting of a new catalog
  // starts with t, so the pattern counts just these.
  auto n = db->with([](Conn& c) { return c.query_int("SELECT COUNT(*) FROM settings WHERE key LIKE 't%'"); });
  EXPECT_EQ(n.value(), 100);
}

// A second program on the same catalog, in a child process. It opens the
// catalog, says so on `out`, waits for one byte on `in`, runs `work` and ends
// with 0 when `work` succeeded.
template <class F>
pid_t second_program(const std::filesystem::path& path, int in, int out, F work) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  auto db = Db::open(path);
  char b = 'r';
  if (!db || ::write(out, &b, 1) != 1 || ::read(in, &b, 1) != 1) ::_exit(2);
  ::_exit(work(**db) ? 0 : 1);  // no destructors: the parent's handle is not ours
}

// Made before the fork, so parent and child share it. A byte put before the other side asks for it
// waits in the pipe, so it does not matter which of the two arrives first.
struct Pipe {
  int fd[2];
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() { ::close(fd[0]), ::close(fd[1]); }
  void put() { char b = 'x'; EXPECT_EQ(::write(fd[1], &b, 1), 1); }
  void get() { char b; EXPECT_EQ(::read(fd[0], &b, 1), 1); }
};

// Waits for the child to end, so the catalog can be inspected afterwards. The -1 for a child that
// was killed cannot be mistaken for a code it chose itself.
int exit_code(pid_t pid) {
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Lock, TwoProgramsWaitForEachOther) {
  test::TempDir t;
  auto path = t / "catalog.db";
  auto db = open_ok(path);

  // The other program holds a write transaction a while; a write here waits.
  {
    Pipe to_child, from_child;
    pid_t pid = second_program(path, to_child.fd[0], from_child.fd[1], [&](Db& other) {
      return other.with([&](Conn& c) -> Status {
        // The child has written and not committed when it reports on the pipe, so it holds the
        // write lock through the pause that follows. An error in any of these steps leaves the
        // lambda early and ends the child with 1.
        VT_TRY_ASSIGN(auto tx, c.begin());
        VT_TRY(c.run("INSERT INTO settings VALUES ('child.held', '1')"));
        char b = 'h';
        if (::write(from_child.fd[1], &b, 1) != 1) return Error::db("pipe");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return tx.commit();
      });
    });
    // The first byte says that the child has opened the catalog, the reply lets it start, and the
    // second byte says that its write is pending. Without this order the write below could come
    // before the child's and would prove nothing.
    from_child.get();
    to_child.put();
    from_child.get();  // the child holds its transaction now
    // Has to wait for the rest of the child's 300 ms and then succeed, instead of failing with a
    // busy database.
    auto s = db->set_setting("parent.waited", "1");
    EXPECT_TRUE(s) << (s ? "" : s.error().debug());
    EXPECT_EQ(exit_code(pid), 0);
  }
  // A transaction here that reads before it writes, while the other program
  // wants to write: one waits for the other, neither fails.
  {
    Pipe to_child, from_child;
    pid_t pid = second_program(path, to_child.fd[0], from_child.fd[1],
                               [](Db& other) { return bool(other.set_setting("child.wrote", "1")); });
    from_child.get();
    // If the transaction began as a mere reader, a write by the child during the pause would make
    // its view outdated, and SQLite would refuse the later write without waiting. Taking the write
    // lock at the beginning avoids this, and the child waits instead.
    auto done = db->with([&](Conn& c) -> Status {
      VT_TRY_ASSIGN(auto tx, c.begin());
      VT_TRY_ASSIGN(auto v, get_setting(c, "parent.waited"));
      // The child is let go after the read and before the write, which puts its attempt in the
      // middle of this transaction.
      to_child.put();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      VT_TRY(set_setting(c, "parent.read", v.value_or("?")));
      return tx.commit();
    });
    EXPECT_TRUE(done) << (done ? "" : done.error().debug());
    EXPECT_EQ(exit_code(pid), 0);
  }
  EXPECT_EQ(sql_rows(path, "SELECT key FROM settings WHERE key LIKE 'child.%' OR key LIKE 'parent.%' ORDER BY key"),
            (Strings{"child.held", "child.wrote", "parent.read", "parent.waited"}));
}

// Both kinds of object undo their work at the end of their scope unless commit or release was
// called. Here a goes with its first transaction and b with its savepoint, while the second a and
// c are kept.
TEST(Conn, TransactionsAndSavepointsRollBackUnlessCommitted) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  auto g = db->lock();
  Conn& c = g->conn();
  {
    auto tx = c.begin();
    ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('a', '1')"));
  }
  EXPECT_FALSE(c.exists("SELECT 1 FROM settings WHERE key = 'a'").value());
  {
    auto tx = c.begin();
    ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('a', '1')"));
    {
      auto sp = c.savepoint("inner");
      ASSERT_TRUE(sp);
      ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('b', '1')"));
    }
    auto sp2 = c.savepoint("kept");
    // An optional with a value is bound as that value, which the row c|3 below confirms.
    ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('c', ?1)", std::optional<int64_t>{3}));
    ASSERT_TRUE(sp2->release());
    ASSERT_TRUE(tx->commit());
  }
  // Read through the file and not through c, so just committed rows can appear.
  EXPECT_EQ(sql_rows(t / "catalog.db", "SELECT key, value FROM settings WHERE key IN ('a','b','c') ORDER BY key"),
            (Strings{"a|1", "c|3"}));
  // A name with a space is turned down.
  EXPECT_FALSE(c.savepoint("bad name"));
  // Errors carry SQLite's message.
  auto bad = c.run("INSERT INTO nowhere VALUES (1)");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), ErrorKind::Db);
  EXPECT_NE(bad.error().text().find("no such table"), std::string::npos);
  // A query without a row is an error for query_int. A row that holds null is a valid answer for
  // query_opt_int and gives an empty optional.
  EXPECT_FALSE(c.query_int("SELECT 1 WHERE 0"));
  EXPECT_EQ(c.query_opt_int("SELECT NULL").value(), std::nullopt);
}

// A transaction begun inside another nests: its rollback undoes only its own
// writes, its commit leaves them to the outer transaction.
TEST(Conn, TransactionInsideATransactionNests) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  auto g = db->lock();
  Conn& c = g->conn();
  // Reads over a connection of its own and so sees nothing that c has not committed; in WAL mode
  // it can do this while c is writing.
  auto keys = [&] { return sql_rows(t / "catalog.db", "SELECT key FROM settings WHERE key LIKE 'n.%' ORDER BY key"); };
  {
    auto outer = c.begin();
    ASSERT_TRUE(outer);
    ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('n.outer', '1')"));
    {
      // SQLite refuses a plain BEGIN inside a transaction, so begin has to act differently when
      // one is open already.
      auto dropped = c.begin();
      ASSERT_TRUE(dropped) << dropped.error().debug();
      ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('n.dropped', '1')"));
    }
    {
      auto kept = c.begin();
      ASSERT_TRUE(kept);
      ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('n.kept', '1')"));
      ASSERT_TRUE(kept->commit());
    }
    // The inner commit must not have ended the outer transaction, or the commit of the outer one
    // would have nothing left to commit.
    EXPECT_TRUE(c.in_transaction());
    EXPECT_EQ(keys(), Strings{}) << "an inner commit wrote before the outer one";
    ASSERT_TRUE(outer->commit());
  }
  EXPECT_EQ(keys(), (Strings{"n.kept", "n.outer"}));
  {
    // The reverse case: the inner transaction commits, the outer one does not. Its rollback takes
    // n.undone along, so the keys stay the same as before.
    auto outer = c.begin();
    {
      auto inner = c.begin();
      ASSERT_TRUE(c.run("INSERT INTO settings VALUES ('n.undone', '1')"));
      ASSERT_TRUE(inner->commit());
    }
  }
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(keys(), (Strings{"n.kept", "n.outer"}));
}

}  // namespace
}  // namespace vantrel::db

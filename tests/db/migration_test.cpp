// Old catalogs made with SQL migrate to the current schema with every user
// row kept; single steps; a failing step leaves the catalog as it was.
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/db.hpp"
#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

using test::sql_exec;
using test::sql_int;
using test::sql_rows;
using test::sql_text;
using Strings = std::vector<std::string>;

// The suffix is appended to the path's own text with no separator, so catalog.db with 14 becomes
// catalog.db.bak-v14 in the same folder. The parameter is a copy, so the caller's path stays as it
// was.
std::filesystem::path bak_of(std::filesystem::path p, int v) {
  p += ".bak-v" + std::to_string(v);
  return p;
}

// A failed opening becomes an exception with the error's debug text, which ends the test there
// instead of going on with a null pointer. A caller that drops the result closes the catalog at
// the end of that statement.
std::unique_ptr<Db> open_ok(const std::filesystem::path& p) {
  auto r = Db::open(p);
  if (!r) throw std::runtime_error(r.error().debug());
  return std::move(r).value();
}

// The columns of every table of a new catalog, as the reference.
std::map<std::string, Strings> reference_columns() {
  // Built once per process, by the first caller. The folder is removed when the lambda returns, so
  // the map holds copies of the names and nothing that points into the file.
  static std::map<std::string, Strings> cols = [] {
    test::TempDir t;
    open_ok(t / "ref.db");
    std::map<std::string, Strings> m;
    for (const auto& name : sql_rows(t / "ref.db", "SELECT name FROM sqlite_master WHERE type = 'table'"))
      m[name] = test::table_columns(t / "ref.db", name);
    // The index list shares the map with the tables under the key "indexes", which readers of the
    // map must treat apart. Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no
    // sql text and are left out.
    m["indexes"] = sql_rows(t / "ref.db", "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                          "ORDER BY name");
    return m;
  }();
  return cols;
}

// Walks the tables of the reference, so a table that exists just in the migrated catalog, such as
// notes_app, does not disturb the comparison. Indexes are compared as one whole list, where an
// extra one counts as a difference.
void expect_reference_schema(const std::filesystem::path& p) {
  for (const auto& [table, cols] : reference_columns()) {
    if (table == "indexes") {
      EXPECT_EQ(sql_rows(p, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
                cols);
    } else {
      EXPECT_EQ(test::table_columns(p, table), cols) << table;
    }
  }
  // The inner query sorts before the versions are joined, which gives one row for the whole
  // history. A step that ran without recording its number would leave a gap in that text.
  EXPECT_EQ(sql_rows(p, "SELECT group_concat(version) FROM (SELECT version FROM schema_version ORDER BY version)"),
            Strings{"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"});
  // The check gives one row for each reference without a parent row, so zero means that no step
  // left a dangling link.
  EXPECT_EQ(sql_int(p, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

class FromVersion : public ::testing::TestWithParam<int> {};

// The parameter is the version the catalog is made with; one opening runs the steps above it. The
// blocks below depend on that start: 1 enters the blocks for below 4, 2 and 5, 4 just the one for
// below 5, 12 and 13 both of the last two, 17 the one from 12 on.
TEST_P(FromVersion, MigratesKeepingEveryUserRow) {
  const int v = GetParam();
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, v);
  open_ok(path);
  expect_reference_schema(path);

  // A file without a version has its own expectations: the foreign table notes_app keeps its rows,
  // nothing is copied aside, and the 22 built-in categories are there. The return skips the checks
  // on map rows further down.
  if (v == 0) {
    EXPECT_EQ(sql_rows(path, "SELECT body FROM notes_app ORDER BY id"), (Strings{"keep me", "and me"}));
    EXPECT_FALSE(std::filesystem::exists(t / "catalog.db.bak-v0"));
    EXPECT_EQ(sql_int(path, "SELECT COUNT(*) FROM categories"), 22);
    return;
  }
  EXPECT_TRUE(std::filesystem::exists(t / ("catalog.db.bak-v" + std::to_string(v))));
  // Columns are joined with a bar and null shows as ∅. The gap between ids 2 and 5 has to stay,
  // because screenshots, versions and playlists refer to maps by id.
  EXPECT_EQ(sql_rows(path, "SELECT id, filename, status, rating, file_hash FROM maps ORDER BY id"),
            (Strings{"1|BR - Alpha - Bob.pugc|installed|4|h1", "2|Hill Fight.pugc|archived|∅|h2",
                     "5|Zed.pugc|wishlist|∅|∅"}));
  // Ids are never handed out again, also across the rebuild of step 13.
  EXPECT_EQ(sql_int(path, "SELECT seq FROM sqlite_sequence WHERE name = 'maps'"), 6);
  // The category of map 1 comes from its file name, map 2 keeps its choice.
  EXPECT_EQ(sql_rows(path, "SELECT id, game_mode, category_source FROM maps ORDER BY id"),
            (Strings{"1|∅|∅", "2|CONQUEST|manual", "5|∅|∅"}));
  // The title picture takes position 0 although its id is the higher one; picture 1 follows at 1.
  EXPECT_EQ(sql_rows(path, "SELECT id, path, is_primary, position FROM screenshots WHERE map_id = 1 ORDER BY id"),
            (Strings{"1|a.png|0|1", "2|b.png|1|0"}));
  // Two current versions for three maps: map 5 has no file hash and so no version.
  EXPECT_EQ(sql_int(path, "SELECT COUNT(*) FROM map_versions WHERE is_current = 1"), 2);
  EXPECT_EQ(sql_rows(path, "SELECT id, name, is_favorites FROM playlists WHERE is_favorites = 1"),
            (Strings{v >= 10 ? "1|Favoriten|1" : "1|Favoriten|1"}));
  EXPECT_TRUE(sql_text(path, "SELECT value FROM settings WHERE key = 'quick_playlist'").has_value());
  // A new catalog starts with setup.done at 0. A migrated one gets no such row, so the two cases
  // can be told apart.
  EXPECT_FALSE(sql_text(path, "SELECT value FROM settings WHERE key = 'setup.done'").has_value());

  if (v < 4) {
    // Step 2 moved the showroom text out of the user's notes and made the
    // thumbnail a title picture; step 3 made the first versions.
    EXPECT_EQ(sql_rows(path, "SELECT notes, description FROM maps WHERE id = 2"), Strings{"∅|showroom text"});
    EXPECT_EQ(sql_rows(path, "SELECT path, is_primary, origin, position FROM screenshots WHERE map_id = 2"),
              Strings{"thumb2.png|1|external|0"});
  }
  // Map 2 falls back to the day it was added as its label, and label_source records that origin.
  // Map 5 is missing from the list, as it has no file hash.
  if (v < 2) {
    EXPECT_EQ(sql_rows(path, "SELECT map_id, version_label, label_source FROM map_versions ORDER BY map_id"),
              (Strings{"1|1.2|filename", "2|2024-01-03|added"}));
  }
  if (v < 5) {
    // The former game mode "BR" equals the file name's category: no choice;
    // the display name loses its category part.
    EXPECT_EQ(sql_text(path, "SELECT display_name FROM maps WHERE id = 1"), "Alpha");
  }
  if (v >= 12) {
    // The user's renamed built-in and own category stay, in order, after the
    // later built-ins found their places.
    EXPECT_EQ(sql_text(path, "SELECT name FROM categories WHERE builtin_key = 'BR'"), "Battle Royale");
    EXPECT_EQ(sql_rows(path, "SELECT name, color, icon FROM categories WHERE name = 'Sniper'"),
              Strings{"Sniper|#123456|target"});
    // Ordered by position, map 5 comes before map 1; a migration that renumbered the members by id
    // would turn this round.
    EXPECT_EQ(sql_rows(path, "SELECT map_id FROM playlist_maps WHERE playlist_id = 3 ORDER BY position"),
              (Strings{"5", "1"}));
    EXPECT_EQ(sql_text(path, "SELECT value FROM settings WHERE key = 'steam.folder'"), "/games/steam");
    // The one-time reset dropped the old "off" of the creator option.
    EXPECT_FALSE(sql_text(path, "SELECT value FROM settings WHERE key = 'pubg_name.creator'").has_value());
    // This marker goes with the reset above: once it is set, a later opening leaves the creator
    // option alone.
    EXPECT_EQ(sql_text(path, "SELECT value FROM settings WHERE key = 'update.creator_on_060'"), "1");
    EXPECT_EQ(sql_text(path, "SELECT value FROM settings WHERE key = 'history.base_names_from_id'"), "1");
    // The 22 built-in categories plus the user's own Sniper.
    EXPECT_EQ(sql_int(path, "SELECT COUNT(*) FROM categories"), 23);
    EXPECT_EQ(sql_text(path, "SELECT keywords FROM categories WHERE builtin_key = 'FUN'"), "[\"fun\"]");
  }
  // These two starts still have step 15 ahead, which brings the later built-ins. Battle Royale
  // keeps the place of its key BR, between BOMB and CONQUEST, and Sniper moves behind the last
  // built-in.
  if (v == 12 || v == 13) {
    EXPECT_EQ(sql_rows(path, "SELECT name FROM categories ORDER BY sort_order"),
              (Strings{"1v1", "AIM MAP", "BOMB", "Battle Royale", "CONQUEST", "CTF", "FFA", "FUN", "GUNGAME",
                       "HIDE AND SEEK", "KNOCKOUT", "LOGIC", "MELEE", "ONLYUP", "PVE", "RACE", "RUSH", "SPORT",
                       "TDM", "TRAINING", "VEHICLE", "ZOMBIE", "Sniper"}));
    // The list is stored as JSON text and compared as such, so the order of the words counts too.
    EXPECT_EQ(sql_text(path, "SELECT keywords FROM categories WHERE builtin_key = 'RACE'"),
              "[\"race\",\"racing\",\"deathrun\",\"death run\",\"obby\"]");
  }
}

// The starts lie at the edges of the larger steps: 0 has no version table yet, 4 is the last
// before the game modes of step 5, 12 the last before the rebuild of step 13, 13 the first after
// it, and 17 has one step left.
INSTANTIATE_TEST_SUITE_P(Catalogs, FromVersion, ::testing::Values(0, 1, 4, 12, 13, 17));

// Dropping a table in SQLite drops its indexes as well, so an index the schema does not know, here
// idx_maps_user, survives the rebuild just when the step creates it again from its stored
// definition.
TEST(Migration, Step13KeepsIdsCounterAndIndexes) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  sql_exec(path, "CREATE INDEX idx_maps_user ON maps(creator);");
  open_ok(path);
  // A new map gets an id above the deleted 6.
  sql_exec(path, "INSERT INTO maps (filename, status) VALUES ('new.pugc', 'trashed');");
  // The insert also shows that the new constraint accepts 'trashed'. The counter stood at 6 and
  // the highest row at 5, so the id must be 7, not 6.
  EXPECT_EQ(sql_int(path, "SELECT MAX(id) FROM maps"), 7);
  EXPECT_TRUE(sql_text(path, "SELECT name FROM sqlite_master WHERE name = 'idx_maps_user'").has_value());
  EXPECT_FALSE(sql_text(path, "SELECT name FROM sqlite_master WHERE name = 'maps_v13'").has_value());
}

// With writable_schema on, the stored text of the table is edited directly. The doubled quotes
// stand for single ones: 'wishlist') becomes 'wishlist', 'trashed'), which is what step 13 would
// otherwise bring about by a rebuild.
TEST(Migration, Step13SkipsTheRebuildWhenTrashedIsAllowed) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  // Changed by other means: the constraint already allows 'trashed'.
  sql_exec(path,
           "PRAGMA writable_schema = ON;"
           "UPDATE sqlite_master SET sql = replace(sql, '''wishlist'')', '''wishlist'', ''trashed'')') "
           "WHERE name = 'maps';");
  auto before = sql_text(path, "SELECT sql FROM sqlite_master WHERE name = 'maps'");
  open_ok(path);
  auto after = sql_text(path, "SELECT sql FROM sqlite_master WHERE name = 'maps'");
  ASSERT_TRUE(after);
  // Adding a column writes it into the stored text before the closing parenthesis. The old text
  // must therefore come back unchanged except for its last two characters, which shows that the
  // table was extended in place.
  EXPECT_EQ(after->substr(0, before->size() - 2), before->substr(0, before->size() - 2));
  // Skipping the rebuild must not skip the rest of the step: its new columns are still added.
  EXPECT_NE(after->find("trashed_from"), std::string::npos);
}

// The edited constraint ends in 'wish'), a text step 13 does not recognise. It gives up with a
// Config error instead of rebuilding the table under a guessed constraint, and the version stays
// at 12.
TEST(Migration, Step13RefusesAnUnknownStatusConstraint) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  sql_exec(path,
           "PRAGMA writable_schema = ON;"
           "UPDATE sqlite_master SET sql = replace(sql, '''wishlist'')', '''wish'')') WHERE name = 'maps';");
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Config);
  EXPECT_EQ(r.error().text(), "Schema v13: check constraint of column status not found");
  EXPECT_EQ(schema_version(path).value(), 12);
}

TEST(Migration, Step13RefusesBrokenLinksAndLeavesTheCatalogAsBefore) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 12);
  // No map 99 exists. The insert goes through because foreign keys are off by default on an SQLite
  // connection, so the broken link comes to light when step 13 checks the links after its rebuild.
  sql_exec(path, "INSERT INTO screenshots (map_id, path) VALUES (99, 'orphan.png');");
  // All columns are read, so a column left behind by the failed step would show up as well as a
  // changed value.
  auto maps_before = sql_rows(path, "SELECT * FROM maps ORDER BY id");
  auto def_before = sql_text(path, "SELECT sql FROM sqlite_master WHERE name = 'maps'");
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Config);
  EXPECT_EQ(r.error().text(), "Schema v13: 1 links do not match after the rebuild");
  EXPECT_EQ(schema_version(path).value(), 12);
  EXPECT_EQ(sql_rows(path, "SELECT * FROM maps ORDER BY id"), maps_before);
  EXPECT_EQ(sql_text(path, "SELECT sql FROM sqlite_master WHERE name = 'maps'"), def_before);
  // The counter lives in a table of its own, so it is checked separately: the rollback has to
  // cover it along with the rows.
  EXPECT_EQ(sql_int(path, "SELECT seq FROM sqlite_sequence WHERE name = 'maps'"), 6);
}

TEST(Migration, FailingStepLeavesItsVersionAndTheNextStartResumes) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 1);
  // Two title pictures of one map: step 2 cannot create its unique index.
  sql_exec(path, "UPDATE screenshots SET is_primary = 1;");
  auto before = sql_rows(path, "SELECT * FROM maps ORDER BY id");
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  // SQLite itself refuses the index here, hence the kind Db; Config is the kind for a catalog that
  // a step's own check turns down.
  EXPECT_EQ(r.error().kind(), ErrorKind::Db);
  EXPECT_EQ(schema_version(path).value(), 1);
  // Seventeen columns, id to updated_at, are the shape of version 1. Table changes are part of the
  // transaction in SQLite, so the columns go away together with the failed index.
  EXPECT_EQ(test::table_columns(path, "maps").size(), 17u);  // no column of step 2 stayed
  EXPECT_EQ(sql_rows(path, "SELECT * FROM maps ORDER BY id"), before);
  EXPECT_TRUE(std::filesystem::exists(t / "catalog.db.bak-v1"));
  // Mended by hand, the next start goes on from step 2.
  sql_exec(path, "UPDATE screenshots SET is_primary = 0 WHERE id = 1;");
  open_ok(path);
  EXPECT_EQ(schema_version(path).value(), 18);
}

// Each step commits together with its version number. Starting from 13, step 14 is finished and
// kept, step 15 fails and is undone, so the catalog rests at 14 and is usable as a starting point
// for the next opening.
TEST(Migration, FailureInALaterStepKeepsTheEarlierOnes) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 13);
  // Step 15 inserts the later built-in categories; make that fail.
  sql_exec(path, "CREATE TRIGGER no_new_categories BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto r = Db::open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::Db);
  EXPECT_NE(r.error().text().find("refused"), std::string::npos);
  EXPECT_EQ(schema_version(path).value(), 14);
  EXPECT_TRUE(sql_text(path, "SELECT name FROM sqlite_master WHERE name = 'collection_items'").has_value());
  // Still the 17 categories from before step 15, so no part of its inserts stayed.
  EXPECT_EQ(sql_int(path, "SELECT COUNT(*) FROM categories"), 17);
  EXPECT_EQ(test::table_columns(path, "maps").back(), "trashed_from");  // no summary yet
  // The next start copies version 14 aside and resumes with step 15.
  sql_exec(path, "DROP TRIGGER no_new_categories;");
  open_ok(path);
  EXPECT_TRUE(std::filesystem::exists(t / "catalog.db.bak-v13"));
  // Each start that has steps to run copies the version it finds, so the two openings leave two
  // copies, 13 and 14.
  EXPECT_TRUE(std::filesystem::exists(t / "catalog.db.bak-v14"));
  EXPECT_EQ(schema_version(bak_of(path, 14)).value(), 14);
  EXPECT_EQ(schema_version(path).value(), 18);
}

TEST(Migration, Step5GameModes) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 4);
  // 35 characters with a comma at index 3. Too long for a category name, the text ends up as a tag
  // in which the comma has become a space: 3 + 1 + 31 characters.
  std::string long_mode(35, 'x');
  long_mode[3] = ',';
  // The child rows are deleted first, because nothing cascades while foreign keys are off, and a
  // screenshot without its map would stop step 13. Each map from 10 to 21 then stands for one case
  // of the conversion.
  sql_exec(path,
           "DELETE FROM screenshots; DELETE FROM map_versions; DELETE FROM map_filename_history; DELETE FROM maps;"
           "INSERT INTO maps (id, filename, display_name, game_mode, status, tags) VALUES "
           "(10, 'BR - One.pugc', NULL, 'BR', 'installed', NULL),"
           "(11, 'BR - Two.pugc', NULL, 'br', 'installed', NULL),"
           "(12, 'Castle.pugc', NULL, 'koth', 'installed', NULL),"
           "(13, 'CONQUEST - Keep.pugc', NULL, ' koth ', 'installed', NULL),"
           "(14, 'Plain.pugc', NULL, 'Snipers Only', 'installed', NULL),"
           "(15, 'Odd.pugc', NULL, '" + long_mode + "', 'installed', '[\"A\"]'),"
           "(16, 'TDM - Arena.pugc', NULL, 'other', 'installed', NULL),"
           "(17, 'Nothing.pugc', NULL, 'Other', 'installed', NULL),"
           "(18, 'RACE - Track.pugc', 'RACE - Track', NULL, 'installed', NULL),"
           "(19, 'RACE - Empty.pugc', 'RACE - ', NULL, 'installed', NULL),"
           "(20, 'Blank.pugc', NULL, '   ', 'installed', NULL),"
           "(21, 'Both.pugc', NULL, 'gg tdm', 'installed', NULL);");
  open_ok(path);
  const std::string tag = "xxx " + std::string(31, 'x');
  // Two nulls mean that the category follows from the file name. A null mode with the source
  // manual means a deliberate "no category", as for map 16, whose name would otherwise give TDM.
  EXPECT_EQ(sql_rows(path, "SELECT id, game_mode, category_source, display_name, tags FROM maps ORDER BY id"),
            (Strings{
                "10|∅|∅|∅|∅",                       // found by name, equal to the derived category
                "11|∅|∅|∅|∅",                       // the same in lower case
                "12|CONQUEST|manual|∅|∅",           // a keyword of one category only
                "13|∅|∅|∅|∅",                       // …which the file name gives as well
                "14|Snipers Only|manual|∅|∅",       // a valid name becomes a new category
                "15|∅|∅|∅|[\"A\",\"" + tag + "\"]",  // too long for a name: a tag
                "16|∅|manual|∅|∅",                  // other, but the name gives TDM
                "17|∅|∅|∅|∅",                       // other, no category from the name
                "18|∅|∅|Track|∅",                   // display name without its category part
                "19|∅|∅|RACE - |∅",                 // …unless nothing would remain
                "20|∅|∅|∅|∅",                       // blank mode: no category
                "21|gg tdm|manual|∅|∅",             // a new category of that name
            }));
  // At the end the built-ins hold 0 to 21, so the new categories follow at 22 and 23, in the order
  // of the maps they came from, 14 before 21. They have no builtin_key.
  EXPECT_EQ(sql_rows(path, "SELECT name, sort_order, builtin_key IS NULL FROM categories WHERE sort_order >= 22 "
                           "ORDER BY sort_order"),
            (Strings{"Snipers Only|22|1", "gg tdm|23|1"}));
}

// Map 20 has neither a version nor one in its file name, so its label comes from the date. Its
// pictures are ordered with the title picture first, then by date, then by id: 7 leads although it
// is the newest, and 5 goes before 6 on the same date.
TEST(Migration, Step3LabelsAndStep17Positions) {
  test::TempDir t;
  auto path = t / "catalog.db";
  test::make_catalog(path, 1);
  sql_exec(path,
           "DELETE FROM screenshots;"
           "INSERT INTO maps (id, filename, version, status, file_hash, added_at) VALUES "
           "(20, 'v.pugc', NULL, 'installed', 'h20', '2024-03-04 10:00:00');"
           "INSERT INTO screenshots (id, map_id, path, is_primary, added_at) VALUES "
           "(7, 20, 'c.png', 1, '2024-05-03 00:00:00'), (5, 20, 'a.png', 0, '2024-05-01 00:00:00'),"
           "(6, 20, 'b.png', 0, '2024-05-01 00:00:00');");
  open_ok(path);
  EXPECT_EQ(sql_rows(path, "SELECT label_source FROM map_versions WHERE map_id = 20"), Strings{"added"});
  EXPECT_EQ(sql_rows(path, "SELECT id, position FROM screenshots WHERE map_id = 20 ORDER BY position"),
            (Strings{"7|0", "5|1", "6|2"}));
}

// SQLite refuses to add a column twice, so the second call must notice the existing column and
// still report success. A missing table remains an error.
TEST(Migration, AddColumnIfMissingIsIdempotent) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  auto g = db->lock();
  Conn& c = g->conn();
  ASSERT_TRUE(add_column_if_missing(c, "settings", "extra", "TEXT"));
  ASSERT_TRUE(add_column_if_missing(c, "settings", "extra", "TEXT"));
  EXPECT_EQ(c.table_columns("settings").value(), (Strings{"key", "value", "extra"}));
  EXPECT_FALSE(add_column_if_missing(c, "nowhere", "x", "TEXT"));
}

// A name that yields no category keeps the stored hint BR, while one that yields TDM replaces it.
// Neither call touches updated_at, since a hint is not an edit of the map.
TEST(Migration, CategoryHintIsStoredOnlyWhenFound) {
  test::TempDir t;
  auto db = open_ok(t / "catalog.db");
  auto g = db->lock();
  Conn& c = g->conn();
  ASSERT_TRUE(c.run("INSERT INTO maps (id, filename, status, category_hint) VALUES (1, 'x.pugc', 'installed', 'BR')"));
  auto updated = c.query_text("SELECT updated_at FROM maps WHERE id = 1").value();
  ASSERT_TRUE(set_category_hint(c, 1, "Nothing here.pugc"));
  EXPECT_EQ(c.query_text("SELECT category_hint FROM maps WHERE id = 1").value(), "BR");
  ASSERT_TRUE(set_category_hint(c, 1, "TDM - Arena.pugc"));
  EXPECT_EQ(c.query_text("SELECT category_hint FROM maps WHERE id = 1").value(), "TDM");
  EXPECT_EQ(c.query_text("SELECT updated_at FROM maps WHERE id = 1").value(), updated);
}

}  // namespace
}  // namespace vantrel::db

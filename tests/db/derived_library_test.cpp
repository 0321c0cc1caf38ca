// The kept library against a derivation from scratch: a generated catalog
// whose names collide, whose maps are variants of one another and carry
// variant markers, changed row by row in every way the records depend on.
// After each change the kept records must be the fresh ones, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "db/derived_library.hpp"
#include "db/map_record.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

// Several entries are the same name once case, a version, a leading number, a tag or a mode is set
// aside: "Castle" and "castle", "Castle v2" and "Castle Night", "Arena" and "01 Arena". With
// unrelated names few maps would influence one another's records, and following changes would be
// too easy.
const char* kNames[] = {"Castle", "castle", "Castle v2", "Castle Night", "Arena", "Arena 2", "Sky Race",
                        "Sky Race [Hard]", "01 Arena", "Bomb - Castle", "Zone"};
const char* kCreators[] = {"Ann", "Bo", "ann"};
const char* kVersions[] = {"1.0", "v2", "2.1"};
const char* kModes[] = {"RACE", "BOMB", "FUN"};
// "installed" stands twice, so pick() draws it two times in five and a good share of the catalog
// stays installed.
const char* kStatuses[] = {"installed", "installed", "archived", "wishlist", "trashed"};

class KeptLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE leaves SetUp on failure, so the value is only moved out of a Result that holds
    // one.
    auto r = Db::open(dir / "catalog.db");
    ASSERT_TRUE(r) << r.error().debug();
    db = std::move(r).value();
  }

  // N is deduced from the array, so a longer table needs no change here. The distribution includes
  // both of its ends, hence N - 1.
  template <class T, std::size_t N>
  const T& pick(const T (&a)[N]) {
    return a[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
  }
  int64_t number(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
  bool coin() { return number(0, 1) == 1; }
  std::optional<std::string> maybe(const char* v) { return coin() ? std::optional<std::string>(v) : std::nullopt; }

  void run(Conn& c, const std::string& sql) {
    auto s = c.exec(sql);
    // A generated change may break a constraint (a taken file name, a
    // second current version): it then changes nothing, which is a case too.
    (void)s;
  }

  // Names a map after the counter, such as "Castle 5.pugc", which is free, then half the time
  // swaps that for one of 22 plain names such as "castle - Ann.pugc". The plain ones soon repeat,
  // and such an insert fails without harm to the run.
  void add_map(Conn& c) {
    const int64_t n = ++made;
    std::string file = std::string(pick(kNames)) + " " + std::to_string(n) + ".pugc";
    if (coin()) file = std::string(pick(kNames)) + (coin() ? " - Ann" : "") + ".pugc";
    // Only seven hashes exist, h0 to h6, so many maps share one. About one map in six has a label
    // of its own and one in seven a prefix.
    auto s = c.run(
        "INSERT INTO maps (filename, display_name, creator, version, status, game_mode, category_source, "
        "variant_label, file_hash, description, pubg_prefix) VALUES (?1, ?2, ?3, ?4, 'installed', ?5, ?6, ?7, ?8, ?9, ?10)",
        file, maybe(pick(kNames)), maybe(pick(kCreators)), maybe(pick(kVersions)), maybe(pick(kModes)),
        coin() ? "manual" : "auto", number(0, 5) == 0 ? std::optional<std::string>("Night") : std::nullopt,
        "h" + std::to_string(number(0, 6)), maybe("text"), number(0, 6) == 0 ? std::optional<std::string>("03 ") : std::nullopt);
    (void)s;
  }

  // Gives 0 when the table is empty or the query fails, and an UPDATE or DELETE for id 0 then
  // matches no row. The choice comes from SQLite's random(), not from rng, so the seed does not
  // decide which maps a run touches.
  int64_t some_map(Conn& c) {
    auto id = c.query_opt_int("SELECT id FROM maps ORDER BY random() LIMIT 1");
    return id && *id ? **id : 0;
  }

  // One change of the kinds the records depend on, with its own statements.
  void change(Conn& c) {
    const int64_t id = some_map(c), other = some_map(c);
    const std::string ids = std::to_string(id), others = std::to_string(other);
    // Both ends of the range count, so 0 to 17 reaches the eighteen cases below. A new case is
    // only drawn once the upper end is raised with it.
    switch (number(0, 17)) {
      case 0: add_map(c); break;
      case 1: run(c, "DELETE FROM maps WHERE id = " + ids); break;
      case 2:
        (void)c.run("UPDATE maps SET display_name = ?1 WHERE id = ?2", maybe(pick(kNames)), id);
        break;
      case 3: (void)c.run("UPDATE maps SET creator = ?1, version = ?2 WHERE id = ?3", maybe(pick(kCreators)),
                          maybe(pick(kVersions)), id);
        break;
      // The status and trashed_from are written together: a trashed map names where it came from,
      // and any other status clears it.
      case 4: {
        std::string st = pick(kStatuses);
        if (st == "trashed")
          run(c, "UPDATE maps SET status = 'trashed', trashed_from = 'installed' WHERE id = " + ids);
        else
          (void)c.run("UPDATE maps SET status = ?1, trashed_from = NULL WHERE id = ?2", st, id);
        break;
      }
      case 5: (void)c.run("UPDATE maps SET game_mode = ?1, category_source = ?2 WHERE id = ?3", maybe(pick(kModes)),
                          coin() ? "manual" : "auto", id);
        break;
      case 6:
        // A map is never made its own variant, but the two picks are independent, so chains over
        // several maps can form.
        if (id != other) run(c, "UPDATE maps SET variant_of = " + others + " WHERE id = " + ids);
        break;
      case 7: run(c, "UPDATE maps SET variant_of = NULL, variant_label = NULL WHERE id = " + ids); break;
      case 8: (void)c.run("UPDATE maps SET filename = ?1 WHERE id = ?2",
                          std::string(pick(kNames)) + " x" + std::to_string(++made) + ".pugc", id);
        break;
      case 9: run(c, "UPDATE maps SET variant_hint_dismissed = 1 - variant_hint_dismissed WHERE id = " + ids); break;
      case 10: run(c, "INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) VALUES (" +
                          std::to_string(number(1, 3)) + ", " + ids + ", " + std::to_string(number(0, 9)) + ")");
        break;
      case 11: run(c, "DELETE FROM playlist_maps WHERE map_id = " + ids); break;
      case 12: (void)c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, "
                           "stored_filename, is_current) VALUES (?1, ?2, 'old', 'manual', ?3, 0)",
                           id, "v" + std::to_string(++made), std::string(pick(kNames)) + ".pugc");
        break;
      // Flips all version rows of the map in one statement. With two old rows both would become
      // current, which is the refused change run() speaks of.
      case 13: run(c, "UPDATE map_versions SET is_current = 1 - is_current WHERE map_id = " + ids); break;
      case 14: run(c, "UPDATE playlists SET position = " + std::to_string(number(0, 5)) +
                          ", is_favorites = " + std::to_string(number(0, 1)) + " WHERE id = " +
                          std::to_string(number(1, 3)));
        break;
      case 15: {
        // A rollback undoes what was followed in the meantime.
        auto tx = c.begin();
        ASSERT_TRUE(tx);
        run(c, "UPDATE maps SET display_name = 'Gone' WHERE id = " + ids);
        // The kept library has to see 'Gone' inside the open transaction. Without this call the
        // rollback would undo something it had never followed, and the case would test nothing.
        ASSERT_TRUE(derived_library(c));
        tx->rollback();
        break;
      }
      // Writes no map row at all, yet the naming switches shape the file names in the records, so
      // the kept library has to notice a change in settings too.
      case 16: (void)c.run("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           coin() ? "pubg_name.version" : "pubg_name.creator", coin() ? "1" : "0");
        break;
      case 17:
        run(c, "INSERT INTO screenshots (map_id, path, fit) VALUES (" + ids + ", 'p" + std::to_string(++made) +
                   ".png', 'whole'); UPDATE maps SET thumbnail_path = 'p" + std::to_string(made) +
                   ".png' WHERE id = " + ids);
        break;
    }
  }

  // Members are destroyed in reverse order, so the database is gone before its directory.
  test::TempDir dir;
  std::unique_ptr<Db> db;
  std::mt19937 rng{38};
  // Shared by file names, version hashes and screenshot paths. It counts up even when the
  // statement using it fails, so a number is not drawn twice.
  int64_t made = 0;
};

// Applies one random change per step, asks for the kept records, derives the same list afresh and
// compares the two as JSON, which covers the order of the list as well as its fields.
TEST_F(KeptLibrary, FollowsEveryKindOfChangeAsAFreshDerivationWould) {
  auto g = db->lock();
  ASSERT_TRUE(g);
  Conn& c = g->conn();
  ASSERT_TRUE(c.exec("INSERT INTO playlists (name, position) VALUES ('Top', 1)"));
  for (int i = 0; i < 120; ++i) add_map(c);
  for (int i = 0; i < 40; ++i) {
    const int64_t a = some_map(c), b = some_map(c);
    if (a != b) run(c, "UPDATE maps SET variant_of = " + std::to_string(b) + " WHERE id = " + std::to_string(a));
  }
  // Builds the library before the first change, so that step 0 already has kept records to bring
  // up to date.
  ASSERT_TRUE(derived_library(c));
  for (int step = 0; step < 600; ++step) {
    change(c);
    auto kept = derived_library(c);
    ASSERT_TRUE(kept) << kept.error().debug();
    auto fresh = derive_maps(c);
    ASSERT_TRUE(fresh) << fresh.error().debug();
    ASSERT_EQ(maps_json((*kept)->records()), maps_json(*fresh)) << "after step " << step;
  }
}

// The kept library is filled through the Db's own connection, then the row is changed through a
// second connection to the same file. The next call must give the new name, not the record it
// still holds.
TEST_F(KeptLibrary, AnotherConnectionsWriteIsSeen) {
  {
    auto g = db->lock();
    ASSERT_TRUE(g);
    add_map(g->conn());
    ASSERT_TRUE(derived_library(g->conn()));
  }
  auto raw = open_connection(db->path());
  ASSERT_TRUE(raw);
  {
    Conn other = Conn::adopt(*raw);
    ASSERT_TRUE(other.exec("UPDATE maps SET display_name = 'From elsewhere'"));
  }
  auto g = db->lock();
  ASSERT_TRUE(g);
  auto kept = derived_library(g->conn());
  ASSERT_TRUE(kept);
  ASSERT_EQ((*kept)->records().size(), 1u);
  EXPECT_EQ((*kept)->records()[0]->display_name, "From elsewhere");
}

// A read leaves the number alone and an insert raises it. The last write changes no value and is
// rolled back in the inner transaction, yet the number must still end above g1: it may move
// without a lasting change, but must not miss a write.
TEST_F(KeptLibrary, GenerationMovesWithEveryWriteAndOnlyThen) {
  auto g = db->lock();
  ASSERT_TRUE(g);
  Conn& c = g->conn();
  const uint64_t g0 = c.generation();
  ASSERT_TRUE(c.query_int("SELECT COUNT(*) FROM maps"));
  EXPECT_EQ(c.generation(), g0);
  add_map(c);
  const uint64_t g1 = c.generation();
  EXPECT_GT(g1, g0);
  {
    auto tx = c.begin();
    ASSERT_TRUE(tx);
    auto nested = c.begin();
    ASSERT_TRUE(nested);
    ASSERT_TRUE(c.exec("UPDATE settings SET value = value"));
    // The inner transaction ends before the outer one commits.
    nested->rollback();
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_GT(c.generation(), g1);
}

}  // namespace
}  // namespace vantrel::db

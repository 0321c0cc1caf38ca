// The settings store: reads, writes and deletes, flags, JSON lists, the
// category selection, the quick collection and folder containment.
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/db.hpp"
#include "db/settings.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

using Strings = std::vector<std::string>;

// Every Settings test opens a catalog.db in its own TempDir and checks the stored settings by two
// routes: calls on the Db object, and free functions given the Conn that on() borrows under the
// lock. put() stores raw text, so malformed values reach the readers unchanged. The quick
// collection test also edits the same file by path, past the Db object. The tests on path
// containment and decimal ids use no database.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = Db::open(dir_ / "catalog.db");
    if (!r) throw std::runtime_error(r.error().debug());
    db_ = std::move(r).value();
  }
  // Runs f on the locked connection.
  template <class F>
  auto on(F&& f) {
    // The guard lives until f has returned, so the Conn& must not be kept beyond f. The plain auto
    // return type hands the result out by value.
    auto g = db_->lock();
    if (!g) throw std::runtime_error("lock");
    return f(g->conn());
  }
  // std::nullopt deletes the key. A failed ASSERT_TRUE leaves only put(), so the calling test is
  // marked as failed but still runs on.
  void put(std::string_view key, std::optional<std::string_view> value) {
    ASSERT_TRUE(db_->set_setting(key, value));
  }
  // Declared before db_ and therefore destroyed after it: the database is closed before its
  // directory object goes.
  test::TempDir dir_;
  std::unique_ptr<Db> db_;
};

TEST_F(Settings, GetSetDelete) {
  EXPECT_EQ(db_->get_setting("steam.folder").value(), std::nullopt);
  put("steam.folder", "/a");
  put("steam.folder", "/b");  // replaces
  EXPECT_EQ(db_->get_setting("steam.folder").value(), "/b");
  put("steam.folder", std::nullopt);
  EXPECT_EQ(db_->get_setting("steam.folder").value(), std::nullopt);
  put("steam.folder", std::nullopt);  // deleting nothing is no failure
  // Values are bound, never SQL text.
  put("x", "'); DROP TABLE settings; --");
  EXPECT_EQ(db_->get_setting("x").value(), "'); DROP TABLE settings; --");
  on([](Conn& c) {
    EXPECT_FALSE(setting_value(c, "absent"));
    EXPECT_EQ(setting_value(c, "x").value(), "'); DROP TABLE settings; --");
    return 0;
  });
  ASSERT_TRUE(upsert_setting(*db_, true));
  EXPECT_EQ(db_->get_setting("setup.done").value(), "1");
  ASSERT_TRUE(set_inbox_folder_setting(*db_, "/in"));
  EXPECT_EQ(inbox_folder_setting(*db_).value(), "/in");
  ASSERT_TRUE(set_inbox_folder_setting(*db_, std::nullopt));
  EXPECT_EQ(inbox_folder_setting(*db_).value(), std::nullopt);
}

TEST_F(Settings, Flags) {
  struct Case {
    std::optional<std::string_view> stored;
    bool version_flag, setup, purge;
  };
  // Only the exact texts "1" and "0" decide a flag. Anything else, even "true" or "01", reads like
  // an absent key and gives the default: true for setup_done, false for the other two.
  const Case cases[] = {
      {std::nullopt, false, true, false}, {"1", true, true, true},  {"0", false, false, false},
      {"true", false, true, false},       {"01", false, true, false}, {"no", false, true, false},
      {"yes", false, true, false},
  };
  for (const auto& cs : cases) {
    put("pubg_name.version", cs.stored);
    put("setup.done", cs.stored);
    put("trash.auto_purge", cs.stored);
    on([&](Conn& c) {
      EXPECT_EQ(setting_flag(c, "pubg_name.version", false).value(), cs.version_flag) << cs.stored.value_or("∅");
      EXPECT_EQ(setup_done(c).value(), cs.setup) << cs.stored.value_or("∅");
      EXPECT_EQ(trash_auto_purge(c).value(), cs.purge) << cs.stored.value_or("∅");
      return 0;
    });
  }
  // The loop passed false as the default; an absent key with true shows that the argument decides.
  put("pubg_name.category", std::nullopt);
  on([](Conn& c) {
    EXPECT_TRUE(setting_flag(c, "pubg_name.category", true).value());
    return 0;
  });
}

TEST_F(Settings, ArchivedPlaylistsAsASet) {
  struct Case {
    std::string_view stored;
    std::set<int64_t> ids;
  };
  // A list is taken whole or not at all: "[3,x]" gives an empty set, not {3}, and no error. Blanks
  // around the array and duplicates are accepted. 9223372036854775807 is INT64_MAX and passes, one
  // more empties the list.
  const Case cases[] = {
      {"[7, 3, 3]", {3, 7}},  {" \t\r\n[3]\n ", {3}}, {"[3,x]", {}}, {"3", {}},
      {"[3] x", {}},          {"[3.5]", {}},         {"[\"3\"]", {}}, {"[-2,9223372036854775807]", {-2, INT64_MAX}},
      {"[9223372036854775808]", {}},
  };
  for (const auto& cs : cases) {
    put("archived_playlists", cs.stored);
    auto ids = on([](Conn& c) { return archived_playlist_ids(c); });
    EXPECT_EQ(ids.value(), cs.ids) << cs.stored;
  }
  on([](Conn& c) {
    EXPECT_TRUE(write_archived_playlists(c, {7, 3}));
    EXPECT_EQ(get_setting(c, "archived_playlists").value(), "[3,7]");
    EXPECT_TRUE(write_archived_playlists(c, {}));
    EXPECT_EQ(get_setting(c, "archived_playlists").value(), std::nullopt);
    EXPECT_TRUE(set_setting(c, "fill_infos.not_found", "[5,2,5]"));
    EXPECT_EQ(fill_infos_not_found(c).value(), (std::vector<int64_t>{2, 5}));
    return 0;
  });
}

TEST_F(Settings, CategorySelection) {
  EXPECT_TRUE(selected_category_names(*db_).value().empty());
  on([](Conn& c) {
    // Names are trimmed and compared without case, here beyond ASCII too, since "äther" falls to
    // "Äther". The first spelling and the input order stay, so six names become three.
    EXPECT_TRUE(set_pubg_categories(c, {"Race", "  race ", "RACE", "Zombie", "Äther", "äther"}));
    EXPECT_EQ(get_setting(c, "pubg.categories").value(), "[\"Race\",\"Zombie\",\"Äther\"]");
    return 0;
  });
  EXPECT_EQ(selected_category_names(*db_).value(), (Strings{"Race", "Zombie", "Äther"}));
  for (std::string_view bad : {"[\"a\",1]", "{}", "\"a\"", "[\"a\"] ["}) {
    put("pubg.categories", bad);
    EXPECT_TRUE(selected_category_names(*db_).value().empty()) << bad;
  }
  on([](Conn& c) {
    EXPECT_TRUE(set_pubg_categories(c, {}));
    EXPECT_EQ(get_setting(c, "pubg.categories").value(), std::nullopt);
    return 0;
  });
}

TEST_F(Settings, QuickCollection) {
  auto path = dir_ / "catalog.db";
  const int64_t first = db_->ensure_quick_collection().value();
  EXPECT_EQ(db_->ensure_quick_collection().value(), first);  // found again
  test::sql_exec(path, "UPDATE settings SET value = '+" + std::to_string(first) + "' WHERE key = 'quick_playlist'");
  EXPECT_EQ(db_->ensure_quick_collection().value(), first);  // a leading + counts
  // None of these parse as an id: a leading blank, a trailing letter, no digits, and a number too
  // large for int64_t. Each must lead to a new collection and a rewritten setting.
  for (std::string bad : Strings{" " + std::to_string(first), std::to_string(first) + "a", "", "99999999999999999999"}) {
    // LIKE ignores ASCII case, so this also removes the lower-case row of the previous round. The
    // row inserted next occupies the plain name despite its case, which forces the suffix " (2)".
    test::sql_exec(path, "DELETE FROM playlists WHERE name LIKE 'Schnellsammlung%';"
                         "INSERT INTO playlists (name) VALUES ('schnellsammlung');");
    put("quick_playlist", bad);
    int64_t id = db_->ensure_quick_collection().value();
    EXPECT_EQ(test::sql_text(path, "SELECT name || '|' || position FROM playlists WHERE id = " + std::to_string(id)),
              "Schnellsammlung (2)|0")
        << bad;
    EXPECT_EQ(db_->get_setting("quick_playlist").value(), std::to_string(id));
    test::sql_exec(path, "DELETE FROM playlists WHERE id = " + std::to_string(id));
  }
  // Inside a caller's transaction it joins that transaction.
  on([](Conn& c) {
    // The loop deleted its last collection, so one has to be created here. If the call committed
    // by itself, its id would still be found after the rollback.
    auto tx = c.begin();
    auto id = ensure_quick_collection(c);
    EXPECT_TRUE(id);
    tx->rollback();
    EXPECT_EQ(playlist_id_from_setting(c).value(), std::nullopt);
    return 0;
  });
}

TEST(PathWithin, ByWholeComponents) {
  test::TempDir t;
  std::filesystem::create_directories(t / "UGC" / "sub");
  std::filesystem::create_directories(t / "UGC2");
  std::filesystem::create_symlink(t / "UGC", t / "link");
  EXPECT_TRUE(path_within(t / "UGC" / "sub", t / "UGC"));
  EXPECT_TRUE(path_within(t / "UGC", t / "UGC"));
  EXPECT_TRUE(path_within(t / "link" / "sub", t / "UGC"));  // resolved
  // "UGC2" begins with the text "UGC" but is a sibling folder, so a bare prefix comparison would
  // wrongly accept it.
  EXPECT_FALSE(path_within(t / "UGC2", t / "UGC"));
  EXPECT_TRUE(path_within("/no/such/a/b", "/no/such/a"));  // compared as given
  EXPECT_FALSE(path_within("/no/such/ab", "/no/such/a"));
  EXPECT_FALSE(path_within("/no/such", "/no/such/a"));
}

TEST(DecimalId, Forms) {
  EXPECT_EQ(parse_decimal_i64("12"), 12);
  EXPECT_EQ(parse_decimal_i64("+12"), 12);
  EXPECT_EQ(parse_decimal_i64("-3"), -3);
  // The whole text must be one number with at least one digit. 9223372036854775808 is INT64_MAX +
  // 1 and is refused instead of wrapping.
  for (std::string_view bad : {"", "+", " 12", "12 ", "12a", "1_0", "9223372036854775808", "0x1"})
    EXPECT_EQ(parse_decimal_i64(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vantrel::db

// Category queries and the steps that create and update the built-in
// categories, run on a catalog whose rows the test arranges.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "db/categories.hpp"
#include "db/db.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

using Strings = std::vector<std::string>;

// Opens a catalog in a directory of its own for each test and holds the guard from SetUp on, so
// statements run through c() need no further locking.
class Categories : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = Db::open(dir_ / "catalog.db");
    if (!r) throw std::runtime_error(r.error().debug());
    db_ = std::move(r).value();
    auto g = db_->lock();
    guard_.emplace(std::move(g).value());
  }
  Conn& c() { return guard_->conn(); }
  void sql(const std::string& s) { ASSERT_TRUE(c().exec(s)) << s; }
  std::string text(const std::string& s) { return c().query_text(s).value(); }
  // One string per row, columns joined by "|". NULL becomes "∅", which keeps it apart from an
  // empty text.
  Strings rows(const std::string& s) {
    Strings out;
    auto st = c().prepare(s);
    EXPECT_TRUE(st.ok());
    EXPECT_TRUE(st->each([&](Stmt& r) {
      std::string line;
      for (int i = 0; i < r.column_count(); ++i) line += (i ? "|" : "") + (r.is_null(i) ? "∅" : r.col_text(i));
      out.push_back(line);
    }));
    return out;
  }
  // Members are destroyed in reverse order: the guard first, then the database it came from, the
  // directory last. Keep them declared this way round.
  test::TempDir dir_;
  std::unique_ptr<Db> db_;
  std::optional<Guard> guard_;
};

TEST_F(Categories, FindByNameFoldsCaseAndTrims) {
  EXPECT_EQ(find_category_by_name(c(), "  race ").value()->second, "RACE");
  sql("INSERT INTO categories (name, sort_order) VALUES ('Ärger', 30)");
  // Folding has to reach beyond ASCII here; SQLite's own NOCASE would not match "ÄRGER" with
  // "Ärger".
  EXPECT_EQ(find_category_by_name(c(), "ÄRGER").value()->second, "Ärger");
  EXPECT_EQ(find_category_by_name(c(), "ärger").value()->second, "Ärger");
  // Finding nothing is a successful look-up with an empty optional, not an error.
  EXPECT_EQ(find_category_by_name(c(), "nothing").value(), std::nullopt);
  EXPECT_EQ(category_id_by_builtin_key(c(), "race").value(), std::nullopt);  // keys are exact
  EXPECT_TRUE(category_id_by_builtin_key(c(), "RACE").value().has_value());
  EXPECT_FALSE(category_keyword_text(c(), 9999));
}

TEST_F(Categories, KeywordTableAndListReadUnreadableListsAsEmpty) {
  // "Mine" shares sort order 1 with AIM MAP and comes after it because 40 is the higher id. That
  // moves BOMB to index 3 and BR to index 4.
  sql("UPDATE categories SET keywords = 'not json' WHERE builtin_key = 'BOMB';"
      "UPDATE categories SET keywords = ' [\"x\"] ' WHERE builtin_key = 'BR';"
      "INSERT INTO categories (id, name, sort_order) VALUES (40, 'Mine', 1);");
  auto table = category_keywords(c()).value();
  // The 22 built-ins and "Mine".
  ASSERT_EQ(table.size(), 23u);
  EXPECT_EQ(table[1].name, "AIM MAP");  // sort order, then id
  EXPECT_EQ(table[2].name, "Mine");
  // One unreadable list does not fail the whole table; the category is still there, without
  // keywords.
  EXPECT_TRUE(table[3].keywords.empty());
  EXPECT_EQ(table[4].keywords, Strings{"x"});

  // From here on c() must not be called, as it reads through the optional just emptied. The last
  // check therefore opens the catalog by its path.
  guard_.reset();  // list_categories locks for itself
  auto list = list_categories(*db_).value();
  const auto& mine = list[2];
  EXPECT_EQ(mine.id, 40);
  EXPECT_EQ(mine.color, "#8796a8");  // palette[40 % 22]
  EXPECT_EQ(mine.icon, "tag");
  EXPECT_FALSE(mine.builtin);
  EXPECT_EQ(nlohmann::json(list[0]).dump(),
            R"({"builtin":true,"builtinKey":"1v1","color":"#ff4f8b","icon":"swords","id":1,)"
            R"("keywords":["1v1","1 vs 1","1vs1"],"name":"1v1","sortOrder":0})");
  // Nothing was written for the fallback colour.
  EXPECT_EQ(test::sql_text(dir_ / "catalog.db", "SELECT color FROM categories WHERE id = 40"), std::nullopt);
}

TEST_F(Categories, AddKeywordsSkipsDuplicatesAndStopsAtTwenty) {
  // 18 keywords are stored, which leaves room for two.
  sql("INSERT INTO categories (id, name, keywords, sort_order) VALUES (50, 'Many', "
      "'[\"k1\",\"k2\",\"k3\",\"k4\",\"k5\",\"k6\",\"k7\",\"k8\",\"k9\",\"k10\",\"k11\",\"k12\",\"k13\",\"k14\","
      "\"k15\",\"k16\",\"Hide & Seek\",\"k18\"]', 30)");
  // "hide-seek" is skipped without using up a place, "co-op" and "coop" become numbers 19 and 20,
  // and "new" and "more" are dropped. The call succeeds all the same.
  ASSERT_TRUE(add_category_keywords(c(), 50, {"hide-seek", "co-op", "coop", "new", "more"}));
  auto list = keyword_list(text("SELECT keywords FROM categories WHERE id = 50"));
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[18], "co-op");  // "hide-seek" is the same words as "Hide & Seek"
  EXPECT_EQ(list[19], "coop");   // "co op" and "coop" differ
  const std::string before = text("SELECT keywords FROM categories WHERE id = 50");
  // With the list full, adding is still no error, and the stored text stays as it was to the
  // letter.
  ASSERT_TRUE(add_category_keywords(c(), 50, {"another"}));
  EXPECT_EQ(text("SELECT keywords FROM categories WHERE id = 50"), before);
}

TEST_F(Categories, Step6FillsMissingColoursByIdAndKeepsOwnOnes) {
  // Own categories with and without a colour, and two built-ins: RACE stripped of colour and icon,
  // TDM with a colour somebody chose.
  sql("INSERT INTO categories (id, name, sort_order) VALUES (44, 'A', 30), (45, 'B', 31);"
      "INSERT INTO categories (id, name, sort_order, color) VALUES (46, 'C', 32, '#010203');"
      "UPDATE categories SET color = NULL, icon = NULL WHERE builtin_key = 'RACE';"
      "UPDATE categories SET color = '#abcdef' WHERE builtin_key = 'TDM';");
  ASSERT_TRUE(migrate_v6(c()));
  // 44 % 22 is 0 and 45 % 22 is 1, so A and B get the first two palette colours. C keeps its own
  // colour and gets only the icon it lacked.
  EXPECT_EQ(rows("SELECT id, color, icon FROM categories WHERE id >= 44 ORDER BY id"),
            (Strings{"44|#ff4f8b|tag", "45|#ff9f1a|tag", "46|#010203|tag"}));
  // A built-in gets its own icon back, not the "tag" given to the others.
  EXPECT_EQ(text("SELECT color || icon FROM categories WHERE builtin_key = 'RACE'"), "#36d96bstopwatch");
  EXPECT_EQ(text("SELECT color FROM categories WHERE builtin_key = 'TDM'"), "#abcdef");
}

TEST_F(Categories, Step11ReplacesOnlyTheFormerColour) {
  // The first value is in capitals and is still recognised as the former colour; the second is one
  // digit off and has to survive.
  sql("UPDATE categories SET color = '#E05D44' WHERE builtin_key = '1v1';"
      "UPDATE categories SET color = '#e05d45' WHERE builtin_key = 'BOMB';");
  ASSERT_TRUE(migrate_v11(c()));
  EXPECT_EQ(text("SELECT color FROM categories WHERE builtin_key = '1v1'"), "#ff4f8b");
  EXPECT_EQ(text("SELECT color FROM categories WHERE builtin_key = 'BOMB'"), "#e05d45");
}

TEST_F(Categories, Step15AdoptsAUserCategoryOfTheSameName) {
  // A newly opened catalog already has SPORT, so it is removed first to give the step something to
  // do. The user's row has the name but no built-in key.
  sql("DELETE FROM categories WHERE builtin_key = 'SPORT';"
      "INSERT INTO categories (id, name, keywords, sort_order, color, icon) "
      "VALUES (60, 'Sport', '[\"ball\",\"golf\"]', 7, '#111111', 'ball');");
  ASSERT_TRUE(migrate_v15(c()));
  // The row gains the key and keeps its id, name, place, colour and icon. Its own keywords stay in
  // front and the built-in ones are appended.
  EXPECT_EQ(rows("SELECT name, builtin_key, sort_order, color, icon, keywords FROM categories WHERE id = 60"),
            Strings{"Sport|SPORT|7|#111111|ball|[\"ball\",\"golf\",\"sport\",\"dodgeball\",\"football\",\"soccer\","
                    "\"basketball\",\"volleyball\"]"});
  // LIKE ignores ASCII letter case, so a second row called "SPORT" would be counted too.
  EXPECT_EQ(text("SELECT COUNT(*) FROM categories WHERE name LIKE 'sport'"), "1");
}

TEST_F(Categories, Step15LeavesARenamedBuiltinAlone) {
  // Now the name belongs to a category that already carries another key, FUN.
  sql("DELETE FROM categories WHERE builtin_key = 'SPORT';"
      "UPDATE categories SET name = 'Sport' WHERE builtin_key = 'FUN';");
  ASSERT_TRUE(migrate_v15(c()));
  // The step neither inserts a second "Sport" nor gives FUN a new key.
  EXPECT_EQ(text("SELECT COUNT(*) FROM categories WHERE builtin_key = 'SPORT'"), "0");
  EXPECT_EQ(rows("SELECT name, builtin_key FROM categories WHERE name = 'Sport'"), Strings{"Sport|FUN"});
}

TEST_F(Categories, Step15InsertsInKeyOrderAndRenumbers) {
  // Six of the 22 built-ins go; the 16 left are closed up to 0 to 15, and the two own categories
  // follow at 16 and 17.
  sql("DELETE FROM categories WHERE builtin_key IN ('CTF', 'KNOCKOUT', 'MELEE', 'PVE', 'SPORT', 'VEHICLE');"
      "UPDATE categories SET sort_order = (SELECT COUNT(*) FROM categories c2 WHERE c2.sort_order < categories.sort_order);"
      "INSERT INTO categories (name, sort_order) VALUES ('Own1', 16), ('Own2', 17);"
      "UPDATE categories SET keywords = '[\"fun\",\"GOLF\",\"golf course\",\"Derby!\"]' WHERE builtin_key = 'FUN';");
  ASSERT_TRUE(migrate_v15(c()));
  // Each missing built-in lands at its place by key and moves the rest down: CTF takes 5 and FFA
  // goes to 6. The own categories keep their order behind the built-ins, at 22 and 23.
  EXPECT_EQ(rows("SELECT name || ':' || sort_order FROM categories ORDER BY sort_order"),
            (Strings{"1v1:0", "AIM MAP:1", "BOMB:2", "BR:3", "CONQUEST:4", "CTF:5", "FFA:6", "FUN:7", "GUNGAME:8",
                     "HIDE AND SEEK:9", "KNOCKOUT:10", "LOGIC:11", "MELEE:12", "ONLYUP:13", "PVE:14", "RACE:15",
                     "RUSH:16", "SPORT:17", "TDM:18", "TRAINING:19", "VEHICLE:20", "ZOMBIE:21", "Own1:22",
                     "Own2:23"}));
  // "GOLF" and "Derby!" are taken out despite capitals and punctuation. "golf course" stays,
  // because a keyword has to match as a whole.
  EXPECT_EQ(text("SELECT keywords FROM categories WHERE builtin_key = 'FUN'"), "[\"fun\",\"golf course\"]");
  EXPECT_EQ(text("SELECT color || icon FROM categories WHERE builtin_key = 'KNOCKOUT'"), "#ffc2e0hexagons");
}

TEST_F(Categories, Step12AppendsWithoutLimit) {
  // TDM is deleted to show that the step still succeeds when a built-in is gone.
  sql("UPDATE categories SET keywords = '[\"race\",\"Drift\"]' WHERE builtin_key = 'RACE';"
      "DELETE FROM categories WHERE builtin_key = 'TDM';");
  ASSERT_TRUE(migrate_v12(c()));
  // The new words go behind the stored ones, which keep their spelling, as "Drift" shows.
  EXPECT_EQ(text("SELECT keywords FROM categories WHERE builtin_key = 'RACE'"),
            "[\"race\",\"Drift\",\"racing\",\"parkour\",\"kz\"]");
}

}  // namespace
}  // namespace vantrel::db

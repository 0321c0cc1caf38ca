// The work of the category commands on the catalog: renaming with the maps
// chosen by hand and the game selection following, deleting, reordering and
// bringing the built-ins back; each refusal changes nothing.
#include <gtest/gtest.h>

#include "db/categories.hpp"
#include "db/category_table.hpp"
#include "db/settings.hpp"
#include "support/catalog_test.hpp"

namespace vantrel {
namespace {

using test::ok;
using test::refusal;
using test::Texts;

class CategoryTable : public test::CatalogTest {
 protected:
  int64_t id_of(const std::string& name) {
    return ok(c().query_int("SELECT id FROM categories WHERE name = ?1", name));
  }
  std::string keywords(int64_t id) { return text("SELECT keywords FROM categories WHERE id = ?1", id).value(); }
  // Adds a map whose category was chosen by hand. Without a category game_mode is NULL while the
  // source is still 'manual': a deliberate "none".
  int64_t manual(const std::string& file, const std::optional<std::string>& category) {
    int64_t id = add(file);
    ok(c().run("UPDATE maps SET category_source = 'manual', game_mode = ?1 WHERE id = ?2", category, id));
    return id;
  }
  // "∅" means that no selection is stored, which differs from a stored empty list.
  std::string selection() {
    return ok(c().query_opt_text("SELECT value FROM settings WHERE key = 'pubg.categories'")).value_or("∅");
  }
};

TEST_F(CategoryTable, RenameCarriesMapsSelectionAndTheOldNameAlong) {
  int64_t race = id_of("RACE");
  // Maps hold the category as text, not as an id, so a rename has to rewrite them. It must catch
  // "race" as well as "RACE" and leave TDM alone.
  int64_t lower = manual("a.pugc", "race"), upper = manual("b.pugc", "RACE"), other = manual("c.pugc", "TDM");
  ok(db::set_pubg_categories(c(), {"race", "TDM"}));
  const std::string before = keywords(race);
  // The blanks around the new name are trimmed before it is stored.
  ok(db::update_category(c(), race, " Racing ", db::keyword_list(before)));
  EXPECT_EQ(text("SELECT name FROM categories WHERE id = ?1", race), "Racing");
  // The key outlives the rename; restoring the defaults relies on it to see that RACE is still
  // there.
  EXPECT_EQ(text("SELECT builtin_key FROM categories WHERE id = ?1", race), "RACE");
  EXPECT_EQ(keywords(race), before);  // 'race' is a keyword already
  for (int64_t m : {lower, upper}) EXPECT_EQ(text("SELECT game_mode FROM maps WHERE id = ?1", m), "Racing");
  EXPECT_EQ(text("SELECT game_mode FROM maps WHERE id = ?1", other), "TDM");
  EXPECT_EQ(selection(), R"(["Racing","TDM"])");

  int64_t knife = ok(db::insert_category(c(), "Knife Fight", {"knife"}));
  // The old name joins the keywords in lower case, so what it used to match is not lost.
  ok(db::update_category(c(), knife, "Blades", {"knife"}));
  EXPECT_EQ(keywords(knife), R"(["knife","knife fight"])");
  // A change of letter case only adds no keyword.
  ok(db::update_category(c(), knife, "BLADES", {"knife"}));
  EXPECT_EQ(keywords(knife), R"(["knife"])");
}

TEST_F(CategoryTable, RenameRefusalsChangeNothing) {
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back("word" + std::to_string(i));
  // Exactly at the limit: a real rename would add the old name as number 21.
  int64_t knife = ok(db::insert_category(c(), "Knife Fight", twenty));
  int64_t map = manual("k.pugc", "Knife Fight");
  struct Case {
    int64_t id;
    std::string name;
    Texts want;
  };
  // All three cases pass the full list. TDM to "ffa" would break the limit too, yet the taken name
  // is what gets reported; it collides with FFA although the letter case differs.
  const Case cases[] = {
      {knife, "Blades",
       {"Hoechstens 20 Erkennungswoerter — beim Umbenennen kommt der alte Name „Knife Fight“ dazu. Bitte eines "
        "entfernen.",
        "At most 20 keywords — renaming adds the old name “Knife Fight”. Please remove one."}},
      {id_of("TDM"), "ffa", {"Es gibt schon eine Kategorie „ffa“.", "A category “ffa” already exists."}},
      {999, "Nope", {"Diese Kategorie gibt es nicht mehr.", "This category no longer exists."}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(refusal([&] { return db::update_category(c(), k.id, k.name, twenty); }), k.want) << k.name;
  // The refused rename has not touched the map either.
  EXPECT_EQ(text("SELECT game_mode FROM maps WHERE id = ?1", map), "Knife Fight");
  ok(db::update_category(c(), knife, "KNIFE FIGHT", twenty));  // letter case only: no keyword, no limit
}

TEST_F(CategoryTable, DeleteFreesItsMapsAndShrinksTheSelection) {
  int64_t tdm = id_of("TDM");
  int64_t mine = manual("a.pugc", "TDM"), none = manual("b.pugc", std::nullopt);
  // "tdm" is given in lower case and still has to leave the selection when TDM is deleted.
  ok(db::set_pubg_categories(c(), {"tdm", "FFA"}));
  ok(db::remove_category(c(), tdm));
  // COALESCE is needed because joining with NULL gives NULL. The map loses category and source
  // together, so it no longer counts as chosen by hand.
  EXPECT_EQ(text("SELECT COALESCE(game_mode, '∅') || '|' || COALESCE(category_source, '∅') FROM maps WHERE id = ?1",
                 mine),
            "∅|∅");
  // This map never belonged to TDM, so its deliberate "none" stays.
  EXPECT_EQ(text("SELECT category_source FROM maps WHERE id = ?1", none), "manual");
  EXPECT_EQ(selection(), R"(["FFA"])");
  ok(db::remove_category(c(), id_of("FFA")));
  EXPECT_EQ(selection(), "∅");  // no name left: the game sees all maps again
}

TEST_F(CategoryTable, ReorderWantsEveryCategoryOnce) {
  ok(c().exec("DELETE FROM categories; INSERT INTO categories (id, name, sort_order) VALUES (1, 'A', 5), "
              "(2, 'B', 6), (3, 'C', 7);"));
  // In turn: the right length but 1 twice and 3 absent, one id too few, and an id that does not
  // exist.
  for (const std::vector<int64_t>& bad : {std::vector<int64_t>{1, 1, 2}, {1, 2}, {1, 2, 3, 4}})
    EXPECT_EQ(refusal([&] { return db::reorder_categories(c(), bad); }).en,
              "The order must contain every category exactly once.");
  // The position in the list becomes the sort order, counted from 0, so the former 5 to 7
  // disappear.
  ok(db::reorder_categories(c(), {3, 1, 2}));
  EXPECT_EQ(ok(c().query_text("SELECT group_concat(id || ':' || sort_order) FROM (SELECT * FROM categories "
                               "ORDER BY id)")),
            "1:1,2:2,3:0");
}

TEST_F(CategoryTable, RestoreBringsBackOnlyWhatIsMissing) {
  // The result is the number of categories brought back.
  EXPECT_EQ(ok(db::restore_default_categories(c())), 0);
  ok(db::update_category(c(), id_of("RACE"), "Racing", {"race"}));
  EXPECT_EQ(ok(db::restore_default_categories(c())), 0);  // renamed, still there by its key
  ok(db::remove_category(c(), id_of("TDM")));
  ok(db::remove_category(c(), id_of("FUN")));
  EXPECT_EQ(ok(db::restore_default_categories(c())), 2);
  // Restored categories go to the end, FUN before TDM, although TDM was removed first. Read
  // backwards, that is "TDM,FUN".
  EXPECT_EQ(ok(c().query_text("SELECT group_concat(name) FROM (SELECT name FROM categories "
                               "ORDER BY sort_order DESC LIMIT 2)")),
            "TDM,FUN");
  ok(db::remove_category(c(), id_of("TDM")));
  // An own category now holds the name in other letter case, so the built-in stays away instead of
  // creating a double.
  ok(db::insert_category(c(), "tdm", {}));
  EXPECT_EQ(ok(db::restore_default_categories(c())), 0);
}

}  // namespace
}  // namespace vantrel

// The category commands and the map edits through the bridge: their
// answers, their refusals in both languages, the re-sync that keeps the
// game's folder in line, and the preview that leaves the catalog untouched.
#include <gtest/gtest.h>

#include "core/language.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs catalog commands through the bridge with JSON arguments on a folder of small made-up files,
// then checks the answer, what the catalog reads back and where the files lie. A test usually
// begins with library(), since the edits need map ids and those exist only after a scan. Later
// steps build on the rows and files that earlier steps left, so the order inside a test matters.
// Refusals go through texts() when both languages count, and dump() taken before and after a
// command shows whether it wrote to the catalog.
class Edits : public test::UgcBridgeTest {
 protected:
  // Maps from files, scanned in; their ids by file name.
  std::map<std::string, int64_t> library(const std::vector<std::string>& names) {
    // The name goes into the bytes, so files with different names also differ in content.
    for (const auto& n : names) test::write_file(ugc / n, "bytes of " + n);
    ok("rescan_library");
    std::map<std::string, int64_t> ids;
    // Callers look ids up with operator[], which yields 0 for a name that is not there instead of
    // failing, so the spelling must match the scanned file name exactly.
    for (const auto& m : ok("list_local_maps")) ids[m["filename"].get<std::string>()] = m["id"].get<int64_t>();
    return ids;
  }
  // Both texts of a refusal.
  std::pair<std::string, std::string> texts(const std::string& name, const json& args) {
    // The command runs twice, once per language, so it has to be one that is refused both times
    // and leaves nothing behind. English stays set afterwards.
    set_lang(Lang::De);
    std::string de = refused(name, args);
    set_lang(Lang::En);
    return {de, refused(name, args)};
  }
  // Every row of every table, for "nothing changed".
  std::vector<std::string> dump() {
    std::vector<std::string> out;
    const auto catalog = b.catalog();
    // The table names come from the schema itself, so a table added later is covered without a
    // change here. Both queries are sorted, which lets two dumps be compared line by line. The
    // inner one needs a rowid: a table declared WITHOUT ROWID would make it fail.
    for (const auto& t : test::sql_rows(catalog, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
      for (auto& r : test::sql_rows(catalog, "SELECT * FROM \"" + t + "\" ORDER BY rowid")) out.push_back(t + ": " + r);
    return out;
  }
  json map(int64_t id) { return ok("get_local_map", {{"id", id}}); }
};

TEST_F(Edits, CategoryListCreateAndTheirRefusals) {
  // Inserted past the commands with no color, icon or keywords, so the list has to fill in the
  // defaults checked below. The sort order of 99 puts it last, which listed.back() relies on.
  sql("INSERT INTO categories (id, name, sort_order) VALUES (23, 'Plain', 99)");
  json listed = ok("list_categories");
  json plain = listed.back();
  EXPECT_EQ(plain["color"], "#ff9f1a");
  EXPECT_EQ(plain["icon"], "tag");
  EXPECT_EQ(plain["builtin"], false);
  // The plain json type sorts its keys by name and would hide the order in which the answer was
  // written; ordered_json keeps the order of the text.
  auto ordered = nlohmann::ordered_json::parse(b.call("list_categories").body);
  std::vector<std::string> keys;
  for (auto it = ordered[0].begin(); it != ordered[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "keywords", "sortOrder", "builtin", "builtinKey", "color",
                                            "icon"}));

  // 30 characters for the name and 40 for a keyword are still accepted. The loop below goes one
  // over each, with 31 and 41.
  int64_t id = ok("create_category", {{"name", std::string(30, 'n')}, {"keywords", {std::string(40, 'k')}}});
  EXPECT_GT(id, 23);
  // “tdm” meets the existing TDM, so names are compared without regard to letter case. The message
  // quotes the name as it was typed, not as it is stored.
  EXPECT_EQ(texts("create_category", {{"name", "tdm"}, {"keywords", json::array()}}),
            std::make_pair(std::string("Es gibt schon eine Kategorie „tdm“."),
                           std::string("A category “tdm” already exists.")));
  for (const json& bad : {json{{"name", std::string(31, 'n')}, {"keywords", json::array()}},
                          json{{"name", "Ok"}, {"keywords", {std::string(41, 'k')}}},
                          json{{"name", "Ok"}, {"keywords", [] {
                            // A list of 21 words, w0 to w20, built on the spot: each word is
                            // short, so it is their number that gets the category refused.
                            json words = json::array();
                            for (int i = 0; i < 21; ++i) words.push_back("w" + std::to_string(i));
                            return words;
                          }()}}}) {
    auto a = b.call("create_category", bad);
    EXPECT_FALSE(a.ok) << bad;
  }
  // One more than before: the category at the limits came in, while the duplicate and the three
  // oversized ones left no row.
  EXPECT_EQ(ok("list_categories").size(), listed.size() + 1);
  // The list names one category out of several. Taking it would leave the others without a place
  // in the order, so a partial list is refused as a whole.
  EXPECT_EQ(refused("reorder_categories", {{"ids", {1}}}), "The order must contain every category exactly once.");
  // No category was deleted in this test, so there is nothing to bring back and the answer is 0.
  EXPECT_EQ(ok("restore_default_categories"), 0);
  // The color is trimmed and lower-cased before it is stored: “ #A0B0C0 ” reads back as “#a0b0c0”.
  // The nullptr is JSON null, the answer of a command that has nothing to report.
  EXPECT_EQ(ok("set_category_style", {{"id", id}, {"color", " #A0B0C0 "}, {"icon", "star"}}), nullptr);
  EXPECT_EQ(ok("list_categories").back()["color"], "#a0b0c0");
}

TEST_F(Edits, CategoryChangesKeepTheGameFolderInLineWhenItWas) {
  auto ids = library({"TDM - Alpha.pugc", "TDM - Bravo.pugc", "FFA - Charlie.pugc"});
  ok("select_categories", {{"names", {"TDM", "FFA"}}});
  // With both categories selected, all three maps lie in the game's folder, so folder and
  // selection agree. The moves below depend on that starting state, hence the ASSERT.
  ASSERT_EQ(test::file_names_in(ugc).size(), 3u);

  // Deleting FFA takes it out of the selection: its map leaves the game.
  int64_t ffa = q("SELECT id FROM categories WHERE name = 'FFA'");
  EXPECT_EQ(ok("delete_category", {{"id", ffa}}), nullptr);
  // The map leaves the game by its file moving to _Standby; the file is not deleted.
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), std::vector<std::string>{"FFA - Charlie.pugc"});

  // A map given another category leaves the game with it.
  EXPECT_EQ(ok("set_map_category", {{"ids", {ids["TDM - Bravo.pugc"]}}, {"choice", {{"mode", "set"}, {"name", " race "}}}}),
            nullptr);
  // The name “ race ” was trimmed and matched to the existing category without regard to case, and
  // the map carries the stored spelling. RACE is not selected, which is why Bravo follows Charlie
  // into _Standby.
  EXPECT_EQ(map(ids["TDM - Bravo.pugc"])["gameMode"], "RACE");
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), (std::vector<std::string>{"FFA - Charlie.pugc", "TDM - Bravo.pugc"}));

  // Renaming the selected category keeps the selection and the folder.
  int64_t tdm = q("SELECT id FROM categories WHERE name = 'TDM'");
  // The selection goes by category name, so a rename has to carry the new name into it. Otherwise
  // the selection would still say TDM, and Alpha would drop out of the game.
  EXPECT_EQ(ok("update_category", {{"id", tdm}, {"name", "Team"}, {"keywords", {"tdm"}}}), nullptr);
  EXPECT_EQ(ok("get_pubg_selection")["names"], json({"Team"}));
  EXPECT_EQ(test::file_names_in(ugc), std::vector<std::string>{"TDM - Alpha.pugc"});

  // A folder that was not in line before is left as it is.
  fs::rename(ugc / "_Standby" / "FFA - Charlie.pugc", ugc / "FFA - Charlie.pugc");
  // The file and its row are put back together, so catalog and disk agree with each other. What no
  // longer fits is the selection: Charlie is in the game without belonging to a selected category.
  sql("UPDATE maps SET standby = 0 WHERE filename = 'FFA - Charlie.pugc'");
  // Alpha loses its selected category here. In a folder that was in line it would move to _Standby
  // as Bravo did; since Charlie already breaks the match, no file is moved.
  EXPECT_EQ(ok("set_map_category", {{"ids", {ids["TDM - Alpha.pugc"]}}, {"choice", {{"mode", "none"}}}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc), (std::vector<std::string>{"FFA - Charlie.pugc", "TDM - Alpha.pugc"}));
  // Choosing “none” is recorded as a decision by hand, not as a category that was merely never
  // found.
  EXPECT_EQ(map(ids["TDM - Alpha.pugc"])["categorySource"], "manual");
}

TEST_F(Edits, UpdateAndPreview) {
  auto ids = library({"race - sky.pugc"});
  int64_t id = ids["race - sky.pugc"];
  // A tag that the update does not contain, so the replacement of the whole tag list can be seen
  // further down.
  sql("UPDATE maps SET tags = '[\"old\"]'");
  // Several values need tidying: “ fun ” repeats “Fun” once trimmed and compared without case, the
  // empty tag is dropped, and a source link of blanks counts as none. What should remain is the
  // tags Fun and Coop, with sourceUrl null.
  json update = {{"displayName", "Sky Arena"}, {"creator", "Bob"}, {"category", {{"mode", "set"}, {"name", " race "}}},
                 {"tags", {"Fun", " fun ", "", "Coop"}}, {"sourceUrl", "  "}, {"rating", 4}};
  // Taken after the tag was seeded and before the first preview; any later and a write by the
  // preview would go unnoticed.
  const auto before = dump();
  EXPECT_EQ(ok("preview_map_name", {{"id", id}, {"update", update}}), "RACE - Sky Arena - Bob.pugc");
  EXPECT_EQ(dump(), before);
  // Failing inside the savepoint (the table refuses the rating) or before it: still nothing.
  json bad = update;
  bad["rating"] = 9;
  EXPECT_FALSE(b.call("preview_map_name", {{"id", id}, {"update", bad}}).ok);
  bad = update;
  bad["category"] = {{"mode", "set"}, {"name", "Nope"}};
  EXPECT_EQ(refused("preview_map_name", {{"id", id}, {"update", bad}}), "Unknown category “Nope”.");
  EXPECT_EQ(dump(), before);
  // The preview refuses an id that does not exist, while update_map_metadata at the end of this
  // test accepts the same id 99 and answers null.
  EXPECT_EQ(refused("preview_map_name", {{"id", 99}, {"update", update}}), "This map is no longer in the library.");

  // The same update, this time for real. The proposed name read back below must equal the one the
  // preview gave, or the preview would promise a name the map does not get.
  EXPECT_EQ(ok("update_map_metadata", {{"id", id}, {"update", update}}), nullptr);
  json m = map(id);
  EXPECT_EQ(m["tags"], json({"Fun", "Coop"}));
  EXPECT_EQ(m["gameMode"], "RACE");
  EXPECT_EQ(m["sourceUrl"], nullptr);
  EXPECT_EQ(m["proposedFilename"], "RACE - Sky Arena - Bob.pugc");
  // Without tags and category: the tags go, the category stays.
  EXPECT_EQ(ok("update_map_metadata", {{"id", id}, {"update", {{"displayName", "Sky Arena"}}}}), nullptr);
  m = map(id);
  EXPECT_EQ(m["tags"], json::array());
  EXPECT_EQ(m["gameMode"], "RACE");
  EXPECT_EQ(m["creator"], nullptr);
  EXPECT_EQ(ok("update_map_metadata", {{"id", 99}, {"update", update}}), nullptr);
}

TEST_F(Edits, EditRefusals) {
  auto ids = library({"a.pugc"});
  int64_t id = ids["a.pugc"];
  struct Case {
    const char* what;
    const char* command;
    json args;
    std::pair<std::string, std::string> want;  // de, en
  };
  const Case cases[] = {
      {"link of another scheme", "update_map_metadata", {{"id", id}, {"update", {{"sourceUrl", "ftp://x.org"}}}},
       {"Der Quell-Link muss mit https:// beginnen.", "The source link must start with https://."}},
      {"link with login", "update_map_metadata", {{"id", id}, {"update", {{"sourceUrl", "https://me@x.org/m"}}}},
       {"Der Quell-Link darf keine Zugangsdaten enthalten.", "The source link must not contain login details."}},
      {"link with a space", "update_map_metadata", {{"id", id}, {"update", {{"sourceUrl", "https://x.org/a b"}}}},
       {"Der Quell-Link darf keine Leerzeichen enthalten.", "The source link must not contain spaces."}},
      {"link without site", "update_map_metadata", {{"id", id}, {"update", {{"sourceUrl", "https:///m"}}}},
       {"Im Quell-Link fehlt die Adresse der Seite.", "The source link is missing the site address."}},
      {"tag with comma", "update_map_metadata", {{"id", id}, {"update", {{"tags", {"a,b"}}}}},
       {"Tag „a,b“: Kommas sind nicht erlaubt.", "Tag “a,b”: commas are not allowed."}},
      {"rating 0", "set_map_rating", {{"ids", {id}}, {"rating", 0}},
       {"Bewertung: 1 bis 5 Sterne.", "Rating: 1 to 5 stars."}},
      {"rating 6", "set_map_rating", {{"ids", {id}}, {"rating", 6}},
       {"Bewertung: 1 bis 5 Sterne.", "Rating: 1 to 5 stars."}},
      {"tag of 51", "add_map_tag", {{"ids", {id}}, {"tag", std::string(51, 't')}},
       {"Tag „" + std::string(51, 't') + "“ ist zu lang (höchstens 50 Zeichen).",
        "Tag “" + std::string(51, 't') + "” is too long (50 characters max)."}},
      {"blank tag", "add_map_tag", {{"ids", {id}}, {"tag", "  "}}, {"Bitte einen Tag eingeben.", "Please enter a tag."}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(c.command, c.args), c.want) << c.what;
  // Checked once after all rows: a refusal that had already stored a tag or a rating would show
  // here.
  EXPECT_EQ(map(id)["tags"], json::array());
  EXPECT_EQ(map(id)["rating"], nullptr);

  // What the bridge refuses before any work.
  for (const json& update : {json{{"tags", nullptr}}, json{{"rating", 2.5}},
                             json{{"category", {{"mode", "Set"}, {"name", "RACE"}}}}, json{{"category", {{"mode", "set"}}}}})
    EXPECT_EQ(refused("update_map_metadata", {{"id", id}, {"update", update}}).rfind("invalid args `update`", 0), 0u)
        << update;
}

TEST_F(Edits, RatingAndTagsOnManyMaps) {
  auto ids = library({"a.pugc", "b.pugc"});
  // 99 is no map. The commands below still succeed for the two real ones, so an unknown id in the
  // list is passed over and does not stop the rest.
  json both = {ids["a.pugc"], ids["b.pugc"], 99};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(ok("set_map_rating", {{"ids", both}, {"rating", r}}), nullptr);
  EXPECT_EQ(map(ids["b.pugc"])["rating"], 5);
  // No rating in the arguments means “take it away”: the 5 from the loop becomes null.
  EXPECT_EQ(ok("set_map_rating", {{"ids", both}}), nullptr);
  EXPECT_EQ(map(ids["a.pugc"])["rating"], nullptr);

  // 50 characters but 100 bytes in UTF-8. The tag is accepted, so the limit of 50 counts
  // characters.
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "ä";
  EXPECT_EQ(ok("add_map_tag", {{"ids", both}, {"tag", fifty}}), nullptr);
  EXPECT_EQ(ok("add_map_tag", {{"ids", both}, {"tag", "  Coop "}}), nullptr);
  // “coop” equals the “Coop” added before it except for case, so no second tag appears and the
  // first spelling stays.
  EXPECT_EQ(ok("add_map_tag", {{"ids", both}, {"tag", "coop"}}), nullptr);
  EXPECT_EQ(map(ids["a.pugc"])["tags"], json({fifty, "Coop"}));
  // Written by SQL because add_map_tag would not put “Fun” beside “fun”. Removing “ FUN ” has to
  // take out both spellings and leave “x”; the other map has no such tag, and that is no error.
  sql("UPDATE maps SET tags = '[\"fun\",\"Fun\",\"x\"]' WHERE id = " + std::to_string(ids["b.pugc"]));
  EXPECT_EQ(ok("remove_map_tag", {{"ids", both}, {"tag", " FUN "}}), nullptr);
  EXPECT_EQ(map(ids["b.pugc"])["tags"], json({"x"}));
}

TEST_F(Edits, Variants) {
  auto ids = library({"TDM - Sky - Bob.pugc", "sky fixed.pugc", "third.pugc"});
  int64_t orig = ids["TDM - Sky - Bob.pugc"], fix = ids["sky fixed.pugc"], third = ids["third.pugc"];
  // The variant's file name is built from the original's details, so these must be set before the
  // link is made.
  sql("UPDATE maps SET display_name = 'Sky', creator = 'Bob' WHERE id = " + std::to_string(orig));
  // Linking also renames the file, and the answer is its new name. Category, title and creator
  // come from the original and the trimmed label goes in brackets, so “sky fixed.pugc” becomes
  // “TDM - Sky [Fix] - Bob.pugc”.
  json linked = ok("set_map_variant", {{"id", fix}, {"variant", {{"label", " Fix "}, {"fix", true}, {"of", orig}}}});
  EXPECT_EQ(linked, "TDM - Sky [Fix] - Bob.pugc");
  EXPECT_TRUE(fs::exists(ugc / "TDM - Sky [Fix] - Bob.pugc"));
  json m = map(fix);
  EXPECT_EQ(m["variantOf"], orig);
  EXPECT_EQ(m["variantLabel"], "Fix");
  // Accepted because the map is linked to an original; after the link is cleared below, the same
  // call is refused.
  EXPECT_EQ(ok("confirm_variant_current", {{"id", fix}}), nullptr);

  // Builds std::string pairs, so the texts are compared by content with what texts() returns.
  auto pair = [](const char* de, const char* en) { return std::make_pair(std::string(de), std::string(en)); };
  EXPECT_EQ(texts("set_map_variant", {{"id", fix}, {"variant", {{"label", "x"}, {"of", fix}}}}),
            pair("Eine Map kann nicht Variante von sich selbst sein.", "A map cannot be a variant of itself."));
  // Variants go one level deep: `fix` already hangs on `orig`, so it cannot serve as an original
  // for a third map. The message says “Sky” because `fix` goes by its original's title.
  EXPECT_EQ(texts("set_map_variant", {{"id", third}, {"variant", {{"label", "x"}, {"of", fix}}}}),
            pair("„Sky“ ist selbst eine Variante — bitte deren Original wählen.",
                 "“Sky” is itself a variant — please choose its original."));
  // The same rule from the other side: `orig` has a variant, so it may not become one, even with a
  // label alone and no original named.
  EXPECT_EQ(texts("set_map_variant", {{"id", orig}, {"variant", {{"label", "x"}}}}),
            pair("Von dieser Map hängen Varianten ab — sie kann nicht selbst Variante werden.",
                 "Variants depend on this map — it cannot become a variant itself."));
  // An original deleted meanwhile is "not found", not a database fault.
  EXPECT_EQ(texts("set_map_variant", {{"id", third}, {"variant", {{"label", "x"}, {"of", 4711}}}}),
            pair("Original nicht gefunden.", "Original not found."));

  EXPECT_EQ(ok("clear_map_variant", {{"id", fix}}), nullptr);
  EXPECT_EQ(map(fix)["variantOf"], nullptr);
  EXPECT_EQ(texts("confirm_variant_current", {{"id", fix}}),
            pair("Diese Map ist keine verknüpfte Variante.", "This map is not a linked variant."));
  EXPECT_EQ(ok("dismiss_variant_hint", {{"id", third}}), nullptr);
}

}  // namespace
}  // namespace vantrel

// The shared writes of map rows: which columns each write overwrites, fills
// or keeps, `updated_at`, the tag rules and the category choice.
#include <gtest/gtest.h>

#include "db/map_writes.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::db {
namespace {

using test::ok;
using test::refusal;
using test::Texts;

// The fixture adds nothing of its own. The helpers c(), add, count, text, integer, age and touched
// come from CatalogTest, and the tests read columns back through plain SQL rather than through the
// functions under test.
class MapWrites : public test::CatalogTest {};

TEST_F(MapWrites, UpsertFindsExactNamesAndOnlyCompletesEmptyFields) {
  int64_t a = ok(upsert_map_by_filename(c(), "Map.pugc", std::string("Shown"), std::nullopt, std::nullopt,
                                        std::nullopt, int64_t{10}));
  // Another case is another file name.
  int64_t b = add("map.pugc");
  EXPECT_NE(a, b);
  EXPECT_EQ(count("SELECT COUNT(*) FROM maps"), 2);
  // A stored name stays; an empty one is filled; no size keeps the stored one.
  EXPECT_EQ(ok(upsert_map_by_filename(c(), "Map.pugc", std::string("Other"), std::nullopt, std::string("Bob"),
                                      std::string("1.0"), std::nullopt)),
            a);
  // The second call passed "Other", yet "Shown" stays because the name was already set. The
  // creator was null and takes "Bob".
  EXPECT_EQ(text("SELECT display_name FROM maps WHERE id = ?1", a), "Shown");
  EXPECT_EQ(text("SELECT creator FROM maps WHERE id = ?1", a), "Bob");
  EXPECT_EQ(integer("SELECT file_size FROM maps WHERE id = ?1", a), 10);
  // Size follows another rule than the text fields: a given size replaces the stored one (10
  // becomes 20), while "Al" does not displace "Bob".
  ok(upsert_map_by_filename(c(), "Map.pugc", std::nullopt, std::nullopt, std::string("Al"), std::nullopt, int64_t{20}));
  EXPECT_EQ(text("SELECT creator FROM maps WHERE id = ?1", a), "Bob");
  EXPECT_EQ(integer("SELECT file_size FROM maps WHERE id = ?1", a), 20);
}

TEST_F(MapWrites, UpsertCategoryReachesOnlyAutomaticRows) {
  int64_t a = add("a.pugc");
  // A row from add has no category source, which is what counts as automatic. The upsert may
  // therefore set RACE, but it marks the row manual in doing so, and that mark makes the TDM of
  // the next call bounce off.
  ok(upsert_map_by_filename(c(), "a.pugc", std::nullopt, std::string("RACE"), std::nullopt, std::nullopt,
                            std::nullopt));
  EXPECT_EQ(text("SELECT game_mode || '/' || category_source FROM maps WHERE id = ?1", a), "RACE/manual");
  ok(upsert_map_by_filename(c(), "a.pugc", std::nullopt, std::string("TDM"), std::nullopt, std::nullopt,
                            std::nullopt));
  EXPECT_EQ(text("SELECT game_mode FROM maps WHERE id = ?1", a), "RACE");
  // The insert path sets the same mark: a category given for a new file name is manual from the
  // start.
  int64_t b = ok(upsert_map_by_filename(c(), "b.pugc", std::nullopt, std::string("TDM"), std::nullopt, std::nullopt,
                                        std::nullopt));
  EXPECT_EQ(text("SELECT category_source FROM maps WHERE id = ?1", b), "manual");
  EXPECT_EQ(text("SELECT category_source FROM maps WHERE id = ?1", add("c.pugc")), std::nullopt);
}

TEST_F(MapWrites, FileStatsAndDownloadSource) {
  int64_t id = add("a.pugc");
  ok(set_file_stats(c(), id, {5, 6, std::string("h"), std::string("first.pugc")}));
  // Here a missing size clears the stored 5, unlike in the upsert, where it keeps the old value.
  // The hash is replaced as well, but the original file name is written once and the first one
  // stays.
  ok(set_file_stats(c(), id, {std::nullopt, 7, std::string("h2"), std::string("second.pugc")}));
  EXPECT_EQ(text("SELECT original_filename FROM maps WHERE id = ?1", id), "first.pugc");
  EXPECT_EQ(integer("SELECT file_size FROM maps WHERE id = ?1", id), std::nullopt);
  EXPECT_EQ(text("SELECT file_hash FROM maps WHERE id = ?1", id), "h2");

  // Ageing the row first lets touched(id) tell whether a later write moved `updated_at`.
  age(id);
  ok(set_download_source(c(), id, {"one.example", "https://one.example/a", std::string("111")}));
  ok(set_download_source(c(), id, {"two.example", "https://two.example/b", std::string("222")}));
  // Host and URL follow the latest call, while the showroom id keeps its first value, 111 and not
  // 222.
  EXPECT_EQ(text("SELECT download_host || ' ' || download_url || ' ' || showroom_id FROM maps WHERE id = ?1", id),
            "two.example https://two.example/b 111");
  // This check has to stand before set_source_info, which does move `updated_at` and would hide a
  // touch by set_download_source.
  EXPECT_FALSE(touched(id));
  ok(set_source_info(c(), id, std::string("https://s"), std::nullopt, std::string("d")));
  // A null argument keeps the stored column, so this call adds only the summary. In SQL, || with a
  // null gives null, so losing any of the three columns would fail the comparison below.
  ok(set_source_info(c(), id, std::nullopt, std::string("sum"), std::nullopt));
  EXPECT_EQ(text("SELECT source_url || summary || description FROM maps WHERE id = ?1", id), "https://ssumd");
  EXPECT_TRUE(touched(id));
}

TEST_F(MapWrites, PlacementHintsStatusMovesAndNameFields) {
  int64_t id = add("plain.pugc");
  // The hint is read from the file name after the given prefix is taken off: "PTDM - x.pugc"
  // without "P" is "TDM - x.pugc", which names TDM.
  ok(set_placement(c(), id, "PTDM - x.pugc", true, std::string("P")));
  EXPECT_EQ(text("SELECT category_hint FROM maps WHERE id = ?1", id), "TDM");
  // A prefix the name lacks: the whole name, which names nothing: old hint kept.
  ok(set_placement(c(), id, "PRACE - y.pugc", false, std::string("Q")));
  EXPECT_EQ(text("SELECT category_hint FROM maps WHERE id = ?1", id), "TDM");
  EXPECT_EQ(text("SELECT pubg_prefix || standby FROM maps WHERE id = ?1", id), "Q0");

  // The flag true records that the map came from the archive. Trashing also resets standby, the
  // final 0 in the text below, and drops the prefix.
  ok(mark_trashed(c(), id, "t.pugc", true, "2026-01-02T03:04:05Z"));
  EXPECT_EQ(text("SELECT status || trashed_from || trashed_at || standby FROM maps WHERE id = ?1", id),
            "trashedarchived2026-01-02T03:04:05Z0");
  EXPECT_EQ(text("SELECT pubg_prefix FROM maps WHERE id = ?1", id), std::nullopt);
  // Setting "trashed" on a row already in the trash must not overwrite where it came from, or a
  // later restore would lose the origin.
  ok(set_map_status(c(), id, "trashed"));
  EXPECT_EQ(text("SELECT trashed_from FROM maps WHERE id = ?1", id), "archived");
  ok(set_map_status(c(), id, "installed"));
  // COALESCE reaches 'cleared' only if both trash columns are null, so one check covers the two.
  EXPECT_EQ(text("SELECT COALESCE(trashed_at, trashed_from, 'cleared') FROM maps WHERE id = ?1", id), "cleared");

  ok(mark_trashed(c(), id, "t.pugc", false, "t"));
  // Standby and prefix are set again on the trashed row so that the restore has something to
  // clear.
  ok(set_placement(c(), id, "t.pugc", true, std::string("01 ")));
  // The restore takes the new file name and derives the hint afresh from it, hence ZOMBIE in place
  // of the earlier TDM.
  ok(restore_map_row(c(), id, "ZOMBIE - back.pugc", true));
  EXPECT_EQ(text("SELECT status || filename || standby || category_hint FROM maps WHERE id = ?1", id),
            "archivedZOMBIE - back.pugc0ZOMBIE");
  EXPECT_EQ(text("SELECT COALESCE(trashed_at, trashed_from, pubg_prefix, 'cleared') FROM maps WHERE id = ?1", id),
            "cleared");

  // set_name_fields trims its values and stores a blank one as null. set_display_name further down
  // does neither and keeps the two spaces.
  ok(set_name_fields(c(), id, std::string(" Name "), std::string("1.0"), std::string("  ")));
  EXPECT_EQ(text("SELECT display_name || '|' || version || '|' || COALESCE(creator, 'null') FROM maps WHERE id = ?1",
                 id),
            "Name|1.0|null");
  ok(set_display_name(c(), id, "  "));
  EXPECT_EQ(text("SELECT display_name FROM maps WHERE id = ?1", id), "  ");
}

TEST_F(MapWrites, TagRules) {
  int64_t id = add("a.pugc");
  // The unknown id 999 does not make the call fail, and the tag is trimmed before it is stored.
  ok(add_tag(c(), {id, 999}, " Night "));
  age(id);
  // "night" equals the stored "Night" when case is ignored, so the list and its spelling stay, yet
  // the row still counts as touched.
  ok(add_tag(c(), {id}, "night"));
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", id), "[\"Night\"]");
  EXPECT_TRUE(touched(id));
  // Tag text that is not valid JSON is treated as an empty list and replaced. The 50 characters
  // added next are the longest tag allowed.
  ok(c().run("UPDATE maps SET tags = 'broken' WHERE id = ?1", id));
  ok(add_tag(c(), {id}, std::string(50, 'x')));
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", id), "[\"" + std::string(50, 'x') + "\"]");

  struct Case {
    std::string tag;
    Texts want;
  };
  // One character over the limit. The case below puts a space in front, and the expected message
  // quotes the tag without it, so trimming comes before the check.
  const std::string long_tag(51, 'y');
  for (const Case& k : {
           Case{"a,b", {"Tag „a,b“: Kommas sind nicht erlaubt.", "Tag “a,b”: commas are not allowed."}},
           Case{" " + long_tag, {"Tag „" + long_tag + "“ ist zu lang (höchstens 50 Zeichen).",
                                 "Tag “" + long_tag + "” is too long (50 characters max)."}},
           Case{"", {"Bitte einen Tag eingeben.", "Please enter a tag."}},
           Case{"   ", {"Bitte einen Tag eingeben.", "Please enter a tag."}},
       }) {
    SCOPED_TRACE(k.tag);
    EXPECT_EQ(refusal([&] { return add_tag(c(), {id}, k.tag); }), k.want);
  }
  // Case is ignored beyond ASCII too, which a plain byte-wise lower-casing would miss for Ä.
  EXPECT_TRUE(same_tag("ÄRGER", "ärger"));
  EXPECT_FALSE(same_tag("Night", "Nights"));
}

TEST_F(MapWrites, CategoryChoices) {
  int64_t id = add("TDM - a.pugc");
  // The manual choice wins over the TDM in the file name, and "race" is stored in its canonical
  // spelling RACE.
  ok(set_category(c(), {id}, CategoryChoice::set("race")));
  EXPECT_EQ(text("SELECT game_mode || '/' || category_source FROM maps WHERE id = ?1", id), "RACE/manual");
  EXPECT_EQ(refusal([&] { return set_category(c(), {id}, CategoryChoice::set("  Nope ")); }),
            (Texts{"Unbekannte Kategorie „Nope“.", "Unknown category “Nope”."}));
  EXPECT_EQ(text("SELECT game_mode FROM maps WHERE id = ?1", id), "RACE");
  // "None" and "automatic" both leave game_mode null and differ in the source: none keeps it
  // manual, automatic clears it.
  ok(set_category(c(), {id}, CategoryChoice::none()));
  EXPECT_EQ(text("SELECT COALESCE(game_mode, 'null') || '/' || category_source FROM maps WHERE id = ?1", id),
            "null/manual");
  ok(set_category(c(), {id}, CategoryChoice::automatic()));
  EXPECT_EQ(text("SELECT COALESCE(game_mode, category_source, 'auto') FROM maps WHERE id = ?1", id), "auto");
  // An empty id list is a success, not a refusal.
  ok(set_category(c(), {}, CategoryChoice::automatic()));
  age(id);
  // Writing the hint leaves `updated_at` alone. The row is aged just before because the category
  // writes above may have moved it.
  ok(set_category_hint_value(c(), id, std::string("BR")));
  EXPECT_EQ(text("SELECT category_hint FROM maps WHERE id = ?1", id), "BR");
  EXPECT_FALSE(touched(id));
}

TEST_F(MapWrites, EditDialogFieldsAreCheckedBeforeAnyWrite) {
  int64_t id = add("a.pugc");
  MapMetadataUpdate u;
  u.display_name = "Arena";
  // Duplicates are dropped ignoring case, the first spelling winning, and blank entries are
  // skipped here, whereas add_tag refuses them.
  u.tags = {"A", "a", " ", "b"};
  u.rating = 4;
  u.category = CategoryChoice::set("tdm");
  ok(save_map_fields(c(), id, u));
  EXPECT_EQ(text("SELECT tags FROM maps WHERE id = ?1", id), "[\"A\",\"b\"]");
  EXPECT_EQ(text("SELECT display_name || rating || game_mode FROM maps WHERE id = ?1", id), "Arena4TDM");

  MapMetadataUpdate bad = u;
  // The changed name is valid by itself, so it would show up in the final comparison if anything
  // were written before the tags and category are checked.
  bad.display_name = "Changed";
  bad.tags = {"ok", "x,y"};
  EXPECT_EQ(refusal([&] { return save_map_fields(c(), id, bad); }).en, "Tag “x,y”: commas are not allowed.");
  // The tags have to be valid now, or the tag refusal would come first and the category check
  // would not be reached.
  bad.tags = {"ok"};
  bad.category = CategoryChoice::set("Nope");
  EXPECT_EQ(refusal([&] { return save_map_fields(c(), id, bad); }).en, "Unknown category “Nope”.");
  EXPECT_EQ(text("SELECT display_name || tags FROM maps WHERE id = ?1", id), "Arena[\"A\",\"b\"]");
  // Without a category the category stays.
  bad.category.reset();
  ok(save_map_fields(c(), id, bad));
  EXPECT_EQ(text("SELECT display_name || game_mode FROM maps WHERE id = ?1", id), "ChangedTDM");
}

}  // namespace
}  // namespace vantrel::db

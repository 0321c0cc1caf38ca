// The steps the tidy-up's apply commands share: where a map's file is hashed
// and archived from, a map's label in messages, and how a batch is settled
// after its renames (failed maps put back without this command's entries,
// the others' after-state recorded).
#include <gtest/gtest.h>

#include <filesystem>

#include "cleanup/apply_steps.hpp"
#include "cleanup/archive.hpp"
#include "cleanup/journal.hpp"
#include "cleanup/map_label.hpp"
#include "db/settings.hpp"
#include "library/hash.hpp"
#include "support/catalog_test.hpp"
#include "support/library_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;
using test::ok;

// The tests call the shared steps directly and compare the rows, files and journal text they
// leave. The hash and archive tests run tables that pair a status and the standby flag with a
// folder, while the label test works on plain records without a catalog. The settling tests follow
// a fixed order: record_entries stores the before-state and returns snapshots, change edits the
// maps as a command would, settle_failed puts back the maps whose result is not ok, and
// settle_succeeded adds the after-state for the others.
TEST(MapFileHash, TheFileIsHashedInTheFolderOfItsStatus) {
  test::LibraryFixture lib;
  struct Case {
    const char* status;
    bool standby;
    const char* folder;  // below the UGC folder
  };
  // Standby decides the folder only for an installed map: the archived and trashed rows with the
  // flag set still resolve to _Archive and _Trash.
  const Case cases[] = {
      {"installed", false, ""},        {"installed", true, "_Standby"}, {"archived", false, "_Archive"},
      {"archived", true, "_Archive"},  {"trashed", true, "_Trash"},     {"wishlist", false, ""},
  };
  for (const auto& k : cases) {
    // Name and bytes differ per case, so a hash read from another case's file cannot match. An
    // installed map on standby becomes installed-standby.pugc and is put below _Standby.
    const std::string name = std::string(k.status) + (k.standby ? "-standby" : "") + ".pugc";
    SCOPED_TRACE(name);
    const std::string bytes = "bytes of " + name;
    lib.put((fs::path(k.folder) / name).string(), bytes);
    int64_t id = lib.add_map(name, k.status, k.standby);
    auto record = ok(db::get_map(lib.db(), id));
    ASSERT_TRUE(record);
    EXPECT_EQ(ok(map_file_hash(lib.ugc(), *record)), hash::sha256_hex(bytes));
  }

  // A name that leaves its folder, a link in the file's place and a missing
  // file are no hash.
  auto record_of = [&](const std::string& name) { return *ok(db::get_map(lib.db(), lib.add_map(name))); };
  lib.put("_Archive/outside.pugc");
  EXPECT_FALSE(map_file_hash(lib.ugc(), record_of("../outside.pugc")));
  // The target exists, written by the first case above, so the refusal comes from the link itself
  // and not from a missing file.
  fs::create_symlink(lib.ugc() / "installed.pugc", lib.ugc() / "link.pugc");
  EXPECT_FALSE(map_file_hash(lib.ugc(), record_of("link.pugc")));
  EXPECT_FALSE(map_file_hash(lib.ugc(), record_of("missing.pugc")));

  // The ids keep their order and their repeats: 3, 1, 3 goes out as it came in.
  EXPECT_EQ(first_members(std::vector<std::pair<int64_t, bool>>{{3, true}, {1, false}, {3, false}}),
            (std::vector<int64_t>{3, 1, 3}));
}

TEST(Archive, FromTheFolderOfItsStatusOrOnlyTheRecord) {
  test::LibraryFixture lib;
  auto row = [&](int64_t id) {
    return lib.text_of("SELECT filename || '|' || status || '|' || standby FROM maps WHERE id = " + std::to_string(id))
        .value_or("gone");
  };
  struct Case {
    const char* what;
    const char* status;
    bool standby;
    const char* file;  // where the file lies, below the UGC folder; "" for nowhere
    std::string outcome;  // the row afterwards, or the error
  };
  // An already archived map needs no file, and a file that already lies in _Archive only needs its
  // row changed. An installed map whose file is in none of the folders is refused.
  const Case cases[] = {
      {"installed", "installed", false, "m.pugc", "m.pugc|archived|0"},
      {"on standby", "installed", true, "_Standby/m.pugc", "m.pugc|archived|0"},
      {"in the trash", "trashed", false, "_Trash/m.pugc", "m.pugc|archived|0"},
      {"already archived", "archived", false, "", "m.pugc|archived|0"},
      {"its file already in the archive", "installed", false, "_Archive/m.pugc", "m.pugc|archived|0"},
      {"its file nowhere", "installed", false, "", "“m.pugc” is not in the UGC folder."},
  };
  set_lang(Lang::En);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    lib.exec("DELETE FROM maps");
    // All cases share one file name, so a leftover from an earlier case would give the last one a
    // file to find. Removing a file that is not there is no error.
    for (const char* folder : {"", "_Standby", "_Trash", "_Archive"}) fs::remove(lib.ugc() / folder / "m.pugc");
    if (*k.file) lib.put(k.file, "bytes");
    int64_t id = lib.add_map("m.pugc", k.status, k.standby);
    lib.exec("UPDATE maps SET display_name = 'm'");  // its name under the naming rules is its own
    Status s = archive::move_to_archive(lib.db(), lib.ugc(), id);
    EXPECT_EQ(s ? row(id) : s.error().text(), k.outcome);
    // The case without a file has no bytes to look for, even though it succeeds.
    if (s && *k.file) {
      EXPECT_EQ(test::read_file(lib.archive() / "m.pugc"), "bytes");
    }
  }
  set_lang(Lang::De);
  EXPECT_EQ(archive::move_to_archive(lib.db(), lib.ugc(), 999).error().text(), "Map 999 nicht gefunden.");
}

TEST(MapLabel, TheDisplayNameWithoutItsListNumberElseTheFileName) {
  // Exactly two leading digits count as a list number, with or without a space after them: 12Arena
  // gives Arena, while 7 Seas and 123 Go stay whole. The digits also stay when nothing follows
  // them or when a lower-case letter follows directly, as in 07x. A missing display name gives the
  // file name unchanged, number and extension included.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "07 Desert.pugc"}, {"  07 Desert Run ", "Desert Run"}, {"12Arena", "Arena"},
      {"7 Seas", "7 Seas"},             {"123 Go", "123 Go"},               {"07", "07"},
      {"07 ", "07"},                    {"07x", "07x"},
  };
  for (const auto& [display, label] : cases) {
    db::MapRecord m;
    m.filename = "07 Desert.pugc";
    m.display_name = display;
    EXPECT_EQ(map_label(m), label) << display.value_or("none");
  }
}

// Two maps that start out differently: a has its hint and variant fields filled but no category, b
// has the category Sniper. change writes other values to these fields, so one that the restore
// misses shows up in row.
class Settle : public test::CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    ok(c().run("INSERT INTO categories (name, sort_order) VALUES ('Sniper', 98), ('Arcade', 99)"));
    a = add("a.pugc", "Alpha", "Ann", "1");
    b = add("b.pugc", "Beta");
    ok(db::set_category(c(), {b}, db::CategoryChoice::set("Sniper")));
    ok(c().run("UPDATE maps SET category_hint = 'hint', variant_label = 'Night', variant_fix = 1, "
               "variant_hint_dismissed = 1 WHERE id = ?1",
               a));
  }
  // Joins the fields into one text so that a single comparison covers them all. ifnull is needed
  // because in SQLite one NULL would turn the whole concatenation into NULL, and the mark keeps
  // NULL apart from an empty text.
  std::string row(int64_t id) {
    return text("SELECT ifnull(display_name, '∅') || '|' || ifnull(version, '∅') || '|' || ifnull(creator, '∅') || "
                "'|' || ifnull(game_mode, '∅') || '|' || ifnull(category_source, '∅') || '|' || "
                "ifnull(category_hint, '∅') || '|' || ifnull(variant_label, '∅') || '|' || variant_fix || '|' || "
                "variant_hint_dismissed FROM maps WHERE id = ?1",
                id)
        .value_or("gone");
  }
  // What a step of the names or categories command changes on a map.
  void change(int64_t id) {
    ok(db::set_name_fields(c(), id, std::string("New"), std::string("9"), std::nullopt));
    ok(db::set_category(c(), {id}, db::CategoryChoice::set("Arcade")));
    ok(c().run("UPDATE maps SET category_hint = NULL, variant_label = NULL, variant_fix = 0, "
               "variant_hint_dismissed = 0 WHERE id = ?1",
               id));
  }
  // One text per entry in journal order: the bare map id while there is no after-state, or the id
  // followed by the new display name, as in "2 after New".
  std::vector<std::string> journal() {
    std::vector<std::string> out;
    for (const auto& e : ok(load_journal(c())).entries)
      out.push_back(std::to_string(e.map_id) + (e.after ? " after " + e.after->display_name.value_or("∅") : ""));
    return out;
  }
  int64_t a = 0, b = 0;
};

TEST_F(Settle, AFailedMapComesBackWithoutThisCommandsEntryTheOthersGetTheirAfter) {
  ok(record_entries(c(), {a}));  // an earlier step of the pass
  const std::string a_before = row(a), b_before = row(b);
  EXPECT_EQ(a_before, "Alpha|1|Ann|∅|∅|hint|Night|1|1");
  // Map a now has two entries, one from the earlier step and one from this call. settle_failed may
  // remove only the later one.
  const auto snapshots = ok(record_entries(c(), {a, b}));
  change(a);
  change(b);
  const std::vector<ItemResult> results = {{a, false, "a.pugc", "refused"}, {b, true, "New.pugc", std::nullopt}};

  ok(settle_failed(c(), snapshots, results));
  EXPECT_EQ(row(a), a_before) << "names, category, hint and variant fields as the snapshot holds them";
  EXPECT_NE(row(b), b_before);
  EXPECT_EQ(journal(), (std::vector<std::string>{std::to_string(a), std::to_string(b)}))
      << "the earlier step's entry of the failed map stays";
  // The remaining entry of a belongs to a map whose result is not ok, so it gets no after-state
  // here.
  ok(settle_succeeded(c(), results));
  EXPECT_EQ(journal(), (std::vector<std::string>{std::to_string(a), std::to_string(b) + " after New"}));

  // A map whose snapshot held a manual category gets it back.
  const auto again = ok(record_entries(c(), {b}));
  // The new snapshot was taken after change, so it holds Arcade as a manual choice. Clearing the
  // category first makes the restore visible.
  ok(db::set_category(c(), {b}, db::CategoryChoice::none()));
  ok(settle_failed(c(), again, {{b, false, "New.pugc", "refused"}}));
  EXPECT_EQ(row(b), "New|9|∅|Arcade|manual|∅|∅|0|0");
}

TEST_F(Settle, NothingFailedChangesNothingEverythingFailedLeavesNoEntry) {
  const auto snapshots = ok(record_entries(c(), {a, b}));
  change(a);
  const std::string changed = row(a);
  // Both results are ok, so neither the changed map nor the untouched one is put back, and both
  // entries stay.
  ok(settle_failed(c(), snapshots, {{a, true, "New.pugc", std::nullopt}, {b, true, "b.pugc", std::nullopt}}));
  EXPECT_EQ(row(a), changed);
  EXPECT_EQ(journal().size(), 2u);
  // The same snapshots serve a second call, this time with both maps failed, which takes out the
  // last entries.
  ok(settle_failed(c(), snapshots, {{a, false, "a.pugc", "x"}, {b, false, "b.pugc", "y"}}));
  EXPECT_EQ(journal(), std::vector<std::string>{});
  EXPECT_EQ(ok(db::get_setting(c(), kJournalKey)), std::nullopt) << "an empty journal is not stored";
  ok(settle_succeeded(c(), {}));  // no map ok: the journal stays as it is
  EXPECT_EQ(journal(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel::cleanup

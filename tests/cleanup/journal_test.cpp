// The journal's stored form: what reads (its older form too), what is
// unreadable and never repaired, every record written and read back, the
// steps' records and the counts taken from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "cleanup/journal.hpp"
#include "cleanup/records.hpp"
#include "db/settings.hpp"
#include "db/snapshots.hpp"
#include "support/catalog_test.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;
using test::ok;

// The detail for a text that is valid JSON but fits neither stored form. It does not name the
// faulty key, so many different faults below share it; repeated keys, trailing text and deep
// nesting have details of their own.
constexpr const char* kUntagged = "data did not match any variant of untagged enum StoredJournal";

// The smallest entry this program would read, with `more` members added.
std::string entry(const std::string& more = "") {
  // `more` is given without a leading comma: entry(R"("archived":"yes")") ends in
  // `"filename":"a.pugc","archived":"yes"}`. Naming a key that is already there yields a repeated
  // key, which one case below relies on.
  return R"({"mapId":7,"filename":"a.pugc")" + (more.empty() ? "" : "," + more) + "}";
}
// A merge with every required key, with `more` members added (or a key left
// out by naming it in `without`).
std::string merge(const std::string& more = "", const std::string& without = "",
                  const std::string& snapshot = R"({"map":{"id":2},"tables":[]})") {
  // The values are raw JSON, so texts bring their own quotes. The three item lists are absent on
  // purpose: a merge without them must still read, while leaving out `filled` or `standby` makes
  // the whole journal unreadable.
  std::vector<std::pair<std::string, std::string>> keys = {
      {"keepId", "1"},           {"goneId", "2"},         {"label", R"("Gone")"},
      {"snapshot", snapshot},    {"currentVersionId", "5"},
      {"archiveName", R"("g [1].pugc")"},                 {"standby", "false"},
      {"filename", R"("g.pugc")"}, {"filled", "[]"},      {"keepTags", "[]"},
      {"addedPlaylists", "[]"},  {"repointedVariants", "[]"}};
  std::string out = "{";
  for (const auto& [k, v] : keys) {
    if (k == without) continue;
    // `out` is longer than the opening brace only after a member was written, so no stray comma
    // appears even when `without` names the first key.
    out += (out.size() > 1 ? "," : "") + ("\"" + k + "\":" + v);
  }
  return out + (more.empty() ? "" : "," + more) + "}";
}

// Inside this namespace the fixture's name hides the journal type, which is why tests and helpers
// here write cleanup::Journal in full.
class Journal : public test::CatalogTest {
 protected:
  // Stores the text as given, without save_journal, so that forms the writer would not produce can
  // be put in front of the reader.
  void store(const std::string& text) { ok(db::set_setting(c(), kJournalKey, std::string_view(text))); }
  std::optional<std::string> stored() { return ok(db::get_setting(c(), kJournalKey)); }
};

// Each case stores one text and loads it. With a check the load must succeed; without one it must
// fail with the given detail and leave the stored text alone.
TEST_F(Journal, ReadingTheStoredText) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const cleanup::Journal&)> check;  // none: unreadable
    std::string detail = kUntagged;
  };
  // Ids must be whole numbers within 64 signed bits: 9223372036854775808 is one too many and
  // fails, -9223372036854775808 is the lowest and reads, and 7.0 fails although its value is
  // whole.
  const Case cases[] = {
      {"an empty list", "[]", [](const cleanup::Journal& j) { EXPECT_TRUE(j.empty()); }},
      {"the older bare list of entries", "[" + entry() + R"(,{"mapId":8,"filename":"b.pugc"}])",
       [](const cleanup::Journal& j) {
         ASSERT_EQ(j.entries.size(), 2u);
         EXPECT_EQ(j.entries[1].map_id, 8);
         // The older form knows only entries, so every other part stays empty.
         EXPECT_TRUE(j.merges.empty() && j.duplicates.empty() && !j.favorites);
       }},
      {"an object without any key", "{}", [](const cleanup::Journal& j) { EXPECT_TRUE(j.empty()); }},
      {"defaults of an entry", R"({"entries":[)" + entry() + "]}",
       [](const cleanup::Journal& j) {
         const db::Entry& e = j.entries.at(0);
         EXPECT_FALSE(e.archived);
         EXPECT_FALSE(e.number_known) << "entries from before the key existed";
         // A missing category reads as automatic. That differs from a deliberate "no category",
         // which is stored as an empty text.
         EXPECT_EQ(e.manual_category, db::CategoryChoice::automatic());
         EXPECT_FALSE(e.variant || e.after || e.display_name || e.pubg_prefix);
       }},
      {"an entry without filename", "[" + std::string(R"({"mapId":7})") + "]", nullptr},
      {"an entry without mapId", R"({"entries":[{"filename":"a.pugc"}]})", nullptr},
      {"a null filename", "[" + std::string(R"({"mapId":7,"filename":null})") + "]", nullptr},
      {"a merge without the three item lists", R"({"merges":[)" + merge() + "]}",
       [](const cleanup::Journal& j) {
         const MergeRecord& m = j.merges.at(0);
         // Missing item lists read as empty ones, so records without these keys stay usable.
         EXPECT_TRUE(m.linked_items.empty() && m.suggested_items.empty() && m.declined_items.empty());
         EXPECT_EQ(m.archive_name, "g [1].pugc");
       }},
      {"a merge without filled", R"({"merges":[)" + merge("", "filled") + "]}", nullptr},
      {"a merge without standby", R"({"merges":[)" + merge("", "standby") + "]}", nullptr},
      {"a variant without hintDismissed", "[" + entry(R"("variant":{"fix":true})") + "]", nullptr},
      {"a variant with only its required keys", "[" + entry(R"("variant":{"fix":true,"hintDismissed":false})") + "]",
       [](const cleanup::Journal& j) {
         // The positional values are label, fix, of, base version and hint dismissed; the three
         // nullopt are the optional keys the text leaves out.
         EXPECT_EQ(j.entries.at(0).variant, (db::VariantState{std::nullopt, true, std::nullopt, std::nullopt, false}));
       }},
      {"unknown keys anywhere",
       R"({"x":1,"entries":[)" + entry(R"("later":[1,{"y":2}],"after":{"z":null})") + R"(],"merges":[)" +
           merge(R"("extra":true)", "", R"({"map":{"id":2},"more":0,"tables":[]})") + "]}",
       [](const cleanup::Journal& j) {
         EXPECT_EQ(j.entries.size(), 1u);
         EXPECT_EQ(j.merges.size(), 1u);
         // An `after` holding only an unknown key is still present: it reads as a Fields with
         // nothing set, not as nullopt.
         EXPECT_EQ(j.entries[0].after, db::Fields{});
       }},
      {"a key twice at the top", R"({"entries":[],"entries":[]})", nullptr, "duplicate field `entries`"},
      {"a key twice in an entry", "[" + entry(R"("filename":"b.pugc")") + "]", nullptr, "duplicate field `filename`"},
      {"text after the value", "[] x", nullptr, "not a single JSON value"},
      {"two values", "[][]", nullptr, "not a single JSON value"},
      {"only white space after the value", "[] \t\r\n", [](const cleanup::Journal& j) { EXPECT_TRUE(j.empty()); }},
      {"a form feed after the value", "[]\f", nullptr, "not a single JSON value"},
      {"an id as a fraction", R"([{"mapId":7.0,"filename":"a.pugc"}])", nullptr},
      {"an id beyond 64 bits", R"([{"mapId":9223372036854775808,"filename":"a.pugc"}])", nullptr},
      {"the smallest id", R"([{"mapId":-9223372036854775808,"filename":"a.pugc"}])",
       [](const cleanup::Journal& j) { EXPECT_EQ(j.entries.at(0).map_id, INT64_MIN); }},
      {"a boolean as id", R"([{"mapId":true,"filename":"a.pugc"}])", nullptr},
      {"a text as archived", "[" + entry(R"("archived":"yes")") + "]", nullptr},
      {"favourites null", R"({"favorites":null})", [](const cleanup::Journal& j) { EXPECT_FALSE(j.favorites); }},
      {"favourites without favorited", R"({"favorites":{"playlist_id":1,"name":"F","map_ids":[]}})", nullptr},
      {"a duplicate step without the item lists",
       R"({"duplicates":[{"keep_id":1,"gone_id":2,"label":"L","filled":[["notes","n"]],"keep_tags":["a"],)"
       R"("added_playlists":[3],"screenshots":[[4,true]],"repointed_variants":[]}]})",
       [](const cleanup::Journal& j) {
         const db::Duplicate& d = j.duplicates.at(0);
         // Screenshots are stored as pairs, `[4,true]`, and filled fields as `["notes","n"]`.
         // Unlike the merge records, the keys of a duplicate step are in snake case.
         EXPECT_EQ(d.screenshots, (std::vector<std::pair<int64_t, bool>>{{4, true}}));
         EXPECT_EQ(d.filled.at(0).value, "n");
         EXPECT_TRUE(d.linked_items.empty());
       }},
      {"a duplicate step without screenshots",
       R"({"duplicates":[{"keep_id":1,"gone_id":2,"label":"L","filled":[],"keep_tags":[],"added_playlists":[],)"
       R"("repointed_variants":[]}]})",
       nullptr},
      {"a number", "7", nullptr},
      {"no JSON", "not json", nullptr, "not a single JSON value"},
      {"nested too deeply", std::string(40, '[') + std::string(40, ']'), nullptr, "nested too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same settings row, so one catalog serves them all.
    store(c.text);
    // The loop variable `c` hides the fixture's c(), hence the explicit this.
    auto j = load_journal(this->c());
    if (c.check) {
      ASSERT_TRUE(j) << j.error().display();
      c.check(*j);
    } else {
      ASSERT_FALSE(j);
      EXPECT_EQ(j.error().kind(), ErrorKind::Json);
      // The detail is compared exactly, so a case that fails for another reason than the intended
      // one is noticed.
      EXPECT_EQ(j.error().text(), c.detail);
      EXPECT_EQ(stored(), c.text) << "an unreadable text stays as it was";
    }
  }
}

TEST_F(Journal, NoRowIsAnEmptyJournalAndAnEmptyJournalStoresNoRow) {
  EXPECT_TRUE(ok(load_journal(c())).empty());
  // A row is put there first, so that saving an empty journal has something to remove; without it
  // the check for no row would pass even if the save did nothing.
  store("[]");
  ok(save_journal(c(), cleanup::Journal{}));
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(undo_count(ok(load_journal(c()))), 0u);
}

// Every record type with every optional value both set and absent, and the
// three states of a hand-set category in an entry and in its `after`.
cleanup::Journal full_journal() {
  cleanup::Journal j;
  db::Entry bare;
  bare.map_id = 1;
  bare.filename = "Plain.pugc";
  bare.number_known = false;
  db::Entry full;
  full.map_id = 2;
  // Umlauts, typographic quotes and plain double quotes check that UTF-8 and JSON escapes survive
  // the round trip.
  full.display_name = "Zombie „Ärger“ \"quoted\"";
  full.version = "1.2";
  full.creator = "Bob";
  full.filename = "07 ZOMBIE - Ärger.pugc";
  full.category_hint = "ZOMBIE";
  full.pubg_prefix = "07 ";
  full.manual_category = db::CategoryChoice::set("Zombie");
  full.variant = db::VariantState{"Night", true, 1, 9, true};
  full.archived = true;
  // The positional values are display name, version, creator, category, variant label, variant of
  // and archived. The entry has a set category and its `after` has none; the third entry has it
  // the other way round.
  full.after = db::Fields{"Zombie", "2", std::nullopt, db::CategoryChoice::none(), "Night", 1, true};
  // Copied before the changes below, so it keeps the file name and the unset number_known of
  // `bare`.
  db::Entry none = bare;
  none.map_id = 3;
  none.manual_category = db::CategoryChoice::none();
  // A default-made variant and `after` are present but empty. The round trip must keep them apart
  // from the absent ones in `bare`, which are written as null.
  none.variant = db::VariantState{};
  none.after = db::Fields{};
  none.after->manual_category = db::CategoryChoice::set("Sniper");
  j.entries = {bare, full, none};

  MergeRecord m;
  m.keep_id = 4;
  m.gone_id = 5;
  m.label = "Gone";
  // A fraction and a null among the values show that a snapshot row keeps its JSON types and does
  // not drop empty columns.
  m.snapshot.map = nlohmann::json{{"id", 5}, {"filename", "g.pugc"}, {"rating", 4.5}, {"notes", nullptr}};
  // Tables without rows stay listed with an empty list, so the comparison after reading back
  // covers them too.
  m.snapshot.tables = {{"screenshots", {}},
                       {"map_versions", {nlohmann::json{{"id", 11}, {"stored_filename", nullptr}}}},
                       {"map_filename_history", {}},
                       {"playlist_maps", {nlohmann::json{{"playlist_id", 3}, {"map_id", 5}, {"position", 0}}}}};
  m.current_version_id = 11;
  m.archive_name = "g [1].pugc";
  m.standby = true;
  m.filename = "g.pugc";
  // A filled value may be a text or a number, and its type has to survive.
  m.filled = {{"notes", "n"}, {"rating", 3}};
  m.keep_tags = {"Night"};
  m.added_playlists = {3};
  m.repointed_variants = {6};
  m.linked_items = {20};
  m.suggested_items = {21};
  m.declined_items = {22, 23};
  j.merges = {m};
  // Map 2 is listed twice on purpose: the list is stored as it stands, and only the counting
  // treats the two as one map.
  j.favorites = FavoritesStep{8, "Favourites", {1, 2, 2}, {2}};
  db::Duplicate d;
  d.keep_id = 4;
  d.gone_id = 6;
  d.label = "Copy";
  d.filled = {{"summary", "s"}};
  d.keep_tags = {"a", "b"};
  d.added_playlists = {3};
  d.screenshots = {{30, true}, {31, false}};
  d.repointed_variants = {7};
  // The other two item lists stay empty, to show below that the writer puts out `[]` where the
  // reader would accept a missing key.
  d.linked_items = {24};
  j.duplicates = {d};
  return j;
}

TEST_F(Journal, EveryRecordIsWrittenAndReadBack) {
  const cleanup::Journal j = full_journal();
  ok(save_journal(c(), j));
  const std::string text = stored().value();
  // The round trip alone would miss a key renamed in both reader and writer; the text comparisons
  // below pin the stored names and their order, on which journals already in a catalog depend.
  EXPECT_EQ(ok(load_journal(c())), j);
  // Compact, keys in table order, "no category" as "", not recorded as null.
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(), text);
  // With start position 0, rfind can match only at the very beginning, so this tests a prefix.
  EXPECT_EQ(text.rfind(R"({"entries":[{"mapId":1,"displayName":null,"version":null,"creator":null,)"
                       R"("manualCategory":null,"filename":"Plain.pugc","categoryHint":null,"variant":null,)"
                       R"("archived":false,"after":null,"numberKnown":false,"pubgPrefix":null},)",
                       0),
            0u);
  EXPECT_NE(text.find(R"("manualCategory":"Zombie","filename":"07 ZOMBIE - Ärger.pugc")"), std::string::npos);
  EXPECT_NE(text.find(R"("after":{"displayName":"Zombie","version":"2","creator":null,"manualCategory":"",)"
                      R"("variantLabel":"Night","variantOf":1,"archived":true})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"mapId":3,"displayName":null,"version":null,"creator":null,"manualCategory":"",)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("variant":{"label":null,"fix":false,"of":null,"baseVersionId":null,"hintDismissed":false})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("favorites":{"playlist_id":8,"name":"Favourites","map_ids":[1,2,2],"favorited":[2]})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"keep_id":4,"gone_id":6,"label":"Copy","filled":[["summary","s"]],"keep_tags":["a","b"],)"
                      R"("added_playlists":[3],"screenshots":[[30,true],[31,false]],"repointed_variants":[7],)"
                      R"("linked_items":[24],"suggested_items":[],"declined_items":[]})"),
            std::string::npos);
  // The snapshot was built with `id` first, yet `filename` comes before it in the text:
  // nlohmann::json sorts its keys, unlike the ordered type used for the check above.
  EXPECT_NE(text.find(R"({"keepId":4,"goneId":5,"label":"Gone","snapshot":{"map":{"filename":"g.pugc","id":5,)"
                      R"("notes":null,"rating":4.5},"tables":[["screenshots",[]],)"),
            std::string::npos)
      << "snapshot rows keep their keys in byte order";
  EXPECT_NE(text.find(R"(,"currentVersionId":11,"archiveName":"g [1].pugc","standby":true,"filename":"g.pugc",)"
                      R"("filled":[["notes","n"],["rating",3]],"keepTags":["Night"],"addedPlaylists":[3],)"
                      R"("repointedVariants":[6],"linkedItems":[20],"suggestedItems":[21],"declinedItems":[22,23]})"),
            std::string::npos);
  // The text closes a list and then the outer object. Had the favourites step been written last,
  // it would end in `}}`.
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
}

TEST_F(Journal, ATextThatIsNoValidUtf8IsAJsonErrorAndNothingIsStored) {
  store("[]");
  cleanup::Journal j;
  j.entries.push_back(db::Entry{});
  // The byte 0xff never occurs in UTF-8. The dot after it also ends the hex escape; a letter from
  // a to f there would become part of it.
  j.entries[0].filename = "bad \xff.pugc";
  auto saved = save_journal(c(), j);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::Json);
  // The failure must come before the row is touched, or the previous journal would be lost.
  EXPECT_EQ(stored(), "[]");
}

TEST_F(Journal, SnapshotRowsListTheirColumnsInByteOrder) {
  int64_t id = add("Zombie.pugc", "Zombie");
  // A row is needed in this table because the search below looks for its name followed by the
  // start of a first row.
  ok(c().run("INSERT INTO map_filename_history (map_id, old_filename, new_filename, source) "
             "VALUES (?1, 'old.pugc', 'Zombie.pugc', 'external')",
             id));
  cleanup::Journal j;
  MergeRecord m;
  m.snapshot = ok(db::map_snapshot(c(), id));
  j.merges = {m};
  ok(save_journal(c(), j));
  const std::string text = stored().value();
  const auto history = text.find(R"(["map_filename_history",[{)");
  ASSERT_NE(history, std::string::npos);
  // Searching from `history` on skips the map's own `id`, which stands earlier in the text.
  // `changed_at` before `id` is the sorted order.
  EXPECT_LT(text.find("\"changed_at\"", history), text.find("\"id\"", history));
  EXPECT_LT(text.find("\"added_at\""), text.find("\"display_name\""));
  EXPECT_EQ(ok(load_journal(c())).merges.at(0).snapshot, m.snapshot);
}

TEST_F(Journal, StepsRecordEntriesTheirAfterAndOneFavouritesStep) {
  ok(c().run("INSERT INTO categories (name, sort_order) VALUES ('Sniper', 99)"));
  int64_t a = add("a.pugc", "Alpha", "Ann", "1");
  int64_t b = add("b.pugc", "Beta");
  // Gives map b the deliberate "no category", to be told apart from automatic in its entry.
  ok(db::set_category(c(), {b}, db::CategoryChoice::none()));
  // Entries follow the order of the ids passed in, not of the ids themselves: index 0 is b and
  // index 1 is a. The next step appends a second entry for a at index 2.
  auto made = ok(record_entries(c(), {b, 999, a}));
  ASSERT_EQ(made.size(), 2u) << "a map that does not exist is passed over";
  ok(record_entries(c(), {a}));  // a second step: a map may have several entries
  cleanup::Journal j = ok(load_journal(c()));
  ASSERT_EQ(j.entries.size(), 3u);
  EXPECT_EQ(j.entries[0].map_id, b);
  EXPECT_EQ(j.entries[0].manual_category, db::CategoryChoice::none());
  EXPECT_EQ(j.entries[1].display_name, "Alpha");
  EXPECT_TRUE(j.entries[1].number_known);

  // The maps are changed after their entries were recorded, so an entry holds the state before a
  // step and its `after` the state following it.
  ok(db::set_name_fields(c(), a, std::string("Alpha Two"), std::nullopt, std::string("Ann")));
  ok(db::set_category(c(), {a}, db::CategoryChoice::set("Sniper")));
  // For a the newest entry is index 2, for b it is index 0. Index 1 is an older entry of a and
  // keeps no `after`.
  ok(record_after_states(c(), {a, b}));
  j = ok(load_journal(c()));
  EXPECT_EQ(j.entries[1].after, std::nullopt) << "only the newest entry of a map";
  // The version was "1" when the map was added; passing nullopt above cleared it, so it is absent
  // here.
  EXPECT_EQ(j.entries[2].after,
            (db::Fields{"Alpha Two", std::nullopt, "Ann", db::CategoryChoice::set("Sniper"), std::nullopt, std::nullopt,
                        false}));
  // Map b was not changed in between, and its `after` is recorded all the same.
  EXPECT_EQ(j.entries[0].after->manual_category, db::CategoryChoice::none());

  ok(record_favorites_step(c(), FavoritesStep{1, "First", {a}, {a}}));
  // Unlike entries and merges, the journal has room for just one favourites step, so recording
  // another overwrites it and leaves the entries alone.
  ok(record_favorites_step(c(), FavoritesStep{2, "Second", {a, b}, {b}}));
  j = ok(load_journal(c()));
  EXPECT_EQ(j.favorites, (FavoritesStep{2, "Second", {a, b}, {b}})) << "a second favourites step replaces the first";
  EXPECT_EQ(j.entries.size(), 3u);
}

TEST(JournalCounts, EachMapCountsOnce) {
  cleanup::Journal j = full_journal();  // entries 1, 2, 3; merge gone 5; duplicate gone 6; favourites 1, 2, 2
  // The distinct ids are 1, 2 and 3 from the entries, 5 from the merge and 6 from the duplicate;
  // the favourites add nothing new, which makes 5.
  EXPECT_EQ(undo_count(j), 5u);
  // Map 5 drops out and 2 is already among the entries, leaving 1, 2, 3 and 6. The changed record
  // also serves the counts below.
  j.merges[0].gone_id = 2;  // an entry and a merge of one map
  EXPECT_EQ(undo_count(j), 4u);
  EXPECT_EQ(undo_count(cleanup::Journal{}), 0u);

  const std::vector<db::Entry>& e = j.entries;
  EXPECT_EQ(count_unlisted_entries(e, {}, {}), 3u);
  // Of the entries for 1, 2 and 3 only map 3 is left.
  EXPECT_EQ(count_unlisted_entries(e, {1}, j.merges), 1u) << "map 1 listed, map 2 merged away";
  EXPECT_EQ(count_unlisted_favorite_maps(std::nullopt, e, j.merges), 0u);
  EXPECT_EQ(count_unlisted_favorite_maps(FavoritesStep{1, "F", {9, 9, 1, 5, 10}, {}}, e, {}), 3u)
      << "9 once, 10 and 5; map 1 has an entry";
  // Without entries to compare against, map 2 is still left out because the merge names it as
  // gone, so only 9 counts.
  EXPECT_EQ(count_unlisted_favorite_maps(FavoritesStep{1, "F", {9, 2}, {}}, {}, j.merges), 1u);
}

TEST(JournalFuzzCorpus, Replays) {
  // Every input the fuzzer keeps reads without a crash, and what reads is
  // written back to a text that reads to the same journal.
  const fs::path root = fs::path(std::getenv("VANTREL_SOURCE_DIR")) / "tests/cleanup/fuzz_corpus";
  int read = 0, readable = 0;
  for (const auto& f : fs::directory_iterator(root)) {
    auto j = journal_from_text(test::read_file(f.path()));
    ++read;
    // Input that does not read is a valid part of the corpus; for it, returning an error without
    // crashing is enough.
    if (!j) continue;
    ++readable;
    auto text = journal_to_json(*j);
    ASSERT_TRUE(text) << f.path();
    // The journals are compared, not the texts: a bare list or a text with unknown keys is written
    // back in a different form.
    EXPECT_EQ(journal_from_text(*text).value(), *j) << f.path();
  }
  // At least 9 files must be read and 4 of them readable; an empty corpus directory would
  // otherwise let the loop pass without checking anything.
  EXPECT_GT(read, 8);
  EXPECT_GT(readable, 3);
}

}  // namespace
}  // namespace vantrel::cleanup

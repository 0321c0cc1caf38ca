// What senders say about an own map: the order of their entries, which of
// the map's versions an entry describes, which fields differ, and taking
// fields over without losing what another command wrote meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "collections/received_fixture.hpp"
#include "collections/sender_infos.hpp"
#include "db/map_record.hpp"

namespace vantrel {
namespace {

using collection_store::differing_fields;
using collection_store::SenderField;
using collection_store::SenderFields;
using nlohmann::json;

// Every case starts with one received collection, `coll`, beside the three maps. The helpers write
// what a sender said as rows; infos() and record() read the result through the commands.
class SenderInfos : public test::ReceivedRows {
 protected:
  void SetUp() override {
    ReceivedRows::SetUp();
    coll = collection("c-1", "Evening maps");
  }
  std::string s(int64_t id) { return std::to_string(id); }
  // A finished link, not a suggestion. All items made here share position 0, so their order in an
  // answer has to come from elsewhere.
  int64_t linked(int64_t collection, const std::string& name, int64_t to) {
    return item(collection, 0, name, {.map = to, .kind = "'hash'"});
  }
  void hashes(int64_t item, std::initializer_list<std::string> list) {
    for (const auto& h : list)
      sql("INSERT INTO collection_item_hashes (item_id, file_hash) VALUES (" + s(item) + ", '" + h + "')");
  }
  // Writes the version row alone; the map's own file_hash is left as it is. An empty `original` is
  // stored as NULL.
  void version_of(int64_t map, const std::string& hash, const std::string& label, bool current,
                  const std::string& original = "") {
    sql("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, original_filename, is_current) "
        "VALUES (" + s(map) + ", '" + hash + "', '" + label + "', 'manual', " +
        (original.empty() ? std::string("NULL") : "'" + original + "'") + ", " + (current ? "1" : "0") + ")");
  }
  json infos(int64_t map) { return ok("sender_infos", {{"mapId", map}}); }
  json record(int64_t map) { return ok("get_local_map", {{"id", map}}); }
  int64_t coll = 0;
};

TEST_F(SenderInfos, AnEntryPerLinkedItemTheCollectionReceivedLastFirst) {
  const int64_t older = collection("c-0", "Older");
  // The collection called "Older" was inserted later and has the larger id, so sorting by id would
  // give the wrong order here; the dates have to decide.
  sql("UPDATE collections SET imported_at = '2025-01-01 10:00:00' WHERE id = " + s(older));
  sql("UPDATE collections SET imported_at = '2025-02-01 10:00:00' WHERE id = " + s(coll));
  const int64_t newer_item = linked(coll, "Alpha", alpha);
  const int64_t older_item = linked(older, "Alpha old", alpha);
  // A suggestion for alpha must not produce an entry: the list below has two, not three.
  item(coll, 1, "Only a suggestion", {.suggested = alpha});
  sql("UPDATE collection_items SET creator = 'Bo', tags = '[\"Night\",\"Fast\"]', rating = 4, notes = 'Fun',"
      " source_url = 'https://x.y/a', category_name = 'Race', version = 'v2' WHERE id = " + s(newer_item));
  // Text that is no JSON list reads as no tags. The entry stays in the list, and tags do not
  // appear among its differences.
  sql("UPDATE collection_items SET tags = 'not a list' WHERE id = " + s(older_item));
  const int64_t second = sender_playlist(coll, "Second", {newer_item});
  // Moves "Second" behind "First", which is written next with position 0. Insertion order and
  // wanted order are thus opposite.
  sql("UPDATE collection_playlists SET position = 5 WHERE id = " + s(second));
  sender_playlist(coll, "First", {newer_item});
  // Also written against the wanted order: position 1 goes in before position 0.
  for (auto [pos, path] : {std::pair{1, "/p/2.png"}, std::pair{0, "/p/1.png"}})
    sql("INSERT INTO collection_item_images (item_id, path, position) VALUES (" + s(newer_item) + ", '" + path +
        "', " + std::to_string(pos) + ")");

  auto list = infos(alpha);
  ASSERT_EQ(list.size(), 2u);
  // The note is part of the entry but not of `differs`, since it is not a field that can be taken
  // over. The name is missing there because it equals the map's.
  EXPECT_EQ(list[0].dump(), json({{"itemId", newer_item},
                                  {"collectionId", coll},
                                  {"collectionTitle", "Evening maps"},
                                  {"sender", "Bo"},
                                  {"playlists", {"First", "Second"}},
                                  {"name", "Alpha"},
                                  {"creator", "Bo"},
                                  {"version", "v2"},
                                  {"category", "Race"},
                                  {"tags", {"Night", "Fast"}},
                                  {"rating", 4},
                                  {"sourceUrl", "https://x.y/a"},
                                  {"notes", "Fun"},
                                  {"images", {"/p/1.png", "/p/2.png"}},
                                  {"differs", {"creator", "version", "category", "tags", "rating", "sourceUrl"}},
                                  {"olderVersion", nullptr}})
                                .dump());
  EXPECT_EQ(list[1]["itemId"], older_item);
  EXPECT_EQ(list[1]["tags"], json::array());
  // Columns the sender left unset are no difference, so the changed name is all that remains.
  EXPECT_EQ(list[1]["differs"], json({"name"}));

  // Receiving the older collection again moves it to the top.
  sql("UPDATE collections SET imported_at = '2025-03-01 10:00:00' WHERE id = " + s(older));
  EXPECT_EQ(infos(alpha)[0]["itemId"], older_item);
  EXPECT_TRUE(infos(gamma).empty());
  // An unknown map gives an empty list like a map without entries, not a refusal.
  EXPECT_TRUE(infos(9999).empty());
}

TEST_F(SenderInfos, TheOlderVersionAnItemDescribes) {
  const std::string current_file = "cafe01", old1 = "0001", old2 = "0002";
  // The map's own hash and its current version row must name the same file. The rows from the scan
  // go, so that v1, v2 and v3 are all the versions there are.
  sql("UPDATE maps SET file_hash = '" + current_file + "' WHERE id = " + s(alpha));
  sql("DELETE FROM map_versions WHERE map_id = " + s(alpha));
  version_of(alpha, current_file, "v3", true, "Alpha-v3.pugc");
  version_of(alpha, old1, "v1", false, "Alpha-v1.pugc");
  version_of(alpha, old2, "v2", false, "alpha-v2.pugc");
  struct Case {
    const char* what;
    std::vector<std::string> hashes;
    std::optional<std::string> original;
    json older;
  };
  // The hashes are tried first, and the current file wins over older ones: {0001, cafe01} gives no
  // older version. "ffff" matches no version, so in those cases the original file name decides,
  // without regard to letter case.
  const Case cases[] = {
      {"the current file among older ones", {old1, current_file}, std::nullopt, nullptr},
      {"only older versions: the newest of them", {old1, old2}, std::nullopt, "v2"},
      {"by original name in another case", {"ffff"}, "ALPHA-V1.pugc", "v1"},
      {"by the current version's original name", {"ffff"}, "alpha-v3.PUGC", nullptr},
      {"an original name of spaces", {"ffff"}, "   ", nullptr},
      {"nothing that tells", {"ffff"}, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    // Each round starts without items, so the entry at(0) is the one of this case.
    sql("DELETE FROM collection_items");
    const int64_t id = linked(coll, "Alpha", alpha);
    // "v9" is the label of no version, so `version` would differ in every case. It drops out
    // exactly where the entry is found to describe an older version.
    sql("UPDATE collection_items SET version = 'v9', original_filename = " +
        (c.original ? "'" + *c.original + "'" : std::string("NULL")) + " WHERE id = " + s(id));
    for (const auto& h : c.hashes) hashes(id, {h});
    auto info = infos(alpha).at(0);
    EXPECT_EQ(info["olderVersion"], c.older) << c.what;
    const bool version_differs = info["differs"].dump().find("\"version\"") != std::string::npos;
    EXPECT_EQ(version_differs, c.older.is_null()) << c.what << ": an older version never lists \"version\"";
  }
}

TEST_F(SenderInfos, EachFieldDiffersByItsOwnRule) {
  // Creator, source and rating stay unset, so those cases compare a sender's value with none. No
  // database row is involved: differing_fields gets both sides as arguments.
  db::MapRecord own;
  own.display_name = "Castle";
  own.game_mode = "Race";
  own.tags = {"Night"};
  struct Case {
    const char* what;
    SenderFields sender;
    std::vector<SenderField> differs;
  };
  // Spaces at the ends are ignored throughout, but letter case counts for the name and not for
  // category or tags. Tags differ once the sender has one the map lacks: {"night", "Fast"} against
  // {"Night"} differs through "Fast". An own tag the sender lacks is no difference, as the cases
  // without tags show.
  const Case cases[] = {
      {"a name with spaces at its ends", {.name = "  Castle "}, {}},
      {"a name in other letter case", {.name = "castle"}, {SenderField::Name}},
      {"a category in other letter case", {.name = "Castle", .category = " race "}, {}},
      {"blank sender values", {.name = " ", .creator = " ", .category = "", .source_url = "  "}, {}},
      {"a creator the map lacks", {.name = "Castle", .creator = "Bo"}, {SenderField::Creator}},
      {"a tag known but for case", {.name = "Castle", .tags = {" NIGHT "}}, {}},
      {"a new tag", {.name = "Castle", .tags = {"night", "Fast"}}, {SenderField::Tags}},
      {"a tag the own rule refuses", {.name = "Castle", .tags = {"a,b"}}, {}},
      {"a rating of 0 against none", {.name = "Castle", .rating = 0}, {SenderField::Rating}},
      {"no rating", {.name = "Castle"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(differing_fields(own, c.sender), c.differs) << c.what;
  // Set after the loop, whose cases need a map without a rating. A 0 is a rating of its own: it
  // differs from none and equals another 0.
  own.rating = 0;
  EXPECT_TRUE(differing_fields(own, {.name = "Castle", .rating = 0}).empty());
}

TEST_F(SenderInfos, AdoptingTakesOnlyDifferingFieldsAndKeepsTheOwnTagsCase) {
  // The category has to exist to be adopted. The sender writes it in lower case, and the map must
  // end up with the spelling of the library.
  ok("create_category", {{"name", "Zombie Run"}, {"keywords", json::array()}});
  ok("set_map_rating", {{"ids", {alpha}}, {"rating", 2}});
  ok("add_map_tag", {{"ids", {alpha}}, {"tag", "Night"}});
  const int64_t id = linked(coll, " Castle ", alpha);
  // Four tags of which one is new: NIGHT is known as "Night", "a,b" is refused as a tag, and
  // "Fast" counts once although it is listed twice.
  sql("UPDATE collection_items SET creator = 'Bo', category_name = 'zombie run', rating = 5, "
      "tags = '[\"NIGHT\",\"Fast\",\"a,b\",\"Fast\"]', notes = 'Theirs' WHERE id = " + s(id));
  sql("UPDATE maps SET notes = 'Mine', updated_at = '2000-01-01 00:00:00' WHERE id = " + s(alpha));
  // Both sides have a note and they differ, yet notes are not listed.
  EXPECT_EQ(infos(alpha)[0]["differs"], json({"name", "creator", "category", "tags", "rating"}));

  // Naming "tags" twice is accepted and has no further effect; the order of the fields is free as
  // well.
  EXPECT_TRUE(ok("adopt_sender_fields", {{"itemId", id}, {"fields", {"tags", "creator", "tags", "category"}}}).is_null());
  auto m = record(alpha);
  EXPECT_EQ(m["tags"], json({"Night", "Fast"}));
  EXPECT_EQ(m["creator"], "Bo");
  EXPECT_EQ(m["gameMode"], "Zombie Run");
  // An adopted category counts as set by hand.
  EXPECT_EQ(m["categorySource"], "manual");
  EXPECT_EQ(m["rating"], 2) << "not asked for";
  EXPECT_EQ(m["notes"], "Mine") << "the sender's note is never taken";
  // Tags are settled although "a,b" was not taken: a refused tag must not keep the field in the
  // list for good.
  EXPECT_EQ(infos(alpha)[0]["differs"], json({"name", "rating"}));

  // Everything that differs, twice: the second time nothing differs, the row is still written.
  const json all = {"name", "creator", "version", "category", "tags", "rating", "sourceUrl"};
  ok("adopt_sender_fields", {{"itemId", id}, {"fields", all}});
  // The comparison ignores the outer spaces but the adoption stores them, so the name no longer
  // differs afterwards.
  EXPECT_EQ(record(alpha)["displayName"], " Castle ") << "the sender's name as stored";
  // Put far back, so that the next write shows even if it falls into the same second as the one
  // before.
  sql("UPDATE maps SET updated_at = '2000-01-01 00:00:00' WHERE id = " + s(alpha));
  ok("adopt_sender_fields", {{"itemId", id}, {"fields", all}});
  EXPECT_NE(record(alpha)["updatedAt"], "2000-01-01 00:00:00");
  EXPECT_EQ(record(alpha)["rating"], 5);
}

TEST_F(SenderInfos, AdoptionRefusals) {
  ok("create_category", {{"name", "Gone Soon"}, {"keywords", json::array()}});
  const int64_t id = linked(coll, "Alpha", alpha);
  sql("UPDATE collection_items SET category_name = 'Gone Soon', creator = 'Bo' WHERE id = " + s(id));
  // The item still names the category, but the library no longer has it. The name is resolved at
  // adoption, not when the item was received.
  sql("DELETE FROM categories WHERE name = 'Gone Soon'");
  const json before = record(alpha);
  // The creator alone would be acceptable and comes first in the request. Comparing the whole
  // record shows that it was not written before the category failed.
  EXPECT_EQ(refused("adopt_sender_fields", {{"itemId", id}, {"fields", {"creator", "category"}}}),
            "Unknown category “Gone Soon”.");
  EXPECT_EQ(record(alpha), before) << "nothing taken over";

  // One answer for an item without a link and for an item that does not exist: in both cases there
  // is no own map to write to.
  const std::string not_yet = "You do not have this map from the collection yet.";
  EXPECT_EQ(refused("adopt_sender_fields", {{"itemId", item(coll, 1, "Open")}, {"fields", {"name"}}}), not_yet);
  EXPECT_EQ(refused("adopt_sender_fields", {{"itemId", 9999}, {"fields", {"name"}}}), not_yet);

  // One unknown name refuses the whole request, although "name" beside it is valid. This is also
  // where an attempt to take the sender's note ends.
  EXPECT_EQ(refused("adopt_sender_fields", {{"itemId", id}, {"fields", {"name", "notes"}}}),
            "invalid args `fields` for command `adopt_sender_fields`: unknown variant `notes`, expected one of "
            "`name`, `creator`, `version`, `category`, `tags`, `rating`, `sourceUrl`");
  // A bare string is not read as a list of one.
  EXPECT_EQ(refused("adopt_sender_fields", {{"itemId", id}, {"fields", "name"}}),
            "invalid args `fields` for command `adopt_sender_fields`: invalid type: string \"name\", expected a "
            "sequence");
}

TEST_F(SenderInfos, AnAdoptionWhileAnotherCommandWritesTheNotesKeepsThoseNotes) {
  const int64_t id = linked(coll, "Alpha", alpha);
  sql("UPDATE collection_items SET creator = 'Bo' WHERE id = " + s(id));
  // Read by the adopter while this thread sets it, hence atomic.
  std::atomic<bool> done{false};
  // Adopts in a loop while the notes change. The creator is settled after the first pass, but the
  // row is written even when nothing differs, so later passes still compete with the notes. An
  // adoption that wrote back a whole record read earlier could put an old note such as n42 over
  // n99.
  std::thread adopter([&] {
    while (!done) EXPECT_TRUE(b.call("adopt_sender_fields", {{"itemId", id}, {"fields", {"creator"}}}).ok);
  });
  for (int i = 0; i < 100; ++i) sql("UPDATE maps SET notes = 'n" + std::to_string(i) + "' WHERE id = " + s(alpha));
  // Set after the last note, so adoptions may still be running around that write, the one checked
  // below. The join must come before the check: an adoption still under way could change the row
  // after it was read.
  done = true;
  adopter.join();
  EXPECT_EQ(record(alpha)["notes"], "n99");
}

}  // namespace
}  // namespace vantrel

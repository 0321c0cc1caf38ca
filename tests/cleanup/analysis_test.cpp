// The cleanup analysis as a whole: its counts, the favourites-step flag, a
// failing read, and the record's JSON form.
#include "cleanup/analysis_fixture.hpp"
#include "cleanup/commands.hpp"
#include "core/args.hpp"

namespace vantrel::test {
namespace {

using Analysis = AnalysisTest;

TEST_F(Analysis, EmptyLibrary) {
  const cleanup::Analysis a = analyse();
  EXPECT_EQ(a.map_count, 0u);
  EXPECT_TRUE(a.names.empty() && a.categories.empty() && a.groups.empty());
  EXPECT_FALSE(a.first_playlist);
}

// The first map has no display name, which would earn an installed map a proposal; archived maps
// get neither rows nor a count.
TEST_F(Analysis, ArchivedMapsOnly) {
  add({"Old One.pugc", {}, {}, {}, "archived"});
  add({"Old Two.pugc", "Old Two", {}, {}, "archived"});
  const cleanup::Analysis a = analyse();
  EXPECT_EQ(a.map_count, 0u);
  EXPECT_TRUE(a.names.empty() && a.categories.empty());
  EXPECT_FALSE(a.first_playlist);
}

TEST_F(Analysis, CountsInstalledMapsOnly) {
  add({"A.pugc"});
  // The last value is standby: a map on standby still has the status installed and counts, so A
  // and B make 2.
  add({"B.pugc", {}, {}, {}, "installed", {}, false, {}, {}, {}, true});  // on standby
  add({"C.pugc", {}, {}, {}, "wishlist"});
  add({"D.pugc", {}, {}, {}, "trashed"});
  EXPECT_EQ(analyse().map_count, 2u);
}

// The steps share one library and build on each other, so their order matters: the flag needs an
// installed map off standby and no playlist besides the favourites and the quick collection.
TEST_F(Analysis, FirstPlaylist) {
  ok(db->ensure_quick_collection());
  MapRow parked{"Parked.pugc"};
  parked.standby = true;
  add(parked);
  EXPECT_FALSE(analyse().first_playlist) << "every installed map on standby";

  add({"Playable.pugc"});
  EXPECT_TRUE(analyse().first_playlist) << "only the favourites and the quick collection";

  sql("INSERT INTO playlists (name, position) VALUES ('Later', 9)");
  // The playlist just inserted has the highest id; the setting stores such ids as a JSON array,
  // for example "[3]".
  const int64_t later = ok(db->with([](db::Conn& c) { return c.query_int("SELECT MAX(id) FROM playlists"); }));
  sql("INSERT INTO settings (key, value) VALUES ('archived_playlists', ?1)", "[" + std::to_string(later) + "]");
  EXPECT_FALSE(analyse().first_playlist) << "an archived playlist of one's own";
  // Taking it out of the archive changes nothing: archived or not, the playlist keeps the flag
  // off.
  sql("DELETE FROM settings WHERE key = 'archived_playlists'");
  EXPECT_FALSE(analyse().first_playlist) << "a playlist of one's own";
}

TEST_F(Analysis, AFailingReadGivesTheErrorAndNoLists) {
  add({"A.pugc"});
  AppState state;
  state.db = db;
  // Has to come after add, which still needs a working database. The command must then answer with
  // the error, not with an empty analysis that would look like a library in good order.
  db->poison_for_test();
  auto r = cleanup::commands::analyze_cleanup(state, command::Args("analyze_cleanup", nlohmann::json::object()));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ErrorKind::Db);
  EXPECT_NE(error::user_text(r.error()).find("DB-Mutex poisoned"), std::string::npos);
}

// Compared as text, not as parsed JSON, because parsing would lose the key order that is being
// pinned.
TEST(AnalysisJson, KeysInTheDocumentedOrder) {
  cleanup::Analysis a;
  a.map_count = 3;
  cleanup::NameRow n;
  n.map_id = 1;
  n.current_filename = "a_b.pugc";
  n.display_name = "A „B“";
  n.version = "2";
  n.proposed_filename = "A B v2.pugc";
  n.sure = false;
  n.checked = false;
  n.reason = "Who made this map?";
  n.stored_name = "a";
  a.names.push_back(n);
  cleanup::CategoryRow c;
  c.map_id = 2;
  c.name = "Drift";
  c.suggested = c.preselected = "Racing";
  c.similar_to = "Drift King";
  a.categories.push_back(c);
  cleanup::GroupRow g;
  g.kind = cleanup::GroupKind::Fix;
  g.keep_id = 4;
  g.keep_name = "K";
  g.keep_filename = "K.pugc";
  g.other_id = 5;
  g.other_name = "O";
  g.other_filename = "O.pugc";
  g.variant_label = "Fix";
  g.archive_original = true;
  a.groups.push_back(g);
  a.first_playlist = true;
  // Fields left unset appear as null instead of being dropped, such as creator and nameContains,
  // and the quotation marks „ “ stay plain UTF-8 without escapes.
  EXPECT_EQ(cleanup::analysis_json(a),
            R"({"mapCount":3,"names":[{"mapId":1,"currentFilename":"a_b.pugc","displayName":"A „B“",)"
            R"("version":"2","creator":null,"category":null,"proposedFilename":"A B v2.pugc","sure":false,)"
            R"("checked":false,"reason":"Who made this map?","storedName":"a","storedVersion":null,)"
            R"("storedCreator":null}],"categories":[{"mapId":2,"name":"Drift","suggested":"Racing",)"
            R"("similarTo":"Drift King","nameContains":null,"preselected":"Racing"}],"groups":[{"kind":"fix",)"
            R"("keepId":4,"keepName":"K","keepFilename":"K.pugc","keepLabel":null,"otherId":5,"otherName":"O",)"
            R"("otherFilename":"O.pugc","otherLabel":null,"variantLabel":"Fix","archiveOriginal":true}],)"
            R"("firstPlaylist":true})");
  // Empty lists are written as [] and not as null.
  EXPECT_EQ(cleanup::analysis_json(cleanup::Analysis{}),
            R"({"mapCount":0,"names":[],"categories":[],"groups":[],"firstPlaylist":false})");
}

}  // namespace
}  // namespace vantrel::test

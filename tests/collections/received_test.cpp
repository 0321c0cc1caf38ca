// The list of received collections and the removal of one: its rows and its
// following playlists go, its picture folder goes (and nothing beside it,
// whatever the catalog names), the user's own maps and playlists stay.
#include <gtest/gtest.h>

#include "collections/received_fixture.hpp"
#include "platform/fault_injection.hpp"
#include "support/log_capture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Names = std::vector<std::string>;

// Adds the picture side to the rows: a collection's folder is named by its uuid below
// `collections` in the data directory. Rows and folders are made independently, so a case can have
// one without the other.
class Received : public test::ReceivedRows {
 protected:
  fs::path pictures() { return b.data_dir() / "collections"; }
  // A picture folder with one picture for the collection's uuid.
  fs::path folder_of(const std::string& uuid) {
    auto f = pictures() / uuid;
    fs::create_directories(f);
    test::write_file(f / "a.png", "png");
    return f;
  }
  std::string s(int64_t id) { return std::to_string(id); }
};

TEST_F(Received, TheListCountsItemsAndPutsTheLatestFirst) {
  const int64_t empty = collection("c-empty", "Empty");
  const int64_t full = collection("c-full", "Full");
  const int64_t same_second = collection("c-same", "Same second");
  // Put all three on one second first, then move one an hour back. "Full" and "Same second" stay
  // tied, so their order can come only from the id.
  sql("UPDATE collections SET imported_at = '2025-01-01 10:00:00'");
  sql("UPDATE collections SET imported_at = '2025-01-01 09:00:00' WHERE id = " + s(empty));
  item(full, 0, "Linked", {.map = alpha, .kind = "'hash'"});
  // A suggestion is not a link yet and counts as missing: of three items one is linked, which
  // gives have 1 and missing 2.
  item(full, 1, "Suggested", {.suggested = beta});
  item(full, 2, "Open");
  auto list = ok("list_collections");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["id"], same_second) << "the same second: the larger id first";
  // Comparing the dumps covers the whole object, so an additional key fails too, and it tells 3
  // from 3.0, which are equal as json values.
  EXPECT_EQ(list[1].dump(), json({{"id", full},
                                  {"uuid", "c-full"},
                                  {"title", "Full"},
                                  {"sender", "Bo"},
                                  {"importedAt", "2025-01-01 10:00:00"},
                                  {"maps", 3},
                                  {"have", 1},
                                  {"missing", 2}})
                                .dump());
  EXPECT_EQ(list[2]["id"], empty);
  // A collection without items has to give real zeros: a null would throw in the conversion to
  // int64_t.
  EXPECT_EQ((std::vector<int64_t>{list[2]["maps"], list[2]["have"], list[2]["missing"]}),
            (std::vector<int64_t>{0, 0, 0}));
}

TEST_F(Received, RemovalTakesTheRowsFollowingPlaylistsAndPicturesAndLeavesTheOwnThings) {
  // The second collection is the control: its row and its picture must outlive the removal of the
  // first.
  const int64_t gone = collection("c-gone");
  const int64_t other = collection("c-other");
  const int64_t i = item(gone, 0, "A", {.map = alpha, .kind = "'hash'"});
  sender_playlist(gone, "Evening", {i});
  const int64_t follows = following(gone, "Follows");
  const int64_t detached = following(gone, "Detached");
  ok("confirm_collection_match", {{"itemId", i}, {"mapId", alpha}});  // fills both
  // Detached only after it was filled, so it holds alpha when the collection goes and has
  // something to keep.
  ok("detach_collection_playlist", {{"playlistId", detached}});
  const fs::path mine = folder_of("c-gone"), theirs = folder_of("c-other");

  EXPECT_TRUE(ok("delete_collection", {{"id", gone}}).is_null());
  EXPECT_EQ(q("SELECT count(*) FROM collections WHERE id = " + s(gone)), 0);
  // Counted without a filter, which works because the other collection has neither items nor
  // sender playlists.
  EXPECT_EQ(q("SELECT count(*) FROM collection_items"), 0);
  EXPECT_EQ(q("SELECT count(*) FROM collection_playlists"), 0);
  EXPECT_EQ(q("SELECT count(*) FROM playlists WHERE id = " + s(follows)), 0);
  // Detached, it is the user's own playlist: it stays, and so does its member, although the item
  // that brought it is gone.
  EXPECT_EQ(members(detached), (std::vector<int64_t>{alpha}));
  EXPECT_EQ(q("SELECT count(*) FROM maps"), 3);
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(theirs / "a.png"));
  EXPECT_EQ(ok("list_collections")[0]["id"], other);
}

TEST_F(Received, AnUnknownIdDeletesNothingAndStillRunsThePlacementSync) {
  collection("c-1");
  // A playlist chosen for the game without its files moved.
  const int64_t list = ok("create_playlist", {{"name", "Chosen"}}).get<int64_t>();
  sql("INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (" + s(list) + ", " + s(alpha) + ", 1)");
  // Set by SQL, so the playlist is active while the files in the folder still have their plain
  // names. The sync then finds a folder that did not match the selection beforehand.
  sql("UPDATE playlists SET active = 1 WHERE id = " + s(list));
  auto log = test::log_during([&] { EXPECT_TRUE(ok("delete_collection", {{"id", 9999}}).is_null()); });
  // This log line is what shows that the sync ran: the answer is null and the rows are unchanged
  // either way. It says that nothing was aligned because the state already did not fit the
  // selection.
  EXPECT_NE(log.find("Nicht angeglichen: der Stand passte schon vorher nicht zur Auswahl"), std::string::npos) << log;
  EXPECT_EQ(q("SELECT count(*) FROM collections"), 1);
}

TEST_F(Received, TheSelectedFollowingPlaylistGoesWithItsCollectionAndTheFolderFollowsOnlyWhenInLine) {
  // The order matters. The first round ends with all three maps back under their plain names,
  // which the second needs as its start; the second leaves the folder with one file.
  for (bool in_line : {true, false}) {
    const int64_t coll = collection(in_line ? "c-in" : "c-out");
    item(coll, 0, "A", {.map = alpha, .kind = "'hash'"});
    const int64_t shown = following(coll, in_line ? "Shown in" : "Shown out");
    sql("INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (" + s(shown) + ", " + s(alpha) + ", 1)");
    ok("select_playlist", {{"selection", shown}});
    // Selecting leaves just the playlist's member in the folder, with its position as a prefix:
    // alpha at position 1 becomes "01 Alpha.pugc".
    ASSERT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"}));
    // Out of line: the playlist got a member whose file was not moved.
    if (!in_line)
      sql("INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (" + s(shown) + ", " + s(beta) + ", 2)");

    ok("delete_collection", {{"id", coll}});
    EXPECT_EQ(q("SELECT count(*) FROM playlists WHERE id = " + s(shown)), 0);
    // The selection falls back to all maps in both rounds, also where the folder is left as it was
    // and still shows one file.
    EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
    if (in_line) {
      EXPECT_EQ(test::file_names_in(ugc), (Names{"Alpha.pugc", "Beta.pugc", "Gamma.pugc"}));
    } else {
      EXPECT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"})) << "out of line before: untouched";
    }
  }
}

TEST_F(Received, APictureFolderThatCannotGoIsLoggedAndTheRemovalSucceeds) {
  const int64_t coll = collection("c-stuck");
  const fs::path folder = folder_of("c-stuck");
  platform::testing::FailureScope scope;
  // One failure is enough: the folder holds a single picture, and a directory with a file in it
  // cannot be removed.
  platform::testing::fail_next(platform::testing::Op::Unlink, EACCES);
  auto warnings = test::warnings_during([&] { EXPECT_TRUE(ok("delete_collection", {{"id", coll}}).is_null()); });
  ASSERT_EQ(warnings.size(), 1u);
  // Checked up to the opening bracket, so the reason after it may be worded in any way.
  EXPECT_NE(warnings[0].find("quorvik_lib::collection_store: Sammlung c-stuck: Bildordner bleibt ("),
            std::string::npos)
      << warnings[0];
  EXPECT_TRUE(fs::exists(folder / "a.png"));
  // The row is gone although the folder stayed: a picture that cannot be deleted must not keep the
  // collection in the list.
  EXPECT_EQ(q("SELECT count(*) FROM collections"), 0);
}

TEST_F(Received, AHostileUuidFromTheCatalogRemovesNoFolder) {
  folder_of("c-keep");
  fs::create_directories(pictures() / "a");
  // A plain file one level down, exactly where the uuid "a/b" would lead if it were joined to the
  // picture folder.
  test::write_file(pictures() / "a" / "b", "kept");
  const std::string long_id(65, 'x');
  // The long name gets a real folder. Without it the check below could not tell a refusal from a
  // removal that found nothing.
  folder_of(long_id);
  // Joined to the picture folder, "." names that folder itself and ".." the data directory above
  // it. c_str() gives the list a single element type, which the loop needs to deduce it.
  for (const std::string uuid : {"", ".", "..", "a/b", long_id.c_str()}) {
    sql("INSERT INTO collections (uuid, title, scope) VALUES ('" + uuid + "', 'Hostile', 'library')");
    const int64_t id = q("SELECT max(id) FROM collections");
    auto warnings = test::warnings_during([&] { EXPECT_TRUE(ok("delete_collection", {{"id", id}}).is_null()); });
    // Exactly one warning per uuid: the folder is refused aloud, while the command itself still
    // succeeds.
    ASSERT_EQ(warnings.size(), 1u) << "uuid " << uuid;
    EXPECT_NE(warnings[0].find("Sammlung " + uuid + ": Bildordner bleibt ("), std::string::npos) << warnings[0];
    EXPECT_TRUE(fs::exists(b.catalog()));
    EXPECT_TRUE(fs::exists(pictures() / "c-keep" / "a.png")) << "uuid " << uuid;
    EXPECT_TRUE(fs::exists(pictures() / "a" / "b"));
    EXPECT_TRUE(fs::exists(pictures() / long_id / "a.png"));
  }
}

TEST_F(Received, ALinkInThePlaceOfThePictureFolderGoesAsALink) {
  const int64_t coll = collection("c-link");
  // The target lies outside the picture folder, so a removal that followed the link would take a
  // file that belongs to no collection.
  const fs::path elsewhere = b.temp().path() / "elsewhere";
  fs::create_directories(elsewhere);
  test::write_file(elsewhere / "precious.txt", "mine");
  // folder_of() is not used here, so the parent of the link has to be made first.
  fs::create_directories(pictures());
  fs::create_directory_symlink(elsewhere, pictures() / "c-link");
  ok("delete_collection", {{"id", coll}});
  // symlink_status looks at the link itself. Plain exists() follows it and would also be false for
  // a link left behind with its target deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(pictures() / "c-link")));
  EXPECT_TRUE(fs::exists(elsewhere / "precious.txt"));
}

}  // namespace
}  // namespace vantrel

// `receive_collection` through the bridge: its answer, and the placement
// sync when a playlist that follows the collection is what the game shows.
#include <gtest/gtest.h>

#include <fstream>

#include "collections/collection.hpp"
#include "collections/export_fixture.hpp"
#include "db/playlists.hpp"
#include "library/hash.hpp"
#include "support/log_capture.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Names = std::vector<std::string>;

// The receiver's library of three maps in the UGC folder, a sender who has
// two of them in a playlist, and that playlist followed and shown in game.
class ReceiveCommand : public test::UgcBridgeTest {
 protected:
  // Sets up two catalogs: the receiver's, filled by a scan of real files, and the sender's in a
  // directory of its own. Beta is in the sender's library but not in the playlist, so the first
  // export carries Alpha alone.
  void SetUp() override {
    UgcBridgeTest::SetUp();
    scanned_maps({"Alpha", "Beta", "Gamma"});

    fs::create_directories(b.temp().path() / "sender");
    sender = test::ok(db::Db::open(b.temp().path() / "sender" / "catalog.db"));
    auto g = test::ok(sender->lock());
    // The file is called A.pugc here and Alpha.pugc at the receiver, so the hash is what ties the
    // two together as the same map.
    const int64_t alpha = test::insert_map(g.conn(), {.file = "A.pugc", .display = "Alpha", .hash = hash::sha256_hex("Alpha")});
    beta = test::insert_map(g.conn(), {.file = "B.pugc", .display = "Beta", .hash = hash::sha256_hex("Beta")});
    list = test::ok(db::create_playlist(g.conn(), "Maps"));
    test::ok(db::add_to_playlist(g.conn(), list, {alpha}));
  }

  // Exports the sender's playlist as it stands at this moment. The counter gives each state its
  // own file, so a later export does not overwrite an earlier one.
  fs::path exported() {
    auto dest = b.temp().path() / ("state" + std::to_string(++states) + ".vantrel");
    test::ok(collection::export_collection(*sender, {collection::Selection::Kind::Playlists, {list}}, "Title",
                                           std::string("Alice"), dest));
    return dest;
  }
  json receive(const fs::path& file) { return ok("receive_collection", {{"path", file.string()}, {"ownPlaylists", false}}); }
  // Changes only the sender's catalog; the receiver learns of it with the next export that is
  // received.
  void sender_adds_beta() {
    auto g = test::ok(sender->lock());
    test::ok(db::add_to_playlist(g.conn(), list, {beta}));
  }
  // Receives the first state and shows its following playlist in game.
  void follow_and_select() {
    receive(exported());
    // Receiving creates the playlist under the sender's list name and the sender's name, so its id
    // has to be looked up.
    ok("select_playlist", {{"selection", q("SELECT id FROM playlists WHERE name = 'Maps · from Alice'")}});
    ASSERT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"}));
    ASSERT_EQ(test::file_names_in(ugc / "_Standby"), (Names{"Beta.pugc", "Gamma.pugc"}));
  }

  std::shared_ptr<db::Db> sender;
  int64_t beta = 0, list = 0;
  int states = 0;
};

// Alpha is matched at once, so it counts under "have" and not under "possible". The whole summary
// is compared, so an extra or missing field would fail as well.
TEST_F(ReceiveCommand, AnswersTheSummaryAndRefusesAFileThatIsNoCollection) {
  const json first = receive(exported());
  EXPECT_EQ(first.dump(), json::parse(R"({"collectionId":1,"updated":false,"maps":1,"have":1,"possible":0,"missing":0,
                                          "newCategories":[]})")
                              .dump());
  const fs::path bogus = b.temp().path() / "bogus.vantrel";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(bogus) << "not a zip";
  EXPECT_EQ(refused("receive_collection", {{"path", bogus.string()}, {"ownPlaylists", false}}),
            "This is not a Vantrel collection, or the file is damaged.");
  // The file is just as bad as before, but the message is about the missing argument, so arguments
  // are checked before the file is read.
  EXPECT_NE(refused("receive_collection", {{"path", bogus.string()}}).find("ownPlaylists"), std::string::npos);
}

// The second state of the same playlist brings Beta. The folder fitted the selection before, so
// the sync moves Beta in as number 02 and leaves Gamma on standby.
TEST_F(ReceiveCommand, NewlyMatchedMapsOfTheShownPlaylistReachTheGameWhenTheFolderWasInLine) {
  follow_and_select();
  sender_adds_beta();
  receive(exported());
  EXPECT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc", "02 Beta.pugc"}));
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), (Names{"Gamma.pugc"}));
}

TEST_F(ReceiveCommand, NothingMovesWhenTheFolderWasOutOfLineBefore) {
  // The following playlist chosen for the game without its files moved.
  receive(exported());
  // Marks the playlist as chosen in the catalog alone: the folder still holds all three files
  // without numbers, so it does not fit the selection.
  sql("UPDATE playlists SET active = 1 WHERE name = 'Maps · from Alice'");
  sender_adds_beta();
  // Exported before the capture begins, so the log holds only what receiving writes.
  const fs::path next = exported();
  const std::string log = test::log_during([&] { receive(next); });
  EXPECT_NE(log.find("quorvik_lib::placement: Nicht angeglichen: der Stand passte schon vorher nicht zur Auswahl"),
            std::string::npos)
      << log;
  EXPECT_EQ(test::file_names_in(ugc), (Names{"Alpha.pugc", "Beta.pugc", "Gamma.pugc"}));
  // The catalog goes ahead without the files: the following playlist has both Alpha and Beta,
  // although nothing in the folder was moved or renamed.
  EXPECT_EQ(q("SELECT COUNT(*) FROM playlist_maps pm JOIN playlists p ON p.id = pm.playlist_id "
              "WHERE p.collection_id IS NOT NULL"),
            2);
}

}  // namespace
}  // namespace vantrel

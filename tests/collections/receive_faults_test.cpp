// A receive that fails changes nothing: neither the collection tables nor
// the collection's picture folder, and no work folder stays behind; a
// hostile file never gets past the reader.
#include <gtest/gtest.h>

#include <cerrno>

#include "collections/receive_fixture.hpp"
#include "platform/fault_injection.hpp"
#include "support/hostile_corpus.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::testing::Op;
using test::hash_of;
using test::ok;

// A collection received once, and the sender's next state of it with two
// more pictures, one of them shared by two maps.
class ReceiveFaults : public test::ReceiveTest {
 protected:
  void SetUp() override {
    ReceiveTest::SetUp();
    const int64_t a = add({.file = "A.pugc", .display = "A", .hash = hash_of("a")});
    const int64_t b = add({.file = "B.pugc", .display = "B", .hash = hash_of("b"), .original = "b.pugc"});
    picture(a, "a.png", test::png_of_size(2, 2, "a"));
    picture(b, "b.png", test::png_of_size(2, 2, "b"));
    list = playlist("Maps", {a, b});
    own_map({.file = "MA.pugc", .hash = hash_of("a")});
    own_map({.file = "MB.pugc", .original = "b.pugc"});
    receive(exported(playlists({list})));
    picture(a, "c.png", test::png_of_size(2, 2, "c"));
    picture(b, "c.png", test::png_of_size(2, 2, "c"));
    picture(b, "d.jpg", test::jpeg_of_size(2, 2, "d"));
    next = exported(playlists({list}));
    before = catalog_state();
    files = picture_files();
  }

  void expect_unchanged(const std::string& what) {
    EXPECT_EQ(catalog_state(), before) << what;
    EXPECT_EQ(picture_files(), files) << what;
  }

  int64_t list = 0;
  fs::path next;
  std::vector<std::string> before, files;
};

TEST_F(ReceiveFaults, AFailureAtAnyStepLeavesTheTablesAndThePictureFolderAsBefore) {
  struct Case {
    const char* what;
    std::function<void()> arm;
  };
  const Case cases[] = {
      {"a picture that cannot be written", [] { platform::testing::fail_next(Op::Write, ENOSPC, 1); }},
      {"the unpacked pictures that cannot be made durable", [] { platform::testing::fail_next(Op::Fsync, EIO); }},
      {"a move into the folder after one was added", [] { platform::testing::fail_next(Op::Rename, EACCES, 2); }},
      {"the folder that cannot be synced after the moves", [] { platform::testing::fail_next(Op::Fsync, EIO, 1); }},
      {"a catalog error inside the transaction",
       [this] {
         own_sql("CREATE TEMP TRIGGER refuse BEFORE INSERT ON collection_item_images "
                 "WHEN (SELECT COUNT(*) FROM collection_item_images) >= 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
       }},
  };
  for (const auto& c : cases) {
    platform::testing::FailureScope scope;
    c.arm();
    auto r = collection_store::receive(*own, next, collections, false);
    EXPECT_FALSE(r.ok()) << c.what;
    own_sql("DROP TRIGGER IF EXISTS temp.refuse");
    expect_unchanged(c.what);
  }
  // And then it goes through: the new pictures are there, the spare none.
  platform::testing::clear_failures();
  receive(next);
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM collection_item_images"), 5);
  EXPECT_EQ(picture_files().size(), 1u + 4u);
}

TEST_F(ReceiveFaults, AFolderThatHasAPictureAlreadyKeepsItsFile) {
  // A crash after a move and before the commit left a file of the next
  // state; the receive takes it as its own and removes nothing it names.
  const std::string c = test::png_of_size(2, 2, "c");
  test::write_file(collections / uuid() / (hash_of(c) + ".png"), c);
  test::write_file(collections / (uuid() + ".new") / "left.png", "from a crash");
  receive(next);
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM collection_item_images"), 5);
  for (const auto& path : rows("SELECT path FROM collection_item_images")) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(picture_files().size(), 1u + 4u);
}

TEST_F(ReceiveFaults, PicturesNoRowNamesAreRemovedAfterTheCommit) {
  // The sender takes every picture away: the folder stays, empty.
  with([](db::Conn& conn) { ok(conn.exec("DELETE FROM screenshots")); });
  receive(exported(playlists({list})));
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM collection_item_images"), 0);
  EXPECT_EQ(picture_files(), (std::vector<std::string>{uuid()}));
}

TEST_F(ReceiveFaults, NoHostileFileChangesTheCatalogOrTheCollectionsFolder) {
  for (const auto& h : test::hostile_corpus()) {
    const fs::path file = dir / (h.name + ".vantrel");
    test::write_file(file, h.bytes);
    auto r = collection_store::receive(*own, file, collections, true);
    EXPECT_FALSE(r.ok()) << h.name;
    expect_unchanged(h.name);
  }
}

}  // namespace
}  // namespace vantrel

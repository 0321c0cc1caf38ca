// `process_inbox_file` through the bridge: the reader of its request, and the
// placement around the take-over.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/db.hpp"
#include "db/playlists.hpp"
#include "library/placement.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends process_inbox_file through the bridge and checks the refusal texts and the place where an
// accepted file ends up. An environment variable points the program at the fixture's inbox for the
// length of one test. process() wraps the fields as the command's `request` argument, and
// catalog() reaches the running app's own database, so a test can set up a playlist without a
// command.
class ProcessInboxFile : public test::UgcBridgeTest {
 protected:
  void SetUp() override {
    UgcBridgeTest::SetUp();
    fs::create_directories(inbox);
    ::setenv("QUORVIK_INBOX_FOLDER", inbox.c_str(), 1);
  }
  // The environment belongs to the whole process, so a value left behind would reach the tests
  // that run later.
  void TearDown() override {
    ::unsetenv("QUORVIK_INBOX_FOLDER");
    UgcBridgeTest::TearDown();
  }
  json process(json request) { return json{{"request", std::move(request)}}; }
  db::Db& catalog() { return *b.bridge().app()->db; }

  // Uses the inherited `b`, which is built before this initialiser runs.
  fs::path inbox = b.temp().path() / "inbox";
};

TEST_F(ProcessInboxFile, TheRequestIsReadStrictly) {
  // The source is a real file, so each refusal below comes from the request and not from a missing
  // download.
  test::write_file(inbox / "dl.pugc", "bytes");
  const std::string source = (inbox / "dl.pugc").string();
  const std::string prefix = "invalid args `request` for command `process_inbox_file`: ";
  struct Case {
    json request;
    std::string text;
  };
  // The value 9223372036854775808 is 2^63, one more than an int64_t holds. The suffix u keeps it
  // an unsigned integer in the JSON, so the range is refused and not the type.
  const Case cases[] = {
      {{{"targetFilename", "A.pugc"}}, prefix + "missing field `sourcePath`"},
      {{{"sourcePath", source}}, prefix + "missing field `targetFilename`"},
      {{{"sourcePath", source}, {"targetFilename", "A.pugc"}, {"versionOf", 1.5}},
       prefix + "invalid type: floating point `1.5`, expected i64"},
      {{{"sourcePath", source}, {"targetFilename", "A.pugc"}, {"playlistId", 9223372036854775808u}},
       prefix + "invalid value: integer `9223372036854775808`, expected i64"},
      {{{"sourcePath", source}, {"targetFilename", "A.pugc"}, {"oldVersion", "keep"}},
       prefix + "unknown variant `keep`, expected `archive` or `delete`"},
      {{{"sourcePath", source}, {"targetFilename", "A.pugc"}, {"tags", "Fun"}},
       prefix + "invalid type: string \"Fun\", expected a sequence"},
      // With versionOf an empty target name is valid: the map is what is missing.
      {{{"sourcePath", source}, {"targetFilename", ""}, {"versionOf", 99}}, "Map 99 not found."},
  };
  for (const Case& c : cases) EXPECT_EQ(refused("process_inbox_file", process(c.request)), c.text) << c.request;
  // The refused requests must leave the download in place; the accepted request below takes this
  // same file.
  EXPECT_TRUE(fs::exists(inbox / "dl.pugc"));
  // Unknown keys are ignored.
  auto id = ok("process_inbox_file", process({{"sourcePath", source}, {"targetFilename", "A.pugc"}, {"x", 1}}));
  EXPECT_TRUE(id.is_number_integer());
}

// A map outside the selection goes to _Standby only when the folder matched
// the selection before the take-over.
TEST_F(ProcessInboxFile, PlacementFollowsOnlyAnAlignedFolder) {
  test::write_file(ugc / "Alpha.pugc", "alpha");
  test::write_file(ugc / "Bravo.pugc", "bravo");
  // Enters both files in the catalog, so that the query below finds Alpha's id.
  ok("rescan_library");
  int64_t alpha = q("SELECT id FROM maps WHERE filename = 'Alpha.pugc'");
  // Makes a playlist with Alpha alone the active selection, which leaves Bravo outside it. A
  // failing step returns its status early, and the assertion then ends the test.
  ASSERT_TRUE(catalog().with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(int64_t list, db::create_playlist(c, "Mine"));
    VT_TRY(db::add_to_playlist(c, list, {alpha}));
    return db::activate_playlist(c, list);
  }).ok());

  // Bravo still lies in the game: not aligned, nothing moves.
  test::write_file(inbox / "Charlie.pugc", "charlie");
  ok("process_inbox_file", process({{"sourcePath", (inbox / "Charlie.pugc").string()}, {"targetFilename", "Charlie.pugc"}}));
  // Charlie is outside the selection as well, but stays in the game's folder because Bravo does.
  EXPECT_TRUE(fs::exists(ugc / "Charlie.pugc"));
  EXPECT_TRUE(fs::exists(ugc / "Bravo.pugc"));

  // Brings the folder in line with the selection. Delta then arrives in an aligned folder, and the
  // same kind of request has the other outcome.
  ASSERT_TRUE(placement::align(catalog(), ugc).ok());
  EXPECT_TRUE(placement::is_aligned(catalog(), ugc));
  test::write_file(inbox / "Delta.pugc", "delta");
  ok("process_inbox_file", process({{"sourcePath", (inbox / "Delta.pugc").string()}, {"targetFilename", "Delta.pugc"}}));
  EXPECT_TRUE(fs::exists(ugc / "_Standby" / "Delta.pugc"));
  // The row must agree with the place on disk.
  EXPECT_EQ(q("SELECT standby FROM maps WHERE filename = 'Delta.pugc'"), 1);
}

}  // namespace
}  // namespace vantrel::inbox

// The trash and archive commands through the bridge: the re-sync after a
// move, the purge switch, and the rescan that folds `_Papierkorb` and purges.
#include <gtest/gtest.h>

#include "support/desktop_trash.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the trash and archive commands by name, the way a caller outside the library would, and
// checks each effect twice: in the folders on disk and in the catalog rows. Successful calls go
// through ok(), which hands back the command's JSON result, and refusals through refused(), which
// hands back the error text. The catalog is read with q() and changed behind the commands' back
// with sql(), for instance to age a trashed map.
class TrashCommands : public test::UgcBridgeTest {
 protected:
  void SetUp() override {
    UgcBridgeTest::SetUp();
    test::desktop_trash_home();
  }
  int64_t id_of(const std::string& file) { return q("SELECT id FROM maps WHERE filename = '" + file + "'"); }
};

TEST_F(TrashCommands, ARestoredMapIsPlacedByTheReSync) {
  test::write_file(ugc / "Alpha.pugc", "A");
  test::write_file(ugc / "Bravo.pugc", "B");
  ok("rescan_library");
  int64_t list = ok("create_playlist", {{"name", "Only Alpha"}});
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {id_of("Alpha.pugc")}}});
  // With only Alpha selected, Bravo has to leave the UGC folder for _Standby, which gives the
  // later moves a parked map to start from.
  ok("select_playlist", {{"selection", list}});
  ASSERT_EQ(test::file_names_in(ugc / "_Standby"), std::vector<std::string>{"Bravo.pugc"});
  int64_t bravo = id_of("Bravo.pugc");
  EXPECT_EQ(ok("trash_map", {{"id", bravo}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc / "_Trash"), std::vector<std::string>{"Bravo.pugc"});
  EXPECT_EQ(ok("restore_map", {{"id", bravo}}), nullptr);
  // Back in the UGC folder, then parked again: the game sees only Alpha.
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), std::vector<std::string>{"Bravo.pugc"});
  EXPECT_EQ(ok("archive_map", {{"id", bravo}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc / "_Archive"), std::vector<std::string>{"Bravo.pugc"});
  EXPECT_EQ(ok("unarchive_map", {{"id", bravo}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), std::vector<std::string>{"Bravo.pugc"});
  EXPECT_EQ(refused("trash_map", {{"id", 999}}), "Map 999 not found.");
}

TEST_F(TrashCommands, PurgeSwitchAndTheRescan) {
  EXPECT_EQ(ok("get_trash_auto_purge"), false);
  EXPECT_EQ(ok("set_trash_auto_purge", {{"on", true}}), nullptr);
  EXPECT_EQ(ok("get_trash_auto_purge"), true);
  EXPECT_EQ(ok("set_trash_auto_purge", {{"on", false}}), nullptr);
  EXPECT_EQ(q("SELECT COUNT(*) FROM settings WHERE key = 'trash.auto_purge'"), 0);  // the row goes, no "0"

  test::write_file(ugc / "Old.pugc", "OLD");
  test::write_file(ugc / "Fresh.pugc", "FRESH");
  ok("rescan_library");
  ok("trash_map", {{"id", id_of("Old.pugc")}});
  ok("trash_map", {{"id", id_of("Fresh.pugc")}});
  // The move stamps the present time, so the row is aged afterwards; Fresh keeps its new date and
  // must survive the purge.
  sql("UPDATE maps SET trashed_at = '2001-01-01T00:00:00Z' WHERE filename = 'Old.pugc'");
  // A trash folder of the former name is folded in by the rescan.
  test::write_file(ugc / "_Papierkorb" / "Stray.pugc", "STRAY");
  ok("set_trash_auto_purge", {{"on", true}});
  ok("rescan_library");
  EXPECT_EQ(q("SELECT COUNT(*) FROM maps WHERE filename = 'Old.pugc'"), 0);
  EXPECT_EQ(q("SELECT COUNT(*) FROM maps WHERE filename = 'Fresh.pugc'"), 1);
  EXPECT_FALSE(fs::exists(ugc / "_Papierkorb"));
  // Stray has no row in maps and so no date to judge by: the purge leaves it in _Trash.
  EXPECT_EQ(test::file_names_in(ugc / "_Trash"), (std::vector<std::string>{"Fresh.pugc", "Stray.pugc"}));

  json emptied = ok("empty_trash");
  // Only Fresh counts as deleted. Stray is swept from the folder as well, but the number counts
  // maps, not files.
  EXPECT_EQ(emptied["deleted"], 1);
  EXPECT_EQ(emptied["problems"], json::array());
  EXPECT_TRUE(test::file_names_in(ugc / "_Trash").empty());
  EXPECT_EQ(ok("empty_trash"), json::parse(R"({"deleted":0,"problems":[]})"));
}

}  // namespace
}  // namespace vantrel

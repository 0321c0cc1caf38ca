// The rename, history and version commands through the bridge, as the
// interface calls them: their JSON and their texts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/language.hpp"
#include "db/db.hpp"
#include "library/hash.hpp"
#include "support/bridge_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives a small library through named commands with JSON arguments and checks the replies, the
// files left on disk and the refusal texts. Each test writes a file into the UGC folder and calls
// rescan_library first, so that map 1 exists before any command names it; sql() then sets up
// states directly in the catalog. Refusal texts follow the language set at the time of the call.
// Later steps in a test build on the state left by earlier ones, so their order matters.
class MapCommands : public test::UgcBridgeTest {};

TEST_F(MapCommands, RenamePreviewApplyHistoryAndRestore) {
  test::write_file(ugc / "arena.pugc", "A");
  ok("rescan_library");
  // The proposal is put together from both columns: “Sky Arena” and “Bob” give “Sky Arena -
  // Bob.pugc”. No WHERE is needed, since the library holds one map.
  sql("UPDATE maps SET display_name = 'Sky Arena', creator = 'Bob'");
  EXPECT_EQ(ok("preview_rename_map", {{"id", 1}}),
            json::parse(R"({"currentFilename":"arena.pugc","proposedFilename":"Sky Arena - Bob.pugc",
                            "changes":true,"conflict":null})"));
  EXPECT_EQ(ok("apply_rename_map", {{"id", 1}}), "Sky Arena - Bob.pugc");
  EXPECT_EQ(test::file_names_in(ugc), std::vector<std::string>{"Sky Arena - Bob.pugc"});

  // Exactly one entry shows that the preview recorded nothing and the rename recorded itself once.
  json history = ok("list_filename_history", {{"mapId", 1}});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["oldFilename"], "arena.pugc");
  EXPECT_EQ(history[0]["newFilename"], "Sky Arena - Bob.pugc");
  EXPECT_EQ(history[0]["source"], "smart_rename");
  EXPECT_EQ(history[0]["withoutNumber"], true);

  // Only a name from the map's own history is accepted. arena.pugc is there as the old name of the
  // rename above, so this step has to come after it.
  EXPECT_EQ(ok("restore_filename", {{"mapId", 1}, {"filename", "arena.pugc"}}), "arena.pugc");
  EXPECT_EQ(test::file_names_in(ugc), std::vector<std::string>{"arena.pugc"});
  // The restore is recorded as well and is listed ahead of the older smart_rename entry.
  EXPECT_EQ(ok("list_filename_history", {{"mapId", 1}})[0]["source"], "restore");
  // An unknown map has an empty history, not a refusal as in the cases below.
  EXPECT_EQ(ok("list_filename_history", {{"mapId", 99}}), json::array());

  struct Case {
    const char* name;
    json args;
    const char* en;
    // Null where the text is checked in English only; the loop then skips the German call.
    const char* de;
  };
  const Case cases[] = {
      {"preview_rename_map", {{"id", 99}}, "This map is no longer in the library.",
       "Diese Map ist nicht mehr in der Library."},
      {"apply_rename_map", {{"id", 99}}, "This map is no longer in the library.",
       "Diese Map ist nicht mehr in der Library."},
      {"restore_filename", {{"mapId", 1}, {"filename", "nope.pugc"}}, "“nope.pugc” is not a previous name of this map.",
       "„nope.pugc“ ist kein früherer Name dieser Map."},
      {"restore_filename", {{"mapId", 1}}, "invalid args `filename` for command `restore_filename`: command "
       "restore_filename missing required key filename", nullptr},
  };
  for (const auto& c : cases) {
    // Set again in each round, because the previous case may have left German behind.
    set_lang(Lang::En);
    EXPECT_EQ(refused(c.name, c.args), c.en);
    if (c.de) {
      set_lang(Lang::De);
      EXPECT_EQ(refused(c.name, c.args), c.de);
    }
  }
}

// A display name can be longer than any file name: the previews offer such
// a name with the reason the rename gives, and the rename refuses it.
TEST_F(MapCommands, ProposalsTheRenameWouldRefuseCarryItsReason) {
  test::write_file(ugc / "arena.pugc", "A");
  ok("rescan_library");
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "漢";  // 100 characters, 300 bytes
  // The two cases meet different limits. 300 letters also exceed 255 bytes, yet the plain “too
  // long” is expected, so that check has to win; 100 CJK characters pass it and fail on their
  // bytes alone.
  const struct {
    std::string display;
    std::string reason;
  } cases[] = {
      {std::string(300, 'x'), "too long"},
      {cjk, "too long for the file system (255 bytes max)"},
  };
  for (const auto& c : cases) {
    ok("update_map_metadata", {{"id", 1}, {"update", {{"displayName", c.display}}}});
    const std::string proposed = c.display + ".pugc";
    // The refusal quotes a shortened name, while proposedFilename must still carry the full one.
    const std::string refusal = "Invalid file name “" + error::shortened(proposed) + "”: " + c.reason;
    json one = ok("preview_rename_map", {{"id", 1}});
    EXPECT_EQ(one["proposedFilename"], proposed);
    EXPECT_EQ(one["conflict"], refusal);
    json many = ok("preview_rename_many", {{"ids", {1}}});
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(many[0]["problem"], refusal) << many.dump().substr(0, 300);
    EXPECT_EQ(refused("apply_rename_map", {{"id", 1}}), refusal);
    EXPECT_EQ(test::file_names_in(ugc), std::vector<std::string>{"arena.pugc"});
  }
}

TEST_F(MapCommands, VersionListActivateAndDelete) {
  test::write_file(ugc / "Arena v2.pugc", "TWO");
  ok("rescan_library");
  test::write_file(ugc / "_Archive" / "Arena v2 [1].pugc", "ONE");
  // The hash is taken from the same bytes as the file written above. file_size is left out, which
  // is why the list reports a null fileSize for this version.
  sql("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename, added_at) VALUES "
      "(1, '" + hash::sha256_hex("ONE") + "', '1', 'filename', 'Arena v2 [1].pugc', '2020-01-01 00:00:00')");
  json list = ok("list_map_versions", {{"mapId", 1}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["isCurrent"], true);
  EXPECT_EQ(list[0]["storedFilename"], nullptr);
  EXPECT_EQ(list[1]["storedFilename"], "Arena v2 [1].pugc");
  EXPECT_EQ(list[1]["fileSize"], nullptr);
  std::vector<std::string> keys;
  // A plain json object sorts its keys, so the raw body is parsed as ordered_json to check the
  // order in which they were sent.
  auto ordered = nlohmann::ordered_json::parse(b.call("list_map_versions", {{"mapId", 1}}).body);
  for (auto it = ordered[1].begin(); it != ordered[1].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "mapId", "fileHash", "fileSize", "fileMtime", "versionLabel",
                                            "labelSource", "originalFilename", "storedFilename", "isCurrent",
                                            "addedAt"}));
  EXPECT_EQ(ok("list_map_versions", {{"mapId", 99}}), json::array());

  // Activation swaps the roles but not the ids: afterwards `current` names the displaced version,
  // which is what makes deleting it below acceptable.
  int64_t current = list[0]["id"], kept = list[1]["id"];
  EXPECT_EQ(refused("activate_map_version", {{"versionId", current}}), "This version is already the current one.");
  EXPECT_EQ(ok("activate_map_version", {{"versionId", kept}}), nullptr);
  // The name is asked from the map, so the check on the contents holds whatever name activation
  // gave the file.
  EXPECT_EQ(test::read_file(ugc / ok("get_local_map", {{"id", 1}})["filename"].get<std::string>()), "ONE");
  list = ok("list_map_versions", {{"mapId", 1}});
  EXPECT_EQ(list[0]["id"], kept);
  ASSERT_TRUE(list[1]["storedFilename"].is_string());

  EXPECT_EQ(ok("delete_map_version", {{"versionId", current}}), nullptr);
  // Empty only if activation took ONE out of _Archive and the deletion removed the displaced TWO.
  EXPECT_TRUE(test::file_names_in(ugc / "_Archive").empty());
  set_lang(Lang::De);
  // The row outlives its file: a second deletion is told that the file is gone, while the unknown
  // id 77 is not found at all.
  EXPECT_EQ(refused("delete_map_version", {{"versionId", current}}), "Die Datei dieser Version ist schon gelöscht.");
  EXPECT_EQ(refused("delete_map_version", {{"versionId", 77}}), "Version 77 nicht gefunden.");
  EXPECT_EQ(refused("activate_map_version", {{"versionId", 77}}), "Version 77 nicht gefunden.");
}

}  // namespace
}  // namespace vantrel

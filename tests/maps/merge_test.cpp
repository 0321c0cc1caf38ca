// Merging two maps as versions through the bridge: the preview's choice and
// lost texts, the merge's moves, its undo (also after the library moved on),
// and a hand-merge list from outside that must change nothing.
#include <gtest/gtest.h>

#include "core/language.hpp"
#include "support/catalog_fixtures.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts two scanned files with known tags and notes through preview, merge and undo, and checks
// catalog rows, folders and the list of merges kept in the settings. A merge adds an entry to that
// list and an undo looks it up by the id of the map that went away, so a merge has to come before
// its undo. merges() and store() read and overwrite the list directly, which lets a test hand the
// undo an altered entry. state() gathers the tables and folders compared around a refused undo.
class Merge : public test::UgcBridgeTest {
 protected:
  // Two versions of one map: "Arena v1" (older) and "Arena v2".
  void SetUp() override {
    // Comes first because the lines after it already use the base class's folder and bridge.
    UgcBridgeTest::SetUp();
    // The two contents must differ: a merge of maps with the same bytes is refused, as the last
    // test shows.
    test::write_file(ugc / "Arena v1.pugc", "ONE");
    test::write_file(ugc / "Arena v2.pugc", "TWO");
    ok("rescan_library");
    old_id = q("SELECT id FROM maps WHERE filename = 'Arena v1.pugc'");
    new_id = q("SELECT id FROM maps WHERE filename = 'Arena v2.pugc'");
    // “Night” and “night” count as one tag, so a merge should add only “Rain”. The notes are set
    // on the older map alone, which means they can move over without displacing others.
    sql("UPDATE maps SET tags = '[\"Night\"]' WHERE id = " + std::to_string(new_id));
    sql("UPDATE maps SET tags = '[\"night\",\"Rain\"]', notes = 'old notes' WHERE id = " + std::to_string(old_id));
  }
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (const char* t : {"maps", "map_versions", "playlist_maps", "settings", "screenshots"})
      for (auto& r : test::sql_rows(b.catalog(), std::string("SELECT * FROM ") + t + " ORDER BY rowid"))
        out.push_back(std::string(t) + ": " + r);
    // The folders are listed as well as the rows, since a merge moves files and an undo that
    // stopped halfway could leave the catalog untouched but a file misplaced. Names are compared
    // here, not contents.
    for (const auto& folder : {ugc, ugc / "_Archive", ugc / "_Standby"})
      for (const auto& n : test::file_names_in(folder)) out.push_back(folder.string() + "/" + n);
    return out;
  }
  // A missing setting reads as an empty list. Text that is not JSON makes the parse throw, so this
  // must not be called while such text is stored.
  json merges() { return json::parse(test::sql_text(b.catalog(), "SELECT value FROM settings WHERE key = 'versions.hand_merges'").value_or("[]")); }
  void store(const json& list) {
    // An UPDATE changes nothing when the key has no row, so a merge must have written the list
    // first. The JSON is placed between single quotes as it is and must not contain one itself.
    sql("UPDATE settings SET value = '" + list.dump() + "' WHERE key = 'versions.hand_merges'");
  }
  int64_t old_id = 0, new_id = 0;
};

TEST_F(Merge, PreviewKeepsTheNewerVersion) {
  json p = ok("preview_version_merge", {{"a", old_id}, {"b", new_id}});
  EXPECT_EQ(p["keepId"], new_id);
  EXPECT_EQ(p["goneId"], old_id);
  EXPECT_EQ(p["keepLabel"], "2");
  // Nothing is lost yet: the newer map has no notes of its own, so the older map's notes find a
  // free place.
  EXPECT_EQ(p["lost"], json::array());
  // Now both maps have notes and the older ones would be dropped. The ratings are equal, so they
  // are not reported. The next call also swaps a and b, which must not change the choice.
  sql("UPDATE maps SET notes = 'new notes', rating = 3 WHERE id = " + std::to_string(new_id));
  sql("UPDATE maps SET rating = 3 WHERE id = " + std::to_string(old_id));
  EXPECT_EQ(ok("preview_version_merge", {{"a", new_id}, {"b", old_id}})["lost"], json({"notes"}));
  // 10 is compared as a number.
  sql("UPDATE maps SET version = '1.10' WHERE id = " + std::to_string(old_id));
  // As text “1.10” comes before “1.2”, but by parts 10 is greater than 2, so the map that was the
  // older one is now kept.
  sql("UPDATE maps SET version = '1.2' WHERE id = " + std::to_string(new_id));
  sql("DELETE FROM map_versions");
  EXPECT_EQ(ok("preview_version_merge", {{"a", old_id}, {"b", new_id}})["keepId"], old_id);
  // A part written "+3" is no number in the preview (the cleanup analysis
  // reads it as 3): the labels decide, "2" after "+3" in byte order.
  sql("UPDATE maps SET version = '+3' WHERE id = " + std::to_string(old_id));
  // In bytes “+” is 0x2B and “2” is 0x32, so “+3” sorts first and “2” wins. Read as the number 3,
  // it would have won instead.
  sql("UPDATE maps SET version = '2' WHERE id = " + std::to_string(new_id));
  EXPECT_EQ(ok("preview_version_merge", {{"a", old_id}, {"b", new_id}})["keepId"], new_id);
  EXPECT_EQ(refused("preview_version_merge", {{"a", old_id}, {"b", old_id}}), "Please pick a different map.");
  // A variant label on one of the two maps is enough to refuse the pair.
  sql("UPDATE maps SET variant_label = 'Night' WHERE id = " + std::to_string(old_id));
  EXPECT_EQ(refused("preview_version_merge", {{"a", old_id}, {"b", new_id}}),
            "A variant or fix can't be merged as a version — only versions of the same map.");
}

TEST_F(Merge, MergeAndUndo) {
  // Only the map that will go away is in the playlist, so the entry found for the kept map after
  // the merge can come from nowhere else.
  int64_t list = ok("create_playlist", {{"name", "Evening"}});
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {old_id}}});
  EXPECT_EQ(ok("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc), std::vector<std::string>{"Arena v2.pugc"});
  // The archived file takes the kept map's name plus its own version in brackets: “Arena v1.pugc”
  // becomes “Arena v2 [1].pugc”.
  EXPECT_EQ(test::file_names_in(ugc / "_Archive"), std::vector<std::string>{"Arena v2 [1].pugc"});
  EXPECT_EQ(q("SELECT COUNT(*) FROM maps"), 1);
  json kept = ok("get_local_map", {{"id", new_id}});
  EXPECT_EQ(kept["tags"], json({"Night", "Rain"}));
  EXPECT_EQ(kept["notes"], "old notes");
  // The kept map's own version and the one merged in.
  EXPECT_EQ(ok("list_map_versions", {{"mapId", new_id}}).size(), 2u);
  EXPECT_EQ(q("SELECT COUNT(*) FROM playlist_maps WHERE map_id = " + std::to_string(new_id)), 1);
  EXPECT_EQ(merges().size(), 1u);

  // The undo is asked for by the id of the map that vanished, and that map returns under the same
  // id with its own tags, “night” included. The kept map loses what it had taken over: “Rain” and
  // the place in the playlist.
  EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), nullptr);
  EXPECT_EQ(test::file_names_in(ugc), (std::vector<std::string>{"Arena v1.pugc", "Arena v2.pugc"}));
  EXPECT_EQ(ok("get_local_map", {{"id", new_id}})["tags"], json({"Night"}));
  EXPECT_EQ(ok("get_local_map", {{"id", old_id}})["tags"], json({"night", "Rain"}));
  EXPECT_EQ(q("SELECT COUNT(*) FROM playlist_maps WHERE map_id = " + std::to_string(new_id)), 0);
  // With the last merge undone the setting's row is removed, not left behind as an empty list.
  EXPECT_EQ(q("SELECT COUNT(*) FROM settings WHERE key = 'versions.hand_merges'"), 0);
  // A null answer means the undo was done. One that is no longer possible comes back as a text in
  // a successful answer, so a caller has to look at the answer and not only for a refusal.
  EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), "This can no longer be undone.");
}

TEST_F(Merge, UndoAfterTheLibraryMovedOn) {
  int64_t list = ok("create_playlist", {{"name", "Evening"}});
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {old_id}}});
  ok("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}});
  // The merged map's playlist deleted meanwhile: the undo still brings the map back.
  ok("delete_playlist", {{"id", list}});
  EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), nullptr);
  EXPECT_EQ(q("SELECT COUNT(*) FROM maps"), 2);

  // The kept map changed: its merged-in version became current. The merge stays.
  ok("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}});
  // The version that was merged in has a stored file, which tells its row apart from the current
  // one.
  int64_t merged_in = q("SELECT id FROM map_versions WHERE stored_filename IS NOT NULL");
  ok("activate_map_version", {{"versionId", merged_in}});
  EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), "“Arena” was changed in the meantime and stays as it is.");
  EXPECT_EQ(q("SELECT COUNT(*) FROM maps"), 1);
  // The merge's entry went with the answer before, so a second try finds nothing to undo.
  EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), "This can no longer be undone.");
}

TEST_F(Merge, AHandMergeListFromOutsideChangesNothing) {
  // A real merge supplies a list of the true form, so the cases differ from a valid one in a
  // single place.
  ok("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}});
  const json good = merges();
  struct Case {
    const char* what;
    std::function<void(json&)> tamper;
    std::string want;
  };
  // Table and column names from the list have to be known ones before they are used, and both file
  // names must be plain names: one with “../” in it would lead out of the map folder.
  const Case cases[] = {
      {"unknown table", [](json& m) { m[0]["snapshot"]["tables"][0][0] = "settings"; }, "Unknown table settings."},
      {"unknown column",
       [](json& m) { m[0]["snapshot"]["map"]["x\" TEXT); DROP TABLE maps; --"] = 1; },
       "Unknown column x\" TEXT); DROP TABLE maps; -- in maps."},
      {"a path as file name", [](json& m) { m[0]["filename"] = "../outside.pugc"; },
       "Invalid file name “../outside.pugc”: only a file name, not a path"},
      {"a path as archive name", [](json& m) { m[0]["archiveName"] = "../../x.pugc"; },
       "Invalid file name “../../x.pugc”: only a file name, not a path"},
  };
  for (const auto& c : cases) {
    // Starts from the untouched list again, so the change of one case does not carry over into the
    // next.
    json m = good;
    c.tamper(m);
    store(m);
    // Taken after store(), because the settings are part of the state and the altered list would
    // otherwise count as a change.
    const auto before = state();
    EXPECT_EQ(refused("undo_version_merge", {{"goneId", old_id}}), c.want) << c.what;
    EXPECT_EQ(state(), before) << c.what;
  }
  // Not JSON: read as no merges, never a lock-out; the next merge writes a
  // fresh list, and the unreadable text is kept under a key of its own.
  sql("UPDATE settings SET value = 'not json' WHERE key = 'versions.hand_merges'");
  auto kept = [&] {
    return test::sql_text(b.catalog(), "SELECT value FROM settings WHERE key = 'versions.hand_merges_unreadable'");
  };
  // The person asking gets the ordinary answer; that the list could not be read is told in the log
  // alone.
  std::string logged = test::log_during(
      [&] { EXPECT_EQ(ok("undo_version_merge", {{"goneId", old_id}}), "This can no longer be undone."); });
  EXPECT_NE(logged.find("WARN quorvik_lib::versions: versions.hand_merges unlesbar"), std::string::npos) << logged;
  // The older map is still merged away, so a further merge needs a new partner. This time the
  // former keeper is the one that goes.
  test::write_file(ugc / "Arena v3.pugc", "THREE");
  ok("rescan_library");
  int64_t third = q("SELECT id FROM maps WHERE filename = 'Arena v3.pugc'");
  EXPECT_EQ(ok("merge_as_version", {{"keepId", third}, {"goneId", new_id}}), nullptr);
  ASSERT_EQ(merges().size(), 1u);
  EXPECT_EQ(merges()[0]["goneId"], new_id);
  EXPECT_EQ(kept(), "not json");
}

TEST_F(Merge, Refusals) {
  EXPECT_EQ(refused("merge_as_version", {{"keepId", new_id}, {"goneId", new_id}}), "Please pick a different map.");
  EXPECT_EQ(refused("merge_as_version", {{"keepId", new_id}, {"goneId", 999}}), "The map no longer exists.");
  // The row is still there, so the refusal has to come from a look at the disk.
  fs::remove(ugc / "Arena v1.pugc");
  EXPECT_EQ(refused("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}}),
            "The file “Arena v1.pugc” no longer exists.");
  test::write_file(ugc / "Arena v1.pugc", "TWO");  // the same bytes as the kept map
  EXPECT_EQ(refused("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}}),
            "“Arena” contains the same file as “Arena” — please check by hand.");
  // The two files still have the same bytes, yet the answer is now about the archive: the status
  // is checked before the contents are compared.
  sql("UPDATE maps SET status = 'archived' WHERE id = " + std::to_string(old_id));
  EXPECT_EQ(refused("merge_as_version", {{"keepId", new_id}, {"goneId", old_id}}),
            "One of the two maps is in the archive — please reactivate it first.");
}

}  // namespace
}  // namespace vantrel

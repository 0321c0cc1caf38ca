// Every write command of the table, called as the interface calls it on a
// generated library whose names collide and whose maps are variants of one
// another: after each one the kept library is what a derivation from
// scratch gives, byte for byte. A command added to the table must be placed
// in one of the two lists below, so no writer escapes this test.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "app/bridge.hpp"
#include "db/derived_library.hpp"
#include "db/map_record.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

using nlohmann::json;

// Commands that write nothing the library's records are derived from (they
// read, open a window or a folder, or touch only files outside the catalog).
const std::set<std::string> kReadsOnly = {
    "analyze_cleanup", "backup_file_name", "backup_preview", "inspect_backup", "collection_missing", "collection_possible_matches", "get_cleanup_undo_count", "last_collection_sender", "preview_collection", "gallery_available", "get_fill_infos_not_found", "get_inbox_folders", "get_local_map",
    "get_naming_options", "get_pubg_selection", "get_setup_done", "get_startup_problem", "get_steam_preview",
    "get_trash_auto_purge", "get_ugc_status", "get_whats_new_seen", "inspect_collection", "list_categories", "list_collections", "list_filename_history",
    "list_inbox_collections", "list_inbox_files", "list_inbox_infos", "list_local_maps", "list_map_versions", "list_playlists",
    "list_screenshots", "list_steam_screenshots", "open_inbox_folder", "open_ugc_folder", "parse_inbox_filename",
    "preview_categories", "preview_cleanup_names", "preview_map_name", "preview_placement", "preview_receive_collection",
    "preview_rename_many", "preview_rename_map", "preview_selection", "preview_version_merge", "pugc_info_from_text",
    "restart_app", "reveal_database", "sender_infos",
    "reveal_map_file", "take_restored_ui"};

// Fixture for one long run over a single library. The steps build on one another, so the state a
// step leaves is the starting state of the next one. The bridge `b`, the folder `ugc` and the
// helpers `ok`, `q` and `sql` come from the base class.
class KeptLibraryCommands : public test::UgcBridgeTest {
 protected:
  // The base set-up has to run first because it provides `ugc` and the bridge. The files must be
  // on disk before the rescan, and the ids are read after it. Each file gets its own content, "map
  // 0" to "map 12", so no two of the generated maps are equal byte for byte.
  void SetUp() override {
    UgcBridgeTest::SetUp();
    const char* names[] = {"TDM - Castle v2 - Ann", "TDM - Castle - Ann", "RACE - Castle - Bo", "Castle [Night]",
                           "Castle", "Sky Race v1.0 - Ann", "Sky Race v2.0 - Ann", "Sky Race [Hard] - Ann",
                           "FUN - Zone", "Zone - Bo", "01 Arena", "Arena 2", "Arena"};
    int i = 0;
    for (const char* n : names) std::ofstream(ugc / (std::string(n) + ".pugc"), std::ios::binary) << "map " << i++;
    ok("rescan_library");
    // The ids are kept in the order of the listing, which need not be the order of `names`. The
    // test therefore treats them as thirteen different maps and does not rely on which name an id
    // has.
    for (const auto& m : ok("list_local_maps")) ids.push_back(m["id"].get<int64_t>());
  }

  // The kept records against a fresh derivation, under one hold of the lock.
  void expect_kept_is_fresh(const std::string& after) {
    // The ASSERT macros return from this helper only, so after a failure here the test goes on
    // with its next step.
    auto g = b.bridge().app()->db->lock();
    ASSERT_TRUE(g);
    auto kept = db::derived_library(g->conn());
    ASSERT_TRUE(kept) << kept.error().debug();
    auto fresh = db::derive_maps(g->conn());
    ASSERT_TRUE(fresh) << fresh.error().debug();
    ASSERT_EQ(db::maps_json((*kept)->records()), db::maps_json(*fresh)) << "after " << after;
  }

  // A call (success or refusal, both must leave the kept library right),
  // then the comparison; the listing in between keeps the library derived.
  json step(const std::string& name, json args = json::object()) {
    // The name is noted before the call, so a refused command counts as exercised too. A refusal
    // returns a null json. A caller that reads a number out of the result with `get<int64_t>()`
    // then gets an exception, which means those steps have to succeed.
    called.insert(name);
    auto a = b.call(name, std::move(args));
    if (!a.ok) refusals.push_back(name + ": " + a.body);
    // The comparison comes before the listing so that it looks at what the command itself left
    // behind, not at a state the listing may have touched.
    expect_kept_is_fresh(name);
    auto listed = b.call("list_local_maps");
    EXPECT_TRUE(listed.ok);
    return a.ok ? json::parse(a.body) : json();
  }
  // For commands whose body is raw bytes instead of JSON; their arguments travel as text in the
  // headers. The name is noted and the library compared as in `step`, but no listing follows.
  json step_bytes(const std::string& name, std::string bytes, std::map<std::string, std::string> headers) {
    called.insert(name);
    auto a = b.bridge().call_and_wait(app::Call::with_bytes(name, std::move(bytes), std::move(headers)));
    expect_kept_is_fresh(name);
    return a.ok ? json::parse(a.body) : json();
  }

  int64_t one(const std::string& sql) { return q(sql); }

  std::vector<int64_t> ids;
  // Names that went through `step` or `step_bytes`. Reads made directly with `b.call_json` are not
  // entered, so such a command still needs its place in `kReadsOnly`.
  std::set<std::string> called;
  std::vector<std::string> refusals;
};

// Builds a complete update from the map's present record and lays the changes over it, so a step
// alters just the fields it names. With {"creator": "Ann"} the other eight fields are sent back as
// they were read. `m` is const, so every field read here must exist in the record: a missing key
// is not inserted as null but breaks the precondition of `operator[]`.
json update_of(const json& m, json changes) {
  json u = {{"displayName", m["displayName"]}, {"creator", m["creator"]}, {"version", m["version"]},
            {"notes", m["notes"]},             {"sourceUrl", m["sourceUrl"]}, {"summary", m["summary"]},
            {"description", m["description"]}, {"rating", m["rating"]},   {"tags", m["tags"]}};
  for (auto& [k, v] : changes.items()) u[k] = v;
  return u;
}

TEST_F(KeptLibraryCommands, EveryWriteCommandLeavesTheKeptLibraryAsAFreshDerivation) {
  // The steps index up to `ids[12]`, so with fewer than thirteen maps the test has to stop here,
  // before any element is read.
  ASSERT_GE(ids.size(), 13u);
  const int64_t a = ids[0], c = ids[2], d = ids[3], e = ids[4], f = ids[5], g = ids[6];
  // Reads the record anew at each use, so an update starts from what the earlier steps left and
  // not from a copy that has gone stale.
  auto record = [&](int64_t id) { return b.call_json("get_local_map", {{"id", id}}); };

  // Steps that mainly store settings are run as well, because the check at the end asks for every
  // command that is not in `kReadsOnly`.
  step("set_setup_done", {{"done", true}});
  step("set_whats_new_seen", {{"version", "9.9"}});
  step("set_trash_auto_purge", {{"on", false}});
  step("set_inbox_folder", {{"path", nullptr}});
  step("set_fill_infos_not_found", {{"mapId", a}, {"on", true}});
  step("set_language", {{"language", "en"}});
  step("set_steam_folder", {{"path", nullptr}});
  // Whether this call and the next succeed does not matter: `step` accepts a refusal and compares
  // the library either way.
  step("add_steam_screenshots", {{"mapId", a}, {"ids", {"1"}}});
  step("download_gallery", {{"mapId", a}, {"urls", json::array()}});
  step("update_map_metadata", {{"id", a}, {"update", update_of(record(a), {{"displayName", "Castle"},
                                                                           {"description", "Text"}})}});
  step("update_map_metadata", {{"id", c}, {"update", update_of(record(c), {{"creator", "Ann"}})}});
  step("apply_rename_map", {{"id", a}});
  // The argument is read after the rename above, just before this call is made.
  step("restore_filename", {{"mapId", a}, {"filename", record(a)["originalFilename"]}});
  step("set_map_rating", {{"ids", {a, c}}, {"rating", 5}});
  step("add_map_tag", {{"ids", {a, d}}, {"tag", "Fun"}});
  step("remove_map_tag", {{"ids", {a}}, {"tag", "Fun"}});
  // Both maps get a category by hand and then only `e` goes back to automatic, so the steps that
  // follow meet both modes.
  step("set_map_category", {{"ids", {d, e}}, {"choice", {{"mode", "set"}, {"name", "RACE"}}}});
  step("set_map_category", {{"ids", {e}}, {"choice", {{"mode", "auto"}}}});
  // The link from `d` to `e` is made, confirmed and cleared again. The later link from `g` to `f`,
  // with `fix` true, has no clearing step, so the naming and category steps run with a variant
  // link in place.
  step("set_map_variant", {{"id", d}, {"variant", {{"label", "Night"}, {"fix", false}, {"of", e}}}});
  step("confirm_variant_current", {{"id", d}});
  step("dismiss_variant_hint", {{"id", f}});
  step("clear_map_variant", {{"id", d}});
  step("set_map_variant", {{"id", g}, {"variant", {{"label", "Hard"}, {"fix", true}, {"of", f}}}});
  // Category and version are each sent once as true and once as false, so at least one of the two
  // calls changes each of them, whatever was set before.
  step("set_naming_options", {{"options", {{"category", false}, {"version", true}, {"creator", true}}}});
  step("set_naming_options", {{"options", {{"category", true}, {"version", false}, {"creator", true}}}});

  const int64_t cat = step("create_category", {{"name", "Castles"}, {"keywords", {"castle"}}}).get<int64_t>();
  step("update_category", {{"id", cat}, {"name", "Castle Maps"}, {"keywords", {"castle", "zone"}}});
  step("set_category_style", {{"id", cat}, {"color", "#123456"}, {"icon", "star"}});
  std::vector<int64_t> cats;
  for (const auto& k : b.call_json("list_categories")) cats.push_back(k["id"].get<int64_t>());
  // Sending the whole list reversed gives a real change of order as soon as there are two entries;
  // sending it as listed would change nothing. The playlists below are handled the same way.
  std::reverse(cats.begin(), cats.end());
  step("reorder_categories", {{"ids", cats}});
  step("delete_category", {{"id", cat}});
  step("restore_default_categories");

  const int64_t list = step("create_playlist", {{"name", "Best"}}).get<int64_t>();
  step("add_to_playlist", {{"playlistId", list}, {"mapIds", {a, c, e}}});
  // The same three maps in another order. After `c` is removed in the next step, the list that
  // gets renamed and duplicated holds `e` and `a`.
  step("reorder_playlist_maps", {{"playlistId", list}, {"mapIds", {e, a, c}}});
  step("remove_from_playlist", {{"playlistId", list}, {"mapIds", {c}}});
  step("rename_playlist", {{"id", list}, {"name", "Better"}});
  const int64_t copy = step("duplicate_playlist", {{"id", list}}).get<int64_t>();
  std::vector<int64_t> lists;
  for (const auto& p : b.call_json("list_playlists")) lists.push_back(p["id"].get<int64_t>());
  std::reverse(lists.begin(), lists.end());
  step("reorder_playlists", {{"ids", lists}});
  step("set_playlist_theme", {{"id", list}, {"categoryId", nullptr}});
  step("set_playlist_archived", {{"id", copy}, {"archived", true}});
  step("set_favorite", {{"mapId", c}, {"on", true}});
  step("set_quick_collection", {{"mapIds", {a, d}}, {"on", true}});
  step("save_quick_as_playlist", {{"name", "Quick one"}});
  step("clear_quick_collection");
  step("select_playlist", {{"selection", list}});
  step("select_categories", {{"names", {"TDM"}}});
  step("select_playlist", {{"selection", nullptr}});
  step("delete_playlist", {{"id", copy}});

  // Pictures: a picture as thumbnail, its fit, origin and order.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
                        "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae" "B`\x82", 67);
  // `png` is built with its length of 67 because the data contains zero bytes. Without the length
  // the string would end at the first of them, after the 8 bytes of the signature. The map id goes
  // into a header since the body is the picture itself.
  step_bytes("add_screenshot_bytes", png, {{"map-id", std::to_string(a)}});
  const std::filesystem::path picture = b.temp().path() / "shot.png";
  std::ofstream(picture, std::ios::binary) << png;
  step("add_screenshot_file", {{"mapId", a}, {"path", picture.string()}, {"origin", "manual"}});
  const int64_t shot = one("SELECT MAX(id) FROM screenshots");
  // Both ids are fetched before the reordering. When both additions have stored a row, the two ids
  // differ, and the deletion at the end of this block hits the picture that was not made the
  // primary one.
  const int64_t first_shot = one("SELECT MIN(id) FROM screenshots");
  step("set_primary_screenshot", {{"id", shot}});
  step("set_screenshot_fit", {{"id", shot}, {"fit", "whole"}});
  step("set_screenshot_origin", {{"id", shot}, {"origin", "steam"}});
  std::vector<int64_t> shots;
  // Inserting at the front yields the reversed order directly: a listing of 1, 2 becomes 2, 1.
  for (const auto& p : b.call_json("list_screenshots", {{"mapId", a}})) shots.insert(shots.begin(), p["id"].get<int64_t>());
  step("reorder_screenshots", {{"mapId", a}, {"ids", shots}});
  step("delete_screenshot", {{"id", first_shot}});

  // Versions: a merge, an activation, an undo and a deletion.
  const int64_t keep = ids[11], gone = ids[12];
  step("merge_as_version", {{"keepId", keep}, {"goneId", gone}});
  // This has to be asked after the merge, which is what should give `keep` a version that is not
  // current. COALESCE turns "no such row" into 0, so the query yields a number in either case and
  // the activation is still called and compared.
  const int64_t older = one("SELECT COALESCE(MAX(id), 0) FROM map_versions WHERE map_id = " + std::to_string(keep) +
                            " AND is_current = 0");
  step("activate_map_version", {{"versionId", older}});
  step("undo_version_merge", {{"goneId", gone}});
  // A second merge on another pair, since the first was undone. The deletion below looks up its
  // version id only after this merge has run.
  step("merge_as_version", {{"keepId", e}, {"goneId", ids[1]}});
  step("delete_map_version",
       {{"versionId", one("SELECT COALESCE(MAX(id), 0) FROM map_versions WHERE map_id = " + std::to_string(e) +
                          " AND is_current = 0")}});

  // Statuses: archive and back, trash, restore, delete for good, empty.
  step("archive_map", {{"id", c}});
  step("unarchive_map", {{"id", c}});
  step("trash_map", {{"id", c}});
  step("restore_map", {{"id", c}});
  step("trash_map", {{"id", ids[8]}});
  step("delete_map_for_good", {{"id", ids[8]}});
  step("trash_map", {{"id", ids[9]}});
  step("trash_map", {{"id", ids[10]}});
  step("empty_trash");
  step("rename_many", {{"ids", {a, c, d, e}}});

  // The inbox: a download taken over as a new map.
  const std::filesystem::path inbox = b.temp().path() / "Downloads";
  // The folder and its first file exist before the path is set, so the inbox is not empty when the
  // program first looks at it.
  std::filesystem::create_directories(inbox);
  std::ofstream(inbox / "TDM - Castle - Ann.pugc", std::ios::binary) << "a new castle";
  step("set_inbox_folder", {{"path", inbox.string()}});
  std::ofstream(b.temp().path() / "elsewhere.pugc", std::ios::binary) << "from elsewhere";
  step("import_into_inbox", {{"paths", {(b.temp().path() / "elsewhere.pugc").string()}}});
  // Written only so that the following deletion has a file to remove.
  std::ofstream(inbox / "x.pugc-info.json") << "{}";
  step("delete_inbox_info", {{"path", (inbox / "x.pugc-info.json").string()}});
  // The target carries " (2)" because "TDM - Castle - Ann" is also the name of one of the
  // generated files, here with other content.
  step("process_inbox_file", {{"request",
                               {{"sourcePath", (inbox / "TDM - Castle - Ann.pugc").string()},
                                {"targetFilename", "TDM - Castle - Ann (2).pugc"},
                                {"displayName", "Castle"},
                                {"gameMode", "TDM"},
                                {"creator", "Ann"},
                                {"version", nullptr},
                                {"versionPrefilled", false},
                                {"sourceUrl", nullptr}}}});
  // Opening the stream truncates an existing file. If Arena.pugc is still in the folder its bytes
  // change under the same name, and if an earlier step moved it away a new file appears. The
  // rescan has something to take in either way.
  std::ofstream(ugc / "Arena.pugc", std::ios::binary) << "another arena";
  step("rescan_library");

  // A collection written out (it stores the sender and the collection's id)
  // and received.
  step("export_collection", {{"selection", {{"kind", "library"}}},
                             {"dest", (b.temp().path() / "Maps.vantrel").string()},
                             {"sender", "Ann"},
                             {"title", "All"}});
  // Received back: following playlists made, filled and kept as the user's own.
  const std::string received = (b.temp().path() / "Maps.vantrel").string();
  // The default given to `value` is the opposite of what is expected, so an answer without the
  // "updated" key fails as well. The same file is received twice: the first time it counts as new,
  // the second time as an update.
  EXPECT_EQ(step("receive_collection", {{"path", received}, {"ownPlaylists", false}}).value("updated", true), false);
  EXPECT_EQ(step("receive_collection", {{"path", received}, {"ownPlaylists", true}}).value("updated", false), true);

  // A tidy-up pass of names and categories, then its undo.
  const json choices = json::array({json{{"mapId", a}, {"displayName", "Castle Keep"}, {"version", "3"}},
                                    json{{"mapId", c}, {"displayName", "Sky Race"}, {"creator", nullptr}}});
  // The size of a null json is 0, so this check and the one on the categories also fail when the
  // call is refused.
  EXPECT_EQ(step("apply_cleanup_names", {{"choices", choices}, {"newPass", true}}).size(), 2u);
  const json picks = json::array({json{{"mapId", e}, {"category", "RACE"}}});
  EXPECT_EQ(step("apply_cleanup_categories", {{"picks", picks}, {"newPass", false}}).size(), 1u);
  step("undo_cleanup");
  // A backup with the map files (the catalog copied by VACUUM INTO on the
  // live connection).
  step("create_backup", {{"dest", (b.temp().path() / "Backup").string()}, {"includeMaps", true}, {"ui", "{}"}});
  // Its restore: prepared beside the data folder, every map file present.
  step("restore_backup", {{"path", (b.temp().path() / "Backup.zip").string()}, {"ui", nullptr}});

  // The tidy-up's groups (a duplicate fold, a variant link, a version merge,
  // a rejection) and its first playlist, then their undo.
  std::ofstream(ugc / "Twin.pugc", std::ios::binary) << "twin";
  // The same content as Twin.pugc, which makes the two files real duplicates. `ids` was filled in
  // SetUp and does not know them, so their ids are looked up by file name after the rescan.
  std::ofstream(ugc / "Twin (2).pugc", std::ios::binary) << "twin";
  step("rescan_library");
  const int64_t twin = one("SELECT id FROM maps WHERE filename = 'Twin.pugc'");
  const int64_t twin_copy = one("SELECT id FROM maps WHERE filename = 'Twin (2).pugc'");
  auto pick = [](const char* kind, int64_t keep, int64_t other, bool apply) {
    return json{{"kind", kind}, {"keepId", keep}, {"otherId", other}, {"apply", apply}};
  };
  // All four kinds go into one call, and the last has `apply` false, so accepted and rejected
  // picks are handled side by side.
  step("apply_cleanup_groups", {{"picks",
                                 {pick("duplicate", twin, twin_copy, true), pick("variant", ids[4], ids[3], true),
                                  pick("version", ids[6], ids[5], true), pick("fix", ids[4], ids[7], false)}},
                                {"newPass", true}});
  step("apply_cleanup_favorites", {{"mapIds", {a, twin}}, {"playlistName", "Tidy"}, {"newPass", false}});
  step("undo_cleanup");

  // A received collection (its rows as a receive leaves them): one item
  // suggesting map c, one linked to e, and a playlist that follows it.
  sql("INSERT INTO collections (id, uuid, title, scope) VALUES (70, 'c-70', 'From Bo', 'library')");
  sql("INSERT INTO collection_items (id, collection_id, item_key, position, name, suggested_map_id) VALUES "
      "(71, 70, 'm1', 0, 'Race', " + std::to_string(c) + ")");
  sql("INSERT INTO collection_items (id, collection_id, item_key, position, name, map_id, match_kind) VALUES "
      "(72, 70, 'm2', 1, 'Castle', " + std::to_string(e) + ", 'hash')");
  sql("INSERT INTO playlists (id, name, position, collection_id, collection_playlist) VALUES "
      "(80, 'From Bo · collection', 90, 70, ''), (81, 'Bo kept', 91, 70, '')");
  // Three answers to the same suggestion, in an order where each has something to work on:
  // declined, asked again, then confirmed with map `c`.
  step("decline_collection_match", {{"itemId", 71}});
  step("ask_collection_match_again", {{"itemId", 71}});
  step("confirm_collection_match", {{"itemId", 71}, {"mapId", c}});
  // Item 71 was inserted with a name but without creator, tags or rating. They are filled in here
  // so that adopting them has values to bring to the map.
  sql("UPDATE collection_items SET creator = 'Bo', tags = '[\"Night\"]', rating = 2 WHERE id = 71");
  step("adopt_sender_fields", {{"itemId", 71}, {"fields", {"name", "creator", "tags", "rating"}}});
  // Only playlist 81 is detached. The deletion of the collection therefore meets one playlist that
  // still follows it and one that no longer does.
  step("detach_collection_playlist", {{"playlistId", 81}});
  step("delete_collection", {{"id", 70}});

  std::vector<std::string> unplaced;
  // The table is the reference: a command in neither set is reported by name. The check does not
  // look at what a command does, so whoever adds a name to `kReadsOnly` has to make sure that it
  // writes nothing the records are derived from.
  for (const auto& cmd : app::command_table()) {
    const std::string name(cmd.name);
    if (!called.contains(name) && !kReadsOnly.contains(name)) unplaced.push_back(name);
  }
  EXPECT_TRUE(unplaced.empty()) << "write commands not exercised here: " << ::testing::PrintToString(unplaced);
}

}  // namespace
}  // namespace vantrel

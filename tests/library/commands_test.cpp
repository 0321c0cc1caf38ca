// Selection, preview, playlist and favourites commands through the bridge,
// with their results and refusal texts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/language.hpp"
#include "db/db.hpp"
#include "support/bridge_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ground for the tests below: library() fills the UGC folder and has it scanned, commands then run
// by name through ok() or refused(), and playlist(), kind_id() and names_in() read the result back
// afresh from the command answers and the disk. put_away() and make_received() go past the
// commands and change rows with SQL, so they belong after the steps that still need the map or
// playlist in its usual state.
class Commands : public test::UgcBridgeTest {
 protected:
  // Three maps from files, scanned in; their ids by name.
  std::map<std::string, int64_t> library(std::vector<std::string> names = {"Alpha.pugc", "Bravo.pugc",
                                                                            "Charlie.pugc"}) {
    // The content is built from the name, so no two maps hold the same bytes.
    for (const auto& n : names) test::write_file(ugc / n, "bytes of " + n);
    // The scan has to report exactly as many maps as were written here, so call this once, before
    // a test puts other map files in the folder. EXPECT rather than ASSERT, because a fatal gtest
    // assertion returns void and cannot stand in a function with a result.
    EXPECT_EQ(ok("rescan_library"), json(names.size()));
    std::map<std::string, int64_t> ids;
    // The keys are the filenames at scan time and stay so after a selection has put numbers in
    // front: ids["Alpha.pugc"] still finds the map once its file is "01 Alpha.pugc". A misspelt
    // key yields id 0, as operator[] of std::map inserts a zero.
    for (const auto& m : ok("list_local_maps")) ids[m["filename"].get<std::string>()] = m["id"].get<int64_t>();
    return ids;
  }
  // Asks for the list again on each call, so it shows the state after the latest command. An
  // unknown id gives null; a key looked up in that is null too, so a comparison with a real value
  // fails, while get<bool>() on it throws.
  json playlist(int64_t id) {
    for (const auto& p : ok("list_playlists"))
      if (p["id"] == id) return p;
    return json();
  }
  // The expected lists in this file rely on two things: the result is in name order, and it holds
  // files but no folders, since _Standby lies inside ugc and is not among the names.
  std::vector<std::string> names_in(const fs::path& folder) { return test::file_names_in(folder); }

  // Finds a built-in playlist by its flag, "isFavorites" or "isQuick", as their ids are not fixed.
  // 0 means that no playlist carries the flag; the tests use it as the sign for "there is none".
  int64_t kind_id(const char* key) {
    for (const auto& p : ok("list_playlists"))
      if (p[key].get<bool>()) return p["id"].get<int64_t>();
    return 0;
  }
  // A map's file goes to a status folder and its row follows, as the
  // archive and trash features would leave them.
  void put_away(int64_t id, const std::string& filename, const std::string& status) {
    // Any status other than "archived" leads to _Trash, so pass exactly "archived" or "trashed";
    // the same word is written to the row below.
    fs::path folder = ugc / (status == "archived" ? "_Archive" : "_Trash");
    // rename() does not create the target folder, and nothing may have been archived or trashed
    // yet. An existing folder is fine here.
    fs::create_directories(folder);
    // The file must still lie directly in ugc under this very name, otherwise rename() throws.
    // Call this before a selection has numbered the map or moved it to _Standby.
    fs::rename(ugc / filename, folder / filename);
    sql("UPDATE maps SET status = '" + status + "' WHERE id = " + n(id));
  }
  // Ties the playlist to one shared collection row, 'u-1'; OR IGNORE lets a second call pass when
  // that row is already there. Once collection_id is set, adding, removing and reordering members
  // are refused, so fill the playlist first.
  void make_received(int64_t playlist) {
    sql("INSERT OR IGNORE INTO collections (uuid, title, scope) VALUES ('u-1', 'Received', 'playlists')");
    sql("UPDATE playlists SET collection_id = (SELECT id FROM collections WHERE uuid = 'u-1') WHERE id = " +
        n(playlist));
  }
  static std::string n(int64_t id) { return std::to_string(id); }
};

TEST_F(Commands, SelectPlaylistMovesFilesAndPreviewsTellBefore) {
  auto ids = library();
  int64_t list = ok("create_playlist", {{"name", "Evening"}}).get<int64_t>();
  // The order of the ids is the order of the numbers later: Charlie first becomes 01, Alpha 02,
  // against the alphabet, so a sort by name would show up. A braced list after a key turns into a
  // JSON array, even with a single id in it.
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"]}}});

  // Two members stay and get a number each (renumbered 2), Bravo is no member and leaves
  // (toStandby 1). Parked counts what lies in _Standby afterwards, here Bravo alone.
  json preview = ok("preview_selection", {{"selection", list}});
  EXPECT_EQ(preview["inPubg"], 2);
  EXPECT_EQ(preview["toStandby"], 1);
  EXPECT_EQ(preview["renumbered"], 2);
  EXPECT_EQ(preview["parked"], 1);
  EXPECT_EQ(preview["numbered"], json({"01 Charlie.pugc", "02 Alpha.pugc"}));
  EXPECT_EQ(names_in(ugc).size(), 3u) << "a preview moves nothing";

  // Moved counts renames as well as moves between folders: two files numbered plus one sent to
  // _Standby makes 3, the sum the preview announced.
  json out = ok("select_playlist", {{"selection", list}});
  EXPECT_EQ(out, json({{"moved", 3}, {"skipped", json::array()}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc"}));
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Bravo.pugc"}));
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "playlist"}, {"id", list}}));
  // No changes left means that the folder matches the stored selection. Later edits of the active
  // playlist depend on this state: only then do they move files at once.
  EXPECT_EQ(ok("preview_placement")["changes"], 0);

  // Reordering the active playlist renumbers at once (the folder was in line).
  ok("reorder_playlist_maps", {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"], ids["Charlie.pugc"]}}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc", "02 Charlie.pugc"}));

  // Deleting the active playlist: all maps again.
  ok("delete_playlist", {{"id", list}});
  // With its playlist gone the selection falls back to all maps, which takes the numbers off Alpha
  // and Charlie and brings Bravo back from _Standby.
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"Alpha.pugc", "Bravo.pugc", "Charlie.pugc"}));
}

// Selecting something that would leave PUBG without a map is refused, whereas a preview of the
// same playlist answers and sets emptyPubg. The folder is counted again after the refusals to show
// that no file moved on the way to them.
TEST_F(Commands, SelectionRefusals) {
  auto ids = library();
  int64_t empty = ok("create_playlist", {{"name", "Empty"}}).get<int64_t>();
  EXPECT_EQ(refused("select_playlist", {{"selection", empty}}),
            "Afterwards no map would be left in PUBG — the chosen playlist has no installed map. Choose “All maps” "
            "or add maps.");
  EXPECT_EQ(refused("select_playlist", {{"selection", 9999}}), "This playlist no longer exists.");
  // The empty array is spelled out because empty braces mean null to nlohmann::json, which would
  // be a different argument.
  EXPECT_EQ(refused("select_categories", {{"names", json::array()}}), "Choose at least one category.");
  EXPECT_EQ(refused("preview_categories", {{"names", json::array()}}), "Choose at least one category.");
  EXPECT_EQ(refused("select_categories", {{"names", {"Nothing here"}}}),
            "Afterwards no map would be left in PUBG — the chosen category has no installed map. Choose “All maps” "
            "or another category.");
  // The same empty playlist that select_playlist has just refused: the preview reports the outcome
  // instead of failing.
  EXPECT_TRUE(ok("preview_selection", {{"selection", empty}})["emptyPubg"].get<bool>());
  EXPECT_EQ(names_in(ugc).size(), 3u);

  ok("add_to_playlist", {{"playlistId", empty}, {"mapIds", {ids["Alpha.pugc"]}}});
  ok("set_playlist_archived", {{"id", empty}, {"archived", true}});
  // Alpha is installed and a member, so the refusal comes from the archived state and not from an
  // empty result. Its wording is checked with the other playlist refusals further down.
  EXPECT_FALSE(b.call("select_playlist", {{"selection", empty}}).ok);
  EXPECT_EQ(names_in(ugc).size(), 3u);

  // The language is looked at when a refusal is made, so the same bridge answers in German from
  // here on.
  set_lang(Lang::De);
  EXPECT_EQ(refused("select_categories", {{"names", json::array()}}), "Wähle mindestens eine Kategorie.");
  EXPECT_EQ(refused("preview_selection", {{"selection", 9999}}), "Diese Playlist gibt es nicht mehr.");
  int64_t none = ok("create_playlist", {{"name", "Leer"}}).get<int64_t>();
  EXPECT_EQ(refused("select_playlist", {{"selection", none}}),
            "Danach laege keine Map mehr in PUBG – die gewaehlte Playlist enthaelt keine installierte Map. Waehle "
            "„Alle Maps“ oder nimm Maps auf.");
  EXPECT_EQ(refused("select_categories", {{"names", {"Nichts"}}}),
            "Danach laege keine Map mehr in PUBG – in der gewaehlten Kategorie ist keine installierte Map. Waehle "
            "„Alle Maps“ oder eine andere Kategorie.");
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}})) << "a refusal stores nothing";
}

TEST_F(Commands, SelectCategoriesByTrimmedLowerCasedNameAndSelectionsStayExclusive) {
  // The part before " - " gives the category: two maps fall under TDM and one under Zombie.
  auto ids = library({"TDM - Alpha.pugc", "TDM - Bravo.pugc", "Zombie - Charlie.pugc"});
  int64_t list = ok("create_playlist", {{"name", "Zombies"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Zombie - Charlie.pugc"]}}});
  ok("select_playlist", {{"selection", list}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Zombie - Charlie.pugc"}));

  // Outer blanks and letter case do not count, so both entries mean the same category. Three files
  // move: Zombie - Charlie goes to _Standby and drops its "01", and the two TDM maps come back
  // out.
  json out = ok("select_categories", {{"names", {" tdm ", "TDM"}}});
  EXPECT_EQ(out["moved"], 3);
  json sel = ok("get_pubg_selection");
  EXPECT_EQ(sel["kind"], "categories");
  EXPECT_EQ(sel["names"], json({" tdm "})) << "stored once, as first given";
  // Choosing categories ends the playlist selection; the two kinds cannot be in force together.
  EXPECT_FALSE(playlist(list)["active"].get<bool>());
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"TDM - Alpha.pugc", "TDM - Bravo.pugc"}));
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Zombie - Charlie.pugc"}));

  // All maps clears the category list.
  EXPECT_EQ(ok("select_playlist", {{"selection", nullptr}})["moved"], 1);
  // A null selection stands for all maps. One file had to move for it, Zombie - Charlie from
  // _Standby, as the two TDM maps were in PUBG already and carried no number.
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
  EXPECT_EQ(names_in(ugc).size(), 3u);
}

TEST_F(Commands, PreviewCountsMissingArchivedMembersAndMapsAhead) {
  auto ids = library({"00 Marker.pugc", "Alpha.pugc", "Bravo.pugc", "Charlie.pugc", "Delta.pugc"});
  // Done while all maps are selected, so the file is renamed to "01 Bravo.pugc" at once. The first
  // preview below therefore finds nothing left to change.
  ok("set_favorite", {{"mapId", ids["Bravo.pugc"]}, {"on", true}});
  // Uses the plain name, which still fits: Delta is no favourite and has no number.
  put_away(ids["Delta.pugc"], "Delta.pugc", "archived");
  // The file goes but no scan follows, so the row still says the map is installed. That gap is
  // what the previews report under "missing".
  fs::remove(ugc / "Charlie.pugc");
  int64_t list = ok("create_playlist", {{"name", "Evening"}}).get<int64_t>();
  ok("add_to_playlist",
     {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"], ids["Delta.pugc"], ids["Charlie.pugc"]}}});

  // Builds the whole expected answer, so an extra or absent key fails the test too. "missing" and
  // "emptyPubg" are fixed, as Charlie is gone and some map stays in PUBG in all three previews. A
  // single name in braces arrives as an array with one entry.
  auto preview = [](int in, int to_pubg, int to_standby, int renumbered, int changes, int parked, json numbered,
                    int ahead, json archived) {
    return json({{"inPubg", in},
                 {"toPubg", to_pubg},
                 {"toStandby", to_standby},
                 {"renumbered", renumbered},
                 {"changes", changes},
                 {"missing", {"Charlie.pugc"}},
                 {"archivedMembers", archived},
                 {"emptyPubg", false},
                 {"parked", parked},
                 {"numbered", numbered},
                 {"ahead", ahead}});
  };
  // All maps, in line: the marker name sorts before the numbered favourite.
  EXPECT_EQ(ok("preview_placement"), preview(3, 0, 0, 0, 0, 0, {"01 Bravo.pugc"}, 1, json::array()));
  // The playlist: only its installed member with a file is numbered.
  EXPECT_EQ(ok("preview_selection", {{"selection", list}}),
            preview(1, 0, 2, 1, 3, 2, {"01 Alpha.pugc"}, 0, {"Delta.pugc"}));
  // For the playlist the figures are: Alpha stays and gets "01" (renumbered 1), Marker and Bravo
  // leave (toStandby 2, parked 2), together 3 changes. Delta and Charlie are members but take no
  // number, being archived and missing. Nothing sorts ahead any more, as Marker would be gone.
  EXPECT_EQ(names_in(ugc).size(), 3u) << "a preview moves nothing";

  EXPECT_EQ(ok("select_playlist", {{"selection", list}})["moved"], 3);
  // Bravo loses its "01" on the way out: files in _Standby carry no number from the selection. The
  // "00" of Marker belongs to its own name and stays.
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"00 Marker.pugc", "Bravo.pugc"}));
  // Being a member of the chosen playlist does not fetch a map out of the archive.
  EXPECT_EQ(names_in(ugc / "_Archive"), (std::vector<std::string>{"Delta.pugc"}));
  // And back: two come out of _Standby, the numbered one loses its number.
  EXPECT_EQ(ok("preview_selection", {{"selection", nullptr}}),
            preview(3, 2, 0, 1, 3, 0, {"01 Bravo.pugc"}, 1, json::array()));
}

TEST_F(Commands, AChangeThatWouldEmptyTheGameIsLeftAloneUntilTheNextSelection) {
  auto ids = library();
  int64_t list = ok("create_playlist", {{"name", "Solo"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"]}}});
  ok("select_playlist", {{"selection", list}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc"}));

  // Alpha was the last member, so following the edit would leave PUBG without a map. The edit
  // itself goes through; just the file moves are held back, and the playlist stays selected.
  ok("remove_from_playlist", {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"]}}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc"})) << "the game is not emptied";
  EXPECT_TRUE(ok("preview_placement")["emptyPubg"].get<bool>());
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "playlist"}, {"id", list}}));

  // Out of line now, so the next change moves nothing either.
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Bravo.pugc"]}}});
  // An edit is carried over to the folder only if the folder was in line before it. Alpha still
  // lay there without being a member, so Bravo waits in _Standby although it would no longer leave
  // PUBG empty.
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Bravo.pugc", "Charlie.pugc"}));
  // The two outstanding changes: Alpha to _Standby without its number, and Bravo into PUBG as
  // "01".
  EXPECT_EQ(ok("preview_placement")["changes"], 2);

  // Choosing the selection again brings the folder in line.
  EXPECT_EQ(ok("select_playlist", {{"selection", list}}), json({{"moved", 2}, {"skipped", json::array()}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Bravo.pugc"}));
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Alpha.pugc", "Charlie.pugc"}));
}

TEST_F(Commands, PlaylistCommandsAndTheirTexts) {
  auto ids = library();
  int64_t fav = 0;
  for (const auto& p : ok("list_playlists"))
    if (p["isFavorites"].get<bool>()) fav = p["id"];
  int64_t maps = ok("create_playlist", {{"name", "Maps"}}).get<int64_t>();
  json p = playlist(maps);
  EXPECT_EQ(p["mapIds"], json::array());
  EXPECT_EQ(p["themeCategoryId"], json());

  EXPECT_EQ(refused("rename_playlist", {{"id", fav}, {"name", "Other"}}), "Favorites cannot be renamed.");
  // The new name differs from the old one in letter case alone. The check for taken names must
  // leave out the playlist itself, or this would be refused.
  ok("rename_playlist", {{"id", maps}, {"name", "MAPS"}});
  EXPECT_EQ(playlist(maps)["name"], "MAPS");
  ok("rename_playlist", {{"id", maps}, {"name", "Maps"}});
  // Renaming an id that does not exist is accepted and does nothing, unlike duplicating it or
  // setting its theme, which are refused below.
  ok("rename_playlist", {{"id", 9999}, {"name", "Ghost"}});

  int64_t c1 = ok("duplicate_playlist", {{"id", maps}}).get<int64_t>();
  int64_t c2 = ok("duplicate_playlist", {{"id", maps}}).get<int64_t>();
  EXPECT_EQ(playlist(c1)["name"], "Maps (copy)");
  EXPECT_EQ(playlist(c2)["name"], "Maps (copy 2)");
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", fav}}).get<int64_t>())["name"], "Favorites (copy)");
  EXPECT_EQ(refused("duplicate_playlist", {{"id", 9999}}), "This playlist no longer exists.");

  EXPECT_EQ(refused("set_playlist_theme", {{"id", maps}, {"categoryId", 99999}}), "This category no longer exists.");
  EXPECT_EQ(refused("set_playlist_theme", {{"id", 9999}, {"categoryId", nullptr}}), "This playlist no longer exists.");
  // A call without categoryId is accepted, and favourites may take part in themes even though
  // renaming and archiving are closed to them.
  ok("set_playlist_theme", {{"id", fav}});

  EXPECT_EQ(refused("set_playlist_archived", {{"id", fav}, {"archived", true}}), "Favorites cannot be archived.");
  ok("set_playlist_archived", {{"id", maps}, {"archived", true}});
  EXPECT_TRUE(playlist(maps)["archived"].get<bool>());
  ok("set_playlist_archived", {{"id", maps}, {"archived", false}});
  ok("add_to_playlist", {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"]}}});
  // Needs the installed member added just before, as an empty playlist could not be selected.
  // Being the active one is what blocks archiving next.
  ok("select_playlist", {{"selection", maps}});
  EXPECT_EQ(refused("set_playlist_archived", {{"id", maps}, {"archived", true}}),
            "This playlist is in PUBG right now. Activate another one (or all maps) first, then you can archive it.");

  ok("add_to_playlist", {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"], ids["Bravo.pugc"], ids["Alpha.pugc"]}}});
  // Bravo was in already and keeps its place; Alpha is appended once although the call names it
  // twice.
  EXPECT_EQ(playlist(maps)["mapIds"], json({ids["Bravo.pugc"], ids["Alpha.pugc"]}));
  EXPECT_EQ(refused("reorder_playlist_maps", {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"]}}}),
            "The order must contain exactly the maps of the playlist.");
  // Two ids for two members, so the length is right, but Alpha stands twice and Bravo is absent.
  // Comparing the sizes would not be enough to catch this.
  EXPECT_EQ(refused("reorder_playlist_maps",
                    {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"], ids["Alpha.pugc"]}}}),
            "The order must contain exactly the maps of the playlist.");
  ok("remove_from_playlist", {{"playlistId", maps}, {"mapIds", json::array()}});
  ok("remove_from_playlist", {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"]}}});
  // The playlist is active and was in line, so removing Bravo parks its file and moves Alpha up
  // from 02 to 01.
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc"}));

  // Numbering starts at 1, since the favourites sit at 0. The order given is c2, c1, maps, hence 1
  // for the first and 3 for the last.
  ok("reorder_playlists", {{"ids", {c2, c1, maps}}});
  EXPECT_EQ(playlist(c2)["position"], 1);
  EXPECT_EQ(playlist(maps)["position"], 3);

  set_lang(Lang::De);
  EXPECT_EQ(refused("rename_playlist", {{"id", fav}, {"name", "Andere"}}),
            "Die Favoriten können nicht umbenannt werden.");
  // "Maps (copy)" and "Maps (copy 2)" exist, but the German suffix makes a different name, so no
  // counter is needed.
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", maps}}).get<int64_t>())["name"], "Maps (Kopie)");
}

TEST_F(Commands, PlaylistRefusalsInBothLanguagesChangeNothing) {
  auto ids = library();
  int64_t fav = kind_id("isFavorites"), quick = kind_id("isQuick");
  ASSERT_NE(quick, 0) << "the opening makes the quick collection";
  int64_t maps = ok("create_playlist", {{"name", "Maps"}}).get<int64_t>();
  int64_t other = ok("create_playlist", {{"name", "Other"}}).get<int64_t>();
  int64_t shelf = ok("create_playlist", {{"name", "Shelf"}}).get<int64_t>();
  int64_t received = ok("create_playlist", {{"name", "Received"}}).get<int64_t>();
  // Members go in before the three steps below that change the state: a received playlist refuses
  // additions. Charlie is a member here and then goes to the trash, which the order cases rely on.
  ok("add_to_playlist", {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"], ids["Bravo.pugc"], ids["Charlie.pugc"]}}});
  ok("add_to_playlist", {{"playlistId", shelf}, {"mapIds", {ids["Alpha.pugc"]}}});
  ok("add_to_playlist", {{"playlistId", received}, {"mapIds", {ids["Bravo.pugc"]}}});
  ok("set_playlist_archived", {{"id", shelf}, {"archived", true}});
  ok("set_quick_collection", {{"mapIds", {ids["Bravo.pugc"]}}, {"on", true}});
  make_received(received);
  put_away(ids["Charlie.pugc"], "Charlie.pugc", "trashed");

  const std::string received_en =
      "This playlist follows a received collection. Choose “Make it my own playlist” first, then you can edit it.";
  const std::string received_de =
      "Diese Playlist folgt einer empfangenen Sammlung. Erst „In eigene Playlist überführen“, dann lässt sie sich "
      "bearbeiten.";
  // One refused call with its exact text in each language. The arguments must fail on their own,
  // as the cases run in a row against the same library and none may alter it for the next.
  struct Case {
    std::string command;
    json args;
    std::string en, de;
  };
  // Some cases hinge on details. " MAPS " is trimmed, then clashes with "Maps" regardless of case,
  // and the text quotes the trimmed form. Forty x and one ä make 41 characters, one over the
  // limit. The archived shelf holds an installed map, so it is not refused for being empty.
  const std::vector<Case> cases = {
      {"rename_playlist", {{"id", quick}, {"name", "Mine"}},
       "The quick collection cannot be renamed — “Save as playlist …” creates an own one.",
       "Die Schnellsammlung kann nicht umbenannt werden – „Als Playlist speichern …“ legt eine eigene an."},
      // The name rules come before the favourites refusal.
      {"rename_playlist", {{"id", fav}, {"name", "   "}}, "The playlist needs a name.",
       "Die Playlist braucht einen Namen."},
      {"rename_playlist", {{"id", other}, {"name", " MAPS "}}, "A playlist “MAPS” already exists.",
       "Es gibt schon eine Playlist „MAPS“."},
      {"create_playlist", {{"name", std::string(40, 'x') + "ä"}}, "The name is too long (40 characters max).",
       "Der Name ist zu lang (höchstens 40 Zeichen)."},
      {"delete_playlist", {{"id", fav}}, "Favorites cannot be deleted.", "Die Favoriten können nicht gelöscht werden."},
      {"delete_playlist", {{"id", quick}}, "The quick collection cannot be deleted — “Clear” takes all maps out.",
       "Die Schnellsammlung kann nicht gelöscht werden – „Leeren“ nimmt alle Maps heraus."},
      {"set_playlist_archived", {{"id", quick}, {"archived", true}}, "The quick collection cannot be archived.",
       "Die Schnellsammlung lässt sich nicht archivieren."},
      {"set_playlist_archived", {{"id", 9999}, {"archived", false}}, "This playlist no longer exists.",
       "Diese Playlist gibt es nicht mehr."},
      {"select_playlist", {{"selection", shelf}}, "This playlist is archived. Restore it first, then you can activate it.",
       "Diese Playlist ist archiviert. Hol sie erst zurück, dann lässt sie sich aktivieren."},
      {"add_to_playlist", {{"playlistId", received}, {"mapIds", {ids["Alpha.pugc"]}}}, received_en, received_de},
      {"remove_from_playlist", {{"playlistId", received}, {"mapIds", {ids["Bravo.pugc"]}}}, received_en, received_de},
      {"reorder_playlist_maps", {{"playlistId", received}, {"mapIds", {ids["Bravo.pugc"]}}}, received_en, received_de},
      // A member in the trash is no part of an order.
      {"reorder_playlist_maps",
       {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"], ids["Alpha.pugc"], ids["Charlie.pugc"]}}},
       "The order must contain exactly the maps of the playlist.",
       "Die Reihenfolge muss genau die Maps der Playlist enthalten."},
      {"reorder_playlist_maps", {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"], 424242}}},
       "The order must contain exactly the maps of the playlist.",
       "Die Reihenfolge muss genau die Maps der Playlist enthalten."},
      {"save_quick_as_playlist", {{"name", "maps"}}, "A playlist “maps” already exists.",
       "Es gibt schon eine Playlist „maps“."},
  };

  // Taken after the whole setup, so the comparison below covers names, members, order and flags of
  // the playlists at once.
  json before = ok("list_playlists");
  for (Lang lang : {Lang::En, Lang::De}) {
    set_lang(lang);
    for (const auto& c : cases)
      EXPECT_EQ(refused(c.command, c.args), lang == Lang::En ? c.en : c.de) << c.command << " " << c.args.dump();
  }
  // Back to the language in which the snapshot was taken, so that both lists are read under the
  // same conditions.
  set_lang(Lang::En);
  EXPECT_EQ(ok("list_playlists"), before);
  // Charlie lies in _Trash since the setup. The other two still have their plain names, so no
  // refused call numbered or parked anything.
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"Alpha.pugc", "Bravo.pugc"}));

  // An unknown map fails the whole call: none of its other ids is added.
  EXPECT_FALSE(b.call("set_quick_collection", {{"mapIds", {ids["Alpha.pugc"], 424242}}, {"on", true}}).ok);
  EXPECT_FALSE(b.call("set_favorite", {{"mapId", 424242}, {"on", true}}).ok);
  EXPECT_EQ(ok("list_playlists"), before);
}

TEST_F(Commands, DuplicateNamesTheCopyAndPlacesItAfterItsSource) {
  auto ids = library();
  int64_t fav = kind_id("isFavorites"), quick = kind_id("isQuick");
  std::vector<int64_t> p;
  for (int i = 1; i <= 6; ++i) p.push_back(ok("create_playlist", {{"name", "P" + n(i)}}).get<int64_t>());
  // The favourites hold position 0 and the new playlists got 1 to 6, so index 4, "P5", stands at
  // 5. The copy takes 6 and pushes P6 to 7, while P4 in front stays at 4.
  ASSERT_EQ(playlist(p[4])["position"], 5);
  int64_t copy = ok("duplicate_playlist", {{"id", p[4]}}).get<int64_t>();
  EXPECT_EQ(playlist(copy)["name"], "P5 (copy)");
  EXPECT_EQ(playlist(copy)["position"], 6);
  EXPECT_EQ(playlist(p[5])["position"], 7);
  EXPECT_EQ(playlist(p[3])["position"], 4);
  EXPECT_EQ(playlist(fav)["position"], 0);

  // A full-length name is cut to make room; a blank left at the cut goes.
  std::string x32(32, 'x');
  // 32 x, a blank and 7 y make the full 40 characters. " (copy)" needs 7, so 33 remain: the x and
  // the blank, which is dropped, giving 39 in the end.
  int64_t full = ok("create_playlist", {{"name", x32 + " yyyyyyy"}}).get<int64_t>();
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", full}}).get<int64_t>())["name"], x32 + " (copy)");
  // The free-name test ignores letter case.
  int64_t plain = ok("create_playlist", {{"name", "Maps"}}).get<int64_t>();
  ok("create_playlist", {{"name", "maps (COPY)"}});
  // "maps (COPY)" already occupies "Maps (copy)", so the counter goes on to 2.
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", plain}}).get<int64_t>())["name"], "Maps (copy 2)");
  // Copies of the built-in playlists are named in the language in force at the time; the German
  // calls at the end of this test get "Schnellsammlung" and "Favoriten" for the same sources.
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", quick}}).get<int64_t>())["name"], "Quick collection (copy)");

  // A received, archived, themed source gives an own, unarchived copy with the
  // same members in the same order and the same theme.
  int64_t got = ok("create_playlist", {{"name", "Got"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", got}, {"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"]}}});
  // Any existing category will do; the lowest id avoids relying on a fixed one.
  int64_t category = q("SELECT MIN(id) FROM categories");
  ok("set_playlist_theme", {{"id", got}, {"categoryId", category}});
  ok("set_playlist_archived", {{"id", got}, {"archived", true}});
  make_received(got);
  json c = playlist(ok("duplicate_playlist", {{"id", got}}).get<int64_t>());
  EXPECT_EQ(c["name"], "Got (copy)");
  EXPECT_EQ(c["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"]}));
  EXPECT_EQ(c["themeCategoryId"], category);
  // The copy is not linked to the collection of its source, which is what makes it open to
  // editing.
  EXPECT_EQ(c["collectionId"], json());
  EXPECT_FALSE(c["archived"].get<bool>());
  EXPECT_FALSE(c["active"].get<bool>());
  // The source is both received and archived, yet its theme can still be cleared; that is not
  // among the edits a received playlist refuses.
  ok("set_playlist_theme", {{"id", got}, {"categoryId", nullptr}});
  EXPECT_EQ(playlist(got)["themeCategoryId"], json());

  set_lang(Lang::De);
  // " (Kopie)" is one character longer than " (copy)", so the cut leaves exactly the 32 x and the
  // new name fills all 40 characters.
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", full}}).get<int64_t>())["name"], x32 + " (Kopie)");
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", quick}}).get<int64_t>())["name"], "Schnellsammlung (Kopie)");
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", fav}}).get<int64_t>())["name"], "Favoriten (Kopie)");
}

TEST_F(Commands, ReorderNumbersPlaylistsAndKeepsTrashedMembersBehind) {
  auto ids = library();
  int64_t fav = kind_id("isFavorites"), quick = kind_id("isQuick");
  int64_t a = ok("create_playlist", {{"name", "A"}}).get<int64_t>();
  int64_t bb = ok("create_playlist", {{"name", "B"}}).get<int64_t>();
  // The quick collection in the list uses up no number: B behind it gets 1 and A gets 2.
  ok("reorder_playlists", {{"ids", {quick, bb, a}}});
  EXPECT_EQ(playlist(bb)["position"], 1);
  EXPECT_EQ(playlist(a)["position"], 2);
  // The favourites do use one up although they themselves stay at 0: they stand for 1, so A gets 2
  // and B 3.
  ok("reorder_playlists", {{"ids", {fav, a, bb}}});
  EXPECT_EQ(playlist(a)["position"], 2);
  EXPECT_EQ(playlist(bb)["position"], 3);
  EXPECT_EQ(playlist(fav)["position"], 0);
  EXPECT_EQ(playlist(quick)["position"], 0);

  int64_t list = ok("create_playlist", {{"name", "Order"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"], ids["Bravo.pugc"], ids["Charlie.pugc"]}}});
  put_away(ids["Bravo.pugc"], "Bravo.pugc", "trashed");
  // The order names just the two members outside the trash, and that is complete. Bravo is then
  // placed behind them rather than being dropped from the playlist.
  ok("reorder_playlist_maps", {{"playlistId", list}, {"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"]}}});
  EXPECT_EQ(playlist(list)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"], ids["Bravo.pugc"]}));

  // Only members in the trash: an empty order numbers them from 1.
  int64_t binned = ok("create_playlist", {{"name", "Binned"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", binned}, {"mapIds", {ids["Bravo.pugc"]}}});
  // A position far from 1 makes it visible that the empty order really rewrites the row.
  sql("UPDATE playlist_maps SET position = 7 WHERE playlist_id = " + n(binned));
  ok("reorder_playlist_maps", {{"playlistId", binned}, {"mapIds", json::array()}});
  EXPECT_EQ(q("SELECT position FROM playlist_maps WHERE playlist_id = " + n(binned)), 1);
}

TEST_F(Commands, ListOrdersByPositionThenIdAndKeepsEveryMember) {
  auto ids = library();
  int64_t fav = kind_id("isFavorites"), quick = kind_id("isQuick");
  int64_t late = ok("create_playlist", {{"name", "Late"}}).get<int64_t>();
  int64_t first = ok("create_playlist", {{"name", "First"}}).get<int64_t>();
  int64_t tie = ok("create_playlist", {{"name", "Tie"}}).get<int64_t>();
  // Late was created first, so sorting by id alone would put it ahead of First and Tie. The shared
  // position 3 of those two leaves the decision to the id.
  sql("UPDATE playlists SET position = 9 WHERE id = " + n(late));
  sql("UPDATE playlists SET position = 3 WHERE id IN (" + n(first) + ", " + n(tie) + ")");
  std::vector<int64_t> order;
  for (const auto& p : ok("list_playlists")) order.push_back(p["id"].get<int64_t>());
  // Both built-in playlists are at position 0; sorting their ids here keeps the test independent
  // of which one was made first.
  std::vector<int64_t> zero = {std::min(fav, quick), std::max(fav, quick)};
  EXPECT_EQ(order, (std::vector<int64_t>{zero[0], zero[1], first, tie, late}));

  // Members in the archive and in the trash are members too.
  ok("add_to_playlist", {{"playlistId", tie}, {"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"], ids["Bravo.pugc"]}}});
  put_away(ids["Charlie.pugc"], "Charlie.pugc", "archived");
  put_away(ids["Alpha.pugc"], "Alpha.pugc", "trashed");
  EXPECT_EQ(playlist(tie)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"], ids["Bravo.pugc"]}));
}

TEST_F(Commands, AQuickCollectionThatIsGoneIsMadeAnewByTheQuickCommandsOnly) {
  auto ids = library();
  // The setting now points to an id that no playlist has. The old quick collection still exists,
  // but the list no longer flags it.
  sql("UPDATE settings SET value = '99999' WHERE key = 'quick_playlist'");
  for (const auto& p : ok("list_playlists")) EXPECT_FALSE(p["isQuick"].get<bool>()) << p.dump();
  ok("set_favorite", {{"mapId", ids["Alpha.pugc"]}, {"on", true}});
  EXPECT_EQ(kind_id("isQuick"), 0) << "the favourites leave the quick collection alone";

  // Even switching a map off creates the new quick collection. Bravo is not added by it, so the
  // member list checked below is empty.
  ok("set_quick_collection", {{"mapIds", {ids["Bravo.pugc"]}}, {"on", false}});
  int64_t quick = kind_id("isQuick");
  ASSERT_NE(quick, 0);
  EXPECT_EQ(playlist(quick)["name"], "Schnellsammlung (2)") << "the old one keeps its name";
  EXPECT_EQ(playlist(quick)["mapIds"], json::array());
  ok("clear_quick_collection");
  // The second quick command finds the one just made and keeps it instead of making another.
  EXPECT_EQ(kind_id("isQuick"), quick);
}

TEST_F(Commands, FavouritesAndQuickCollection) {
  auto ids = library();
  ok("set_favorite", {{"mapId", ids["Bravo.pugc"]}, {"on", true}});
  // Repeating the call is harmless: Bravo stays a favourite once, with the single number 01.
  // Switching off a map that is no favourite, further down, is accepted as well.
  ok("set_favorite", {{"mapId", ids["Bravo.pugc"]}, {"on", true}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Bravo.pugc", "Alpha.pugc", "Charlie.pugc"}));
  ok("set_favorite", {{"mapId", ids["Charlie.pugc"]}, {"on", false}});

  // The name is empty too, yet the text speaks of the collection: that there is something to save
  // is checked before the name.
  EXPECT_EQ(refused("save_quick_as_playlist", {{"name", ""}}), "The quick collection is empty.");
  ok("set_quick_collection", {{"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"], ids["Charlie.pugc"]}}, {"on", true}});
  int64_t quick = 0;
  for (const auto& p : ok("list_playlists"))
    if (p["isQuick"].get<bool>()) quick = p["id"];
  ASSERT_NE(quick, 0);
  EXPECT_EQ(playlist(quick)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"]}));

  int64_t saved = ok("save_quick_as_playlist", {{"name", "Saved"}}).get<int64_t>();
  EXPECT_EQ(playlist(saved)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"]}));
  // Saving copies the members; the quick collection keeps its own.
  EXPECT_EQ(playlist(quick)["mapIds"].size(), 2u);
  EXPECT_FALSE(b.call("save_quick_as_playlist", {{"name", "saved"}}).ok);
  // Members that cannot be added (a map deleted meanwhile) leave no empty
  // playlist behind that would block the name.
  sql("CREATE TEMP TRIGGER refuse_members BEFORE INSERT ON playlist_maps WHEN NEW.playlist_id <> " + n(quick) +
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The trigger lets inserts for the quick collection pass and aborts the others, so the playlist
  // can be made but not filled. A TEMP trigger exists for the connection that created it alone, so
  // sql() has to share the one the commands use.
  EXPECT_FALSE(b.call("save_quick_as_playlist", {{"name", "Lost"}}).ok);
  sql("DROP TRIGGER refuse_members");
  EXPECT_EQ(ok("list_playlists").size(), 3u) << "favourites, quick collection, Saved";
  // The same name works once the trigger is gone, so the failed attempt did not keep "Lost" taken.
  EXPECT_EQ(playlist(ok("save_quick_as_playlist", {{"name", "Lost"}}).get<int64_t>())["mapIds"].size(), 2u);

  ok("select_playlist", {{"selection", quick}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc"}));
  ok("set_quick_collection", {{"mapIds", {ids["Bravo.pugc"]}}, {"on", true}});
  // The quick collection is active and in line, so the new member gets the next number at once.
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc", "03 Bravo.pugc"}));

  ok("clear_quick_collection");
  // Clearing the active quick collection switches to all maps, whereas removing the last member of
  // an ordinary playlist leaves that playlist selected.
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
  // Bravo is numbered as a favourite now: that mark was set at the start and outlived the quick
  // collection.
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Bravo.pugc", "Alpha.pugc", "Charlie.pugc"}));
  EXPECT_EQ(playlist(quick)["mapIds"], json::array());
}

TEST_F(Commands, UgcStatusAndReveals) {
  test::write_file(ugc / "a.pugc", "a");
  test::write_file(ugc / "b.PUGC", "b");
  test::write_file(ugc / "notes.txt", "n");
  // The extension counts in either letter case, and the text file is not a map, hence 2 of 3
  // files.
  EXPECT_EQ(ok("get_ugc_status"), json({{"path", ugc.string()}, {"exists", true}, {"mapCount", 2}}));
  EXPECT_EQ(refused("reveal_map_file", {{"id", 4242}}), "This map no longer exists.");
  // The file is looked for at the map's status place.
  EXPECT_EQ(ok("rescan_library"), 2);
  int64_t a = q("SELECT id FROM maps WHERE filename = 'a.pugc'");
  int64_t bb = q("SELECT id FROM maps WHERE filename = 'b.PUGC'");
  put_away(a, "a.pugc", "trashed");
  // The file is removed again so that the reveal ends in a refusal, whose text shows the path that
  // was tried.
  fs::remove(ugc / "_Trash" / "a.pugc");
  EXPECT_EQ(refused("reveal_map_file", {{"id", a}}), "File missing: " + (ugc / "_Trash" / "a.pugc").string());
  sql("UPDATE maps SET standby = 1 WHERE id = " + n(bb));
  // b.PUGC still lies directly in ugc; just the row was changed. The path follows the row's
  // standby mark, and the file is not searched for elsewhere.
  EXPECT_EQ(refused("reveal_map_file", {{"id", bb}}), "File missing: " + (ugc / "_Standby" / "b.PUGC").string());
  set_lang(Lang::De);
  EXPECT_EQ(refused("reveal_map_file", {{"id", bb}}), "Datei fehlt: " + (ugc / "_Standby" / "b.PUGC").string());
  set_lang(Lang::En);

  ::setenv("QUORVIK_UGC_FOLDER", (ugc / "gone").c_str(), 1);
  // The folder variable is read anew when a command runs, so changing it takes effect on the
  // bridge already in use.
  EXPECT_EQ(ok("get_ugc_status"), json({{"path", (ugc / "gone").string()}, {"exists", false}, {"mapCount", 0}}));
  EXPECT_EQ(refused("open_ugc_folder"), "UGC folder not found: " + (ugc / "gone").string());
  EXPECT_EQ(ok("rescan_library"), 0) << "a missing folder is no error";
  ::setenv("QUORVIK_UGC_FOLDER", (ugc / "notes.txt").c_str(), 1);
  // A plain file at the path is treated like a missing folder when opening and in the status. The
  // scan tells them apart: a missing folder counts 0 maps, a file in its place is refused.
  EXPECT_EQ(refused("open_ugc_folder"), "UGC folder not found: " + (ugc / "notes.txt").string());
  EXPECT_EQ(ok("get_ugc_status")["exists"], false);
  EXPECT_EQ(refused("rescan_library"), "The UGC folder is not a folder: " + (ugc / "notes.txt").string());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Answers go out with their keys in the documented order, not sorted.
TEST_F(Commands, AnswersKeepTheDocumentedKeyOrder) {
  library();
  // Parses with ordered_json, because plain nlohmann::json sorts its keys and would hide the order
  // under test. For the same reason the test takes the raw body from b.call().
  auto keys_of = [](const std::string& body) {
    std::vector<std::string> keys;
    const auto value = nlohmann::ordered_json::parse(body);
    for (const auto& [k, v] : value.items()) keys.push_back(k);
    return keys;
  };
  auto lists = b.call("list_playlists", json::object());
  // Fatal, since the body of a failed call would not be the array that is parsed next.
  ASSERT_TRUE(lists.ok);
  // The list is an array, so its first entry is cut out and written as text again; ordered_json
  // keeps the key order through both steps.
  auto first = nlohmann::ordered_json::parse(lists.body).at(0).dump();
  EXPECT_EQ(keys_of(first), (std::vector<std::string>{"id", "name", "position", "active", "isFavorites", "isQuick",
                                                       "mapIds", "themeCategoryId", "collectionId", "archived"}));
  auto preview = b.call("preview_placement", json::object());
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(keys_of(preview.body),
            (std::vector<std::string>{"inPubg", "toPubg", "toStandby", "renumbered", "changes", "missing",
                                      "archivedMembers", "emptyPubg", "parked", "numbered", "ahead"}));
}

}  // namespace
}  // namespace vantrel

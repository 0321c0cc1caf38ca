// Selection, preview, playlist and favourites commands through the bridge,
// with their results and refusal texts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/language.hpp"
#include "support/bridge_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    ugc = b.temp().path() / "UGC";
    fs::create_directories(ugc);
    ::setenv("QUORVIK_UGC_FOLDER", ugc.c_str(), 1);
    set_lang(Lang::En);
  }
  void TearDown() override { ::unsetenv("QUORVIK_UGC_FOLDER"); }

  json ok(const std::string& name, json args = json::object()) {
    auto a = b.call(name, std::move(args));
    EXPECT_TRUE(a.ok) << name << ": " << a.body;
    return json::parse(a.body);
  }
  std::string refused(const std::string& name, json args = json::object()) {
    auto a = b.call(name, std::move(args));
    EXPECT_FALSE(a.ok) << name << " succeeded: " << a.body;
    return json::parse(a.body).get<std::string>();
  }
  // Three maps from files, scanned in; their ids by name.
  std::map<std::string, int64_t> library(std::vector<std::string> names = {"Alpha.pugc", "Bravo.pugc",
                                                                            "Charlie.pugc"}) {
    for (const auto& n : names) test::write_file(ugc / n, "bytes of " + n);
    EXPECT_EQ(ok("rescan_library"), json(names.size()));
    std::map<std::string, int64_t> ids;
    for (const auto& m : ok("list_local_maps")) ids[m["filename"].get<std::string>()] = m["id"].get<int64_t>();
    return ids;
  }
  json playlist(int64_t id) {
    for (const auto& p : ok("list_playlists"))
      if (p["id"] == id) return p;
    return json();
  }
  std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  test::BridgeFixture b;
  fs::path ugc;
};

TEST_F(Commands, SelectPlaylistMovesFilesAndPreviewsTellBefore) {
  auto ids = library();
  int64_t list = ok("create_playlist", {{"name", "Evening"}}).get<int64_t>();
  ok("add_to_playlist", {{"playlistId", list}, {"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"]}}});

  json preview = ok("preview_selection", {{"selection", list}});
  EXPECT_EQ(preview["inPubg"], 2);
  EXPECT_EQ(preview["toStandby"], 1);
  EXPECT_EQ(preview["renumbered"], 2);
  EXPECT_EQ(preview["parked"], 1);
  EXPECT_EQ(preview["numbered"], json({"01 Charlie.pugc", "02 Alpha.pugc"}));
  EXPECT_EQ(names_in(ugc).size(), 3u) << "a preview moves nothing";

  json out = ok("select_playlist", {{"selection", list}});
  EXPECT_EQ(out, json({{"moved", 3}, {"skipped", json::array()}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc"}));
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Bravo.pugc"}));
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "playlist"}, {"id", list}}));
  EXPECT_EQ(ok("preview_placement")["changes"], 0);

  // Reordering the active playlist renumbers at once (the folder was in line).
  ok("reorder_playlist_maps", {{"playlistId", list}, {"mapIds", {ids["Alpha.pugc"], ids["Charlie.pugc"]}}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc", "02 Charlie.pugc"}));

  // Deleting the active playlist: all maps again.
  ok("delete_playlist", {{"id", list}});
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"Alpha.pugc", "Bravo.pugc", "Charlie.pugc"}));
}

TEST_F(Commands, SelectionRefusals) {
  auto ids = library();
  int64_t empty = ok("create_playlist", {{"name", "Empty"}}).get<int64_t>();
  EXPECT_EQ(refused("select_playlist", {{"selection", empty}}),
            "Afterwards no map would be left in PUBG — the chosen playlist has no installed map. Choose “All maps” "
            "or add maps.");
  EXPECT_EQ(refused("select_playlist", {{"selection", 9999}}), "This playlist no longer exists.");
  EXPECT_EQ(refused("select_categories", {{"names", json::array()}}), "Choose at least one category.");
  EXPECT_EQ(refused("preview_categories", {{"names", json::array()}}), "Choose at least one category.");
  EXPECT_EQ(refused("select_categories", {{"names", {"Nothing here"}}}),
            "Afterwards no map would be left in PUBG — the chosen category has no installed map. Choose “All maps” "
            "or another category.");
  EXPECT_TRUE(ok("preview_selection", {{"selection", empty}})["emptyPubg"].get<bool>());
  EXPECT_EQ(names_in(ugc).size(), 3u);

  ok("add_to_playlist", {{"playlistId", empty}, {"mapIds", {ids["Alpha.pugc"]}}});
  ok("set_playlist_archived", {{"id", empty}, {"archived", true}});
  EXPECT_FALSE(b.call("select_playlist", {{"selection", empty}}).ok);
  EXPECT_EQ(names_in(ugc).size(), 3u);

  set_lang(Lang::De);
  EXPECT_EQ(refused("select_categories", {{"names", json::array()}}), "Wähle mindestens eine Kategorie.");
}

TEST_F(Commands, SelectCategoriesByTrimmedLowerCasedName) {
  auto ids = library({"TDM - Alpha.pugc", "TDM - Bravo.pugc", "Zombie - Charlie.pugc"});
  json out = ok("select_categories", {{"names", {" tdm ", "TDM"}}});
  EXPECT_EQ(out["moved"], 1);
  json sel = ok("get_pubg_selection");
  EXPECT_EQ(sel["kind"], "categories");
  EXPECT_EQ(sel["names"].size(), 1u);
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"TDM - Alpha.pugc", "TDM - Bravo.pugc"}));
  EXPECT_EQ(names_in(ugc / "_Standby"), (std::vector<std::string>{"Zombie - Charlie.pugc"}));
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
  ok("rename_playlist", {{"id", maps}, {"name", "MAPS"}});
  EXPECT_EQ(playlist(maps)["name"], "MAPS");
  ok("rename_playlist", {{"id", maps}, {"name", "Maps"}});
  ok("rename_playlist", {{"id", 9999}, {"name", "Ghost"}});

  int64_t c1 = ok("duplicate_playlist", {{"id", maps}}).get<int64_t>();
  int64_t c2 = ok("duplicate_playlist", {{"id", maps}}).get<int64_t>();
  EXPECT_EQ(playlist(c1)["name"], "Maps (copy)");
  EXPECT_EQ(playlist(c2)["name"], "Maps (copy 2)");
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", fav}}).get<int64_t>())["name"], "Favorites (copy)");
  EXPECT_EQ(refused("duplicate_playlist", {{"id", 9999}}), "This playlist no longer exists.");

  EXPECT_EQ(refused("set_playlist_theme", {{"id", maps}, {"categoryId", 99999}}), "This category no longer exists.");
  EXPECT_EQ(refused("set_playlist_theme", {{"id", 9999}, {"categoryId", nullptr}}), "This playlist no longer exists.");
  ok("set_playlist_theme", {{"id", fav}});

  EXPECT_EQ(refused("set_playlist_archived", {{"id", fav}, {"archived", true}}), "Favorites cannot be archived.");
  ok("set_playlist_archived", {{"id", maps}, {"archived", true}});
  EXPECT_TRUE(playlist(maps)["archived"].get<bool>());
  ok("set_playlist_archived", {{"id", maps}, {"archived", false}});
  ok("add_to_playlist", {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"]}}});
  ok("select_playlist", {{"selection", maps}});
  EXPECT_EQ(refused("set_playlist_archived", {{"id", maps}, {"archived", true}}),
            "This playlist is in PUBG right now. Activate another one (or all maps) first, then you can archive it.");

  ok("add_to_playlist", {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"], ids["Bravo.pugc"], ids["Alpha.pugc"]}}});
  EXPECT_EQ(playlist(maps)["mapIds"], json({ids["Bravo.pugc"], ids["Alpha.pugc"]}));
  EXPECT_EQ(refused("reorder_playlist_maps", {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"]}}}),
            "The order must contain exactly the maps of the playlist.");
  EXPECT_EQ(refused("reorder_playlist_maps",
                    {{"playlistId", maps}, {"mapIds", {ids["Alpha.pugc"], ids["Alpha.pugc"]}}}),
            "The order must contain exactly the maps of the playlist.");
  ok("remove_from_playlist", {{"playlistId", maps}, {"mapIds", json::array()}});
  ok("remove_from_playlist", {{"playlistId", maps}, {"mapIds", {ids["Bravo.pugc"]}}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Alpha.pugc"}));

  ok("reorder_playlists", {{"ids", {c2, c1, maps}}});
  EXPECT_EQ(playlist(c2)["position"], 1);
  EXPECT_EQ(playlist(maps)["position"], 3);

  set_lang(Lang::De);
  EXPECT_EQ(refused("rename_playlist", {{"id", fav}, {"name", "Andere"}}),
            "Die Favoriten können nicht umbenannt werden.");
  EXPECT_EQ(playlist(ok("duplicate_playlist", {{"id", maps}}).get<int64_t>())["name"], "Maps (Kopie)");
}

TEST_F(Commands, FavouritesAndQuickCollection) {
  auto ids = library();
  ok("set_favorite", {{"mapId", ids["Bravo.pugc"]}, {"on", true}});
  ok("set_favorite", {{"mapId", ids["Bravo.pugc"]}, {"on", true}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Bravo.pugc", "Alpha.pugc", "Charlie.pugc"}));
  ok("set_favorite", {{"mapId", ids["Charlie.pugc"]}, {"on", false}});

  EXPECT_EQ(refused("save_quick_as_playlist", {{"name", ""}}), "The quick collection is empty.");
  ok("set_quick_collection", {{"mapIds", {ids["Charlie.pugc"], ids["Alpha.pugc"], ids["Charlie.pugc"]}}, {"on", true}});
  int64_t quick = 0;
  for (const auto& p : ok("list_playlists"))
    if (p["isQuick"].get<bool>()) quick = p["id"];
  ASSERT_NE(quick, 0);
  EXPECT_EQ(playlist(quick)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"]}));

  int64_t saved = ok("save_quick_as_playlist", {{"name", "Saved"}}).get<int64_t>();
  EXPECT_EQ(playlist(saved)["mapIds"], json({ids["Charlie.pugc"], ids["Alpha.pugc"]}));
  EXPECT_EQ(playlist(quick)["mapIds"].size(), 2u);
  EXPECT_FALSE(b.call("save_quick_as_playlist", {{"name", "saved"}}).ok);

  ok("select_playlist", {{"selection", quick}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc"}));
  ok("set_quick_collection", {{"mapIds", {ids["Bravo.pugc"]}}, {"on", true}});
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Charlie.pugc", "02 Alpha.pugc", "03 Bravo.pugc"}));

  ok("clear_quick_collection");
  EXPECT_EQ(ok("get_pubg_selection"), json({{"kind", "all"}}));
  EXPECT_EQ(names_in(ugc), (std::vector<std::string>{"01 Bravo.pugc", "Alpha.pugc", "Charlie.pugc"}));
  EXPECT_EQ(playlist(quick)["mapIds"], json::array());
}

TEST_F(Commands, UgcStatusAndReveals) {
  test::write_file(ugc / "a.pugc", "a");
  test::write_file(ugc / "b.PUGC", "b");
  test::write_file(ugc / "notes.txt", "n");
  EXPECT_EQ(ok("get_ugc_status"), json({{"path", ugc.string()}, {"exists", true}, {"mapCount", 2}}));
  EXPECT_EQ(refused("reveal_map_file", {{"id", 4242}}), "This map no longer exists.");
  ::setenv("QUORVIK_UGC_FOLDER", (ugc / "a.pugc").c_str(), 1);
  EXPECT_EQ(refused("open_ugc_folder"), "UGC folder not found: " + (ugc / "a.pugc").string());
  EXPECT_EQ(ok("get_ugc_status")["exists"], false);
  EXPECT_EQ(refused("rescan_library"), "The UGC folder is not a folder: " + (ugc / "a.pugc").string());
}

}  // namespace
}  // namespace vantrel

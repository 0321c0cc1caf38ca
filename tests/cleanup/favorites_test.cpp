// The favourites step through the bridge: the first playlist, the marks it
// counts, its refusals, and the journal's one step per pass.
#include <gtest/gtest.h>

#include "cleanup/journal.hpp"
#include "undo_fixture.hpp"

namespace vantrel::cleanup {
namespace {

using nlohmann::json;

// The tests send the favourites command through the bridge as JSON and compare its reply, the
// playlist tables and the recorded journal step. Each starts with three maps, whose ids are kept
// in file name order as requested. A call with new_pass false continues the pass that an earlier
// call began, which is how two steps end up in one journal.
class Favorites : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    ids = maps({"A.pugc", "B.pugc", "C.pugc"});
  }
  json args(const json& map_ids, const std::string& name, bool new_pass = true) {
    return {{"mapIds", map_ids}, {"playlistName", name}, {"newPass", new_pass}};
  }
  int64_t playlists() { return q("SELECT COUNT(*) FROM playlists"); }
  std::vector<std::string> favourites() {
    return test::sql_rows(b.catalog(), "SELECT pm.map_id FROM playlist_maps pm JOIN playlists p ON p.id = "
                                       "pm.playlist_id WHERE p.is_favorites = 1 ORDER BY pm.position");
  }
  std::vector<int64_t> ids;
};

TEST_F(Favorites, EmptyIdsWithABlankNameDoNothing) {
  // Compared with a count taken beforehand, because the favourites list is itself a row of this
  // table.
  const int64_t before = playlists();
  // A blank name is refused only when there are maps to add; without any, the reply has no
  // playlist, yet the pass still begins.
  EXPECT_EQ(ok("apply_cleanup_favorites", args(json::array(), "  ")).dump(), R"({"favorites":0,"playlist":null})");
  EXPECT_EQ(playlists(), before);
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'cleanup.pending_pass'"), "1");
}

TEST_F(Favorites, RefusalsCreateNothing) {
  ok("create_playlist", {{"name", "Keepers"}});
  const int64_t before = playlists();
  EXPECT_EQ(refused("apply_cleanup_favorites", args({ids[0]}, " \t ")), "Please give the playlist a name.");
  // Names are compared without regard to case, and the message repeats the name as it was typed.
  EXPECT_EQ(refused("apply_cleanup_favorites", args({ids[0]}, "KEEPERS")), "A playlist “KEEPERS” already exists.");
  set_lang(Lang::De);
  EXPECT_EQ(refused("apply_cleanup_favorites", args({ids[0]}, "")), "Bitte gib der Playlist einen Namen.");
  EXPECT_EQ(playlists(), before);
  EXPECT_TRUE(favourites().empty());
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'cleanup.last'"), "∅");
}

TEST_F(Favorites, MakesThePlaylistAndCountsOnlyNewMarks) {
  // This mark exists before the step. Of the four ids sent below three are distinct, and one of
  // those is already marked, so the reply counts 2.
  ok("set_favorite", {{"mapId", ids[1]}, {"on", true}});
  auto a = b.call("apply_cleanup_favorites", args({ids[2], ids[1], ids[0], ids[2]}, "  Keepers "));
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.body, R"({"favorites":2,"playlist":"Keepers"})");
  const int64_t list = q("SELECT id FROM playlists WHERE name = 'Keepers'");
  EXPECT_EQ(test::sql_rows(b.catalog(), "SELECT map_id, position FROM playlist_maps WHERE playlist_id = " + n(list) +
                                            " ORDER BY position"),
            (std::vector<std::string>{n(ids[2]) + "|1", n(ids[1]) + "|2", n(ids[0]) + "|3"}))
      << "an id given twice is added once";
  EXPECT_EQ(favourites(), (std::vector<std::string>{n(ids[1]), n(ids[2]), n(ids[0])}));
  Journal j = journal();
  ASSERT_TRUE(j.favorites);
  EXPECT_EQ(j.favorites->name, "Keepers");
  // The journal keeps the ids as they were sent, repeat included, while favorited holds only the
  // marks this step made.
  EXPECT_EQ(j.favorites->map_ids, (std::vector<int64_t>{ids[2], ids[1], ids[0], ids[2]}));
  EXPECT_EQ(j.favorites->favorited, (std::vector<int64_t>{ids[2], ids[0]}));
}

TEST_F(Favorites, ASecondStepInThePassReplacesTheFirst) {
  ok("apply_cleanup_favorites", args({ids[0]}, "First"));
  // Staying in the same pass leaves the journal in place, and its single favourites step is
  // overwritten.
  ok("apply_cleanup_favorites", args({ids[1]}, "Second", false));
  Journal j = journal();
  ASSERT_TRUE(j.favorites);
  EXPECT_EQ(j.favorites->name, "Second");
  ok("undo_cleanup");
  EXPECT_EQ(q("SELECT COUNT(*) FROM playlists WHERE name = 'Second'"), 0) << "the undo takes back the second";
  EXPECT_EQ(q("SELECT COUNT(*) FROM playlists WHERE name = 'First'"), 1) << "and only the second";
  // The first step's mark outlives the undo because its record was replaced.
  EXPECT_EQ(favourites(), std::vector<std::string>{n(ids[0])});
}

}  // namespace
}  // namespace vantrel::cleanup

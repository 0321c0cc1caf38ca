// The undo of the last tidy-up through `undo_cleanup`: a played pass comes
// back row by row and file by file; maps the user changed since, trashed
// maps, file-name chains and swaps, and the favourites playlist.
#include <gtest/gtest.h>

#include "cleanup/archive.hpp"
#include "cleanup/merge.hpp"
#include "db/playlists.hpp"
#include "db/variants.hpp"
#include "cleanup/undo_fixture.hpp"

namespace vantrel::cleanup {
namespace {

using nlohmann::json;

// Builds the complete JSON answer expected from `undo_cleanup`. Comparing it whole means an
// unexpected kept label or problem fails a test even when the restored count is right.
json report(uint64_t restored, std::vector<std::string> kept = {}, std::vector<std::string> problems = {}) {
  return json{{"restored", restored}, {"kept", kept}, {"problems", problems}};
}

TEST_F(UndoTest, NoJournalUndoesNothing) {
  EXPECT_EQ(undo(), report(0));
  EXPECT_EQ(text("SELECT COUNT(*) FROM settings WHERE key = 'cleanup.last'"), "0");
}

TEST_F(UndoTest, APlayedPassComesBackRowByRowAndFileByFile) {
  ok("create_category", {{"name", "Sniper"}, {"keywords", json::array()}});  // "Race" is built in
  auto id = maps({"Alpha.pugc", "Beta - Ann.pugc", "Gamma v1.pugc", "Delta.pugc", "Epsilon.pugc", "Zeta.pugc",
                  "Eta.pugc", "Theta.pugc", "Iota.pugc", "Kappa v1.pugc", "Kappa v2.pugc", "Lambda.pugc"});
  auto category = [&](int64_t m, db::CategoryChoice c) {
    test::ok(db().with([&](db::Conn& conn) { return db::set_category(conn, {m}, c); }));
  };
  // Three different starting points for the undo to give back: a built-in category, a deliberate
  // "none" and a category the user created. id[2] and id[6] are not set by hand here.
  category(id[3], db::CategoryChoice::set("Race"));
  category(id[4], db::CategoryChoice::none());
  category(id[5], db::CategoryChoice::set("Sniper"));
  sql("UPDATE maps SET category_hint = 'TDM', notes = 'mine' WHERE id = " + n(id[0]));
  // The two maps merged later hold the same tag in different case, plus one tag only the
  // merged-away map has, so undoing the merge must also take the added tag off the kept map.
  sql("UPDATE maps SET tags = '[\"Night\"]' WHERE id = " + n(id[10]));
  sql("UPDATE maps SET tags = '[\"night\",\"Rain\"]' WHERE id = " + n(id[9]));
  // id[0] is a favourite before the pass, and the favourites step below lists only id[1] as newly
  // marked. The undo must therefore remove one mark and leave the other.
  ok("set_favorite", {{"mapId", id[0]}, {"on", true}});
  const auto before = library_state();

  // Names, then categories, variants and an archived original, a merge as
  // versions and the favourites step: one pass.
  step(true, {id[0], id[1], id[2], id[3], id[4], id[5]}, [&](int64_t m) {
    rename_to(m, "Clean " + n(m), "Clean " + n(m) + " - Bob.pugc");
  });
  // The changes run in opposite directions: a set category goes back to automatic or becomes none,
  // and none becomes set. The undo thus has to restore the source as well as the name.
  step(false, {id[2], id[3], id[4], id[5], id[6]}, [&](int64_t m) {
    if (m == id[2]) category(m, db::CategoryChoice::set("Sniper"));
    if (m == id[3]) category(m, db::CategoryChoice::automatic());
    if (m == id[4]) category(m, db::CategoryChoice::set("Race"));
    if (m == id[5]) category(m, db::CategoryChoice::none());
    if (m == id[6]) category(m, db::CategoryChoice::set("Sniper"));
  });
  // id[7] is recorded but not changed itself; it is only the original that id[6] becomes a variant
  // of. Its entry still counts in the totals below.
  step(false, {id[6], id[7], id[8]}, [&](int64_t m) {
    if (m == id[6])
      test::ok(db().with([&](db::Conn& c) { return db::set_map_variant(c, m, {"Night", false, id[7]}); }));
    if (m == id[8]) test::ok(archive::move_to_archive(db(), ugc, m));
  });
  {
    // Written out instead of using `step`, because one merge takes both maps at once and runs
    // before the pass is ended. id[10] is kept and id[9] goes.
    auto start = test::ok(db().with([&](db::Conn& c) { return begin_pass(c, false); }));
    test::ok(db().with([&](db::Conn& c) { return record_entries(c, {id[10], id[9]}); }));
    test::ok(merge_as_versions(db(), ugc, id[10], id[9], false));
    test::ok(db().with([&](db::Conn& c) { return end_pass(c, start); }));
  }
  {
    int64_t best = ok("create_playlist", {{"name", "Best"}});
    ok("add_to_playlist", {{"playlistId", best}, {"mapIds", {id[0], id[1]}}});
    ok("set_favorite", {{"mapId", id[1]}, {"on", true}});
    test::ok(db().with([&](db::Conn& c) {
      return record_favorites_step(c, FavoritesStep{best, "Best", {id[0], id[1]}, {id[1]}});
    }));
  }
  // Guards the comparison after the undo, which would prove nothing if the pass had left the
  // library unchanged.
  ASSERT_NE(library_state(), before);
  EXPECT_EQ(ok("get_cleanup_undo_count"), 11) << "the merged-away map has entries too: counted once";

  // Ten reset maps (the merged-away one counts with its merge) and the merge.
  EXPECT_EQ(undo(), report(11));
  EXPECT_EQ(library_state(), before);
  EXPECT_EQ(text("SELECT COUNT(*) FROM settings WHERE key = 'cleanup.last'"), "0");
  // The names step renamed six maps, id[0] to id[5], once each. The expected count leaves no room
  // for a further row from the archived or the merged map.
  EXPECT_EQ(text("SELECT COUNT(*) FROM map_filename_history WHERE source = 'restore'"), "6");
  EXPECT_EQ(ok("get_cleanup_undo_count"), 0);
}

TEST_F(UndoTest, MapsChangedSinceOrTrashedStayAsTheyAre) {
  auto id = maps({"Alpha.pugc", "Beta.pugc", "Gamma.pugc"});
  // Alpha: three steps; Beta: renamed by the user since; Gamma: trashed since.
  step(true, {id[0], id[1], id[2]}, [&](int64_t m) { rename_to(m, "First " + n(m), "First " + n(m) + ".pugc"); });
  step(false, {id[0]}, [&](int64_t m) { rename_to(m, "Second", "Second.pugc"); });
  step(false, {id[0]}, [&](int64_t m) { rename_to(m, "Third", "Third.pugc"); });
  // Only the display name changes, the file keeps its name from the pass. That one difference from
  // the recorded `after` is enough for the whole map to be left alone.
  test::ok(db().with([&](db::Conn& c) { return db::set_display_name(c, id[1], "Mine now"); }));
  ok("trash_map", {{"id", id[2]}});

  // Kept maps are listed under the display name they have now, so Beta appears as "Mine now" and
  // not under its name from the pass.
  EXPECT_EQ(undo(), report(1, {"Mine now", "First " + n(id[2])}));
  EXPECT_EQ(filename(id[0]), "Alpha.pugc") << "the first entry's values come back";
  EXPECT_EQ(text("SELECT display_name FROM maps WHERE id = " + n(id[0])), "Alpha");
  EXPECT_EQ(filename(id[1]), "First " + n(id[1]) + ".pugc");
  EXPECT_EQ(text("SELECT status FROM maps WHERE id = " + n(id[2])), "trashed");
  EXPECT_TRUE(journal().empty()) << "the entries of kept maps leave the journal";

  // The third entry's `after` decides: the map as the last step left it is reset.
  step(true, {id[1]}, [&](int64_t m) { rename_to(m, "One", "One.pugc"); });
  step(false, {id[1]}, [&](int64_t m) { rename_to(m, "Two", "Two.pugc"); });
  // The display name now equals what the first of the two steps left, while the last step left
  // "Two". An undo that accepted a match of this name with the earlier entry would wrongly reset
  // the map.
  test::ok(db().with([&](db::Conn& c) { return db::set_display_name(c, id[1], "One"); }));
  EXPECT_EQ(undo(), report(0, {"One"})) << "the last entry's `after` decides, not an earlier one's";
}

TEST_F(UndoTest, FileNamesInAChainAreSettledInPassesAndASwapIsReported) {
  auto id = maps({"A.pugc", "B.pugc"});
  sql("UPDATE maps SET display_name = substr(filename, 1, 1)");
  // The pass renamed A to "Ax" and B to "A": A must get back the name B still has.
  step(true, {id[0], id[1]}, [&](int64_t m) {
    // `step` changes the maps in the order of the ids, so id[0] has given up A.pugc before id[1]
    // takes it. On the way back, A.pugc is free only once id[1] has returned to B.pugc, so id[0]
    // may need another pass.
    if (m == id[0]) rename_to(m, "Ax", "Ax.pugc");
    else rename_to(m, "A2", "A.pugc");
  });
  EXPECT_EQ(undo(), report(2));
  EXPECT_EQ(filename(id[0]), "A.pugc");
  EXPECT_EQ(filename(id[1]), "B.pugc");

  // A swap: the pass gave each map the other's name, so no pass gets anywhere.
  step(true, {id[0], id[1]}, [&](int64_t m) {
    // A swap needs a spare name: A.pugc becomes T.pugc, B.pugc becomes A.pugc, then T.pugc becomes
    // B.pugc. The last rename happens in id[1]'s turn, still before `step` records the `after`
    // states, so id[0]'s entry holds its final file name.
    if (m == id[0]) {
      rename_to(m, "Swap A", "T.pugc");
      return;
    }
    rename_to(m, "Swap B", "A.pugc");
    test::ok(rename::rename_map_file(db(), ugc, id[0], "T.pugc", "B.pugc", db::RenameSource::SmartRename));
  });
  EXPECT_EQ(undo(), report(0, {}, {"A: Another map in the library is already called “A.pugc”.",
                                   "B: Another map in the library is already called “B.pugc”."}));
  EXPECT_EQ(journal().entries.size(), 2u) << "both stay for a later try";
  // The labels A and B show that the display names were reset although the renames failed. With
  // `after` brought up to date, the next undo tries the maps again instead of taking the reset for
  // a change by the user.
  EXPECT_EQ(journal().entries[0].after->display_name, "A") << "a failed map's entry keeps its values now as `after`";
  set_lang(Lang::De);
  EXPECT_EQ(undo(), report(0, {}, {"A: Eine andere Map in der Library heißt schon „A.pugc“.",
                                   "B: Eine andere Map in der Library heißt schon „B.pugc“."}));
  EXPECT_EQ(filename(id[0]), "B.pugc");
  EXPECT_EQ(filename(id[1]), "A.pugc");
}

TEST_F(UndoTest, TheFavouritesPlaylistGoesOnlyAsTheStepMadeIt) {
  auto id = maps({"A.pugc", "B.pugc", "C.pugc"});
  struct Case {
    const char* what;
    std::function<void(int64_t playlist)> since;
    // An empty string means the playlist is expected to be deleted. Otherwise this is the label in
    // the report, built from the playlist's current name: after the rename it says "Top", not
    // "Best".
    std::string kept_en, kept_de;
  };
  const Case cases[] = {
      {"unchanged", [](int64_t) {}, "", ""},
      {"renamed", [&](int64_t p) { ok("rename_playlist", {{"id", p}, {"name", "Top"}}); }, "Playlist “Top”",
       "Playlist „Top“"},
      {"made active", [&](int64_t p) { ok("select_playlist", {{"selection", p}}); }, "Playlist “Best”",
       "Playlist „Best“"},
      {"a map more", [&](int64_t p) { ok("add_to_playlist", {{"playlistId", p}, {"mapIds", {id[2]}}}); },
       "Playlist “Best”", "Playlist „Best“"},
      {"a map less", [&](int64_t p) { ok("remove_from_playlist", {{"playlistId", p}, {"mapIds", {id[1]}}}); },
       "Playlist “Best”", "Playlist „Best“"},
  };
  for (Lang lang : {Lang::En, Lang::De}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The set-up runs in English in both rounds; the loop's language is switched on just before
      // the undo, whose report is what differs.
      set_lang(Lang::En);
      int64_t best = ok("create_playlist", {{"name", "Best"}});
      ok("add_to_playlist", {{"playlistId", best}, {"mapIds", {id[0], id[1]}}});
      ok("set_favorite", {{"mapId", id[0]}, {"on", true}});
      // The step lists the playlist's maps and, separately, the maps it marked as favourites.
      // id[0] is in both lists, and the undo reports 2 restored maps, whether or not the playlist
      // itself stays.
      test::ok(db().with([&](db::Conn& conn) {
        return record_favorites_step(conn, FavoritesStep{best, "Best", {id[0], id[1]}, {id[0]}});
      }));
      c.since(best);
      set_lang(lang);
      const std::string kept = lang == Lang::En ? c.kept_en : c.kept_de;
      // Three maps of the step without entries; the marks go in every case.
      EXPECT_EQ(undo(), report(2, kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{kept}));
      EXPECT_EQ(q("SELECT COUNT(*) FROM playlists WHERE id = " + n(best)), kept.empty() ? 0 : 1);
      // Checked for kept playlists too: a change to the playlist protects only the playlist, not
      // the favourite marks set by the same step.
      EXPECT_EQ(q("SELECT COUNT(*) FROM playlist_maps pm JOIN playlists p ON p.id = pm.playlist_id "
                  "WHERE p.is_favorites = 1"),
                0);
      EXPECT_TRUE(journal().empty());
      set_lang(Lang::En);
      // One case leaves its playlist selected and four leave it in place, so both are cleared
      // before the next case creates another "Best". The playlist named by the `quick_playlist`
      // setting is spared; without that setting the subquery is empty and every playlist except
      // the favourites is deleted.
      ok("select_playlist", {{"selection", nullptr}});
      sql("DELETE FROM playlists WHERE is_favorites = 0 AND id NOT IN "
          "(SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'quick_playlist')");
    }
  }
}

TEST_F(UndoTest, AHandSetNoCategoryComesBackAsNoCategory) {
  auto id = maps({"TDM - Arena.pugc"});
  test::ok(db().with([&](db::Conn& c) { return db::set_category(c, {id[0]}, db::CategoryChoice::none()); }));
  step(true, {id[0]}, [&](int64_t m) {
    // The pass turns a choice made by hand into an automatic category, so the undo has to bring
    // back the manual source along with the missing category.
    test::ok(db().with([&](db::Conn& c) { return db::set_category(c, {m}, db::CategoryChoice::automatic()); }));
  });
  EXPECT_EQ(undo(), report(1));
  // Joining text with NULL gives NULL in SQL, so without COALESCE the source would vanish from the
  // result. "manual/∅" proves both halves: the choice is by hand, and it is no category.
  EXPECT_EQ(text("SELECT category_source || '/' || COALESCE(game_mode, '∅') FROM maps WHERE id = " + n(id[0])),
            "manual/∅");
}

}  // namespace
}  // namespace vantrel::cleanup

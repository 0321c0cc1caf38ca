// Playlist table operations at the table level: positions, members, names
// compared as NOCASE does, deletion, activation, the quick collection and the
// favourites. The refusal texts are held by the playlist command tests.
#include <gtest/gtest.h>

#include "db/playlists.hpp"
#include "db/settings.hpp"
#include "support/catalog_test.hpp"

namespace vantrel::db {
namespace {

using test::ok;

class Playlists : public test::CatalogTest {
 protected:
  std::vector<std::string> members(int64_t list) {
    std::vector<std::string> out;
    ok(ok(c().prepare("SELECT map_id, position FROM playlist_maps WHERE playlist_id = ?1 ORDER BY position", list))
           .each([&](Stmt& s) { out.push_back(std::to_string(s.col_int(0)) + "@" + std::to_string(s.col_int(1))); }));
    return out;
  }
  std::string m(int64_t id, int pos) { return std::to_string(id) + "@" + std::to_string(pos); }
};

TEST_F(Playlists, PositionsMembersAndNames) {
  ok(ensure_quick_collection(c()));
  int64_t first = ok(create_playlist(c(), "  Maps  "));
  EXPECT_EQ(text("SELECT name FROM playlists WHERE id = ?1", first), "Maps");
  EXPECT_EQ(integer("SELECT position FROM playlists WHERE id = ?1", first), 1);  // favourites and quick at 0
  EXPECT_EQ(integer("SELECT position FROM playlists WHERE id = ?1", ok(create_playlist(c(), "Ä"))), 2);
  EXPECT_FALSE(create_playlist(c(), "MAPS"));
  ok(create_playlist(c(), "ä"));  // NOCASE folds ASCII letters only

  int64_t a = add("a.pugc"), b = add("b.pugc");
  ok(add_to_playlist(c(), first, {b, a, b}));
  ok(add_to_playlist(c(), first, {a}));
  EXPECT_EQ(members(first), (std::vector<std::string>{m(b, 1), m(a, 2)}));
  // A map without row fails the whole call.
  int64_t other = ok(create_playlist(c(), "Other"));
  auto failed = add_to_playlist(c(), other, {a, 999});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ErrorKind::Db);
  EXPECT_TRUE(members(other).empty());

  ok(remove_from_playlist(c(), first, {b, 999}));
  ok(add_to_playlist(c(), first, {b}));
  EXPECT_EQ(members(first), (std::vector<std::string>{m(a, 2), m(b, 3)}));  // gaps stay
}

TEST_F(Playlists, DeletingAndActivating) {
  int64_t kept = ok(create_playlist(c(), "Kept"));
  int64_t shelf = ok(create_playlist(c(), "Shelf"));
  ok(write_archived_playlists(c(), {shelf}));
  ok(delete_playlist(c(), 999));
  ok(delete_playlist(c(), shelf));
  EXPECT_EQ(ok(get_setting(c(), kArchivedPlaylists)), std::nullopt);  // the only one: the key goes

  // The archived check comes before the existence check.
  ok(write_archived_playlists(c(), {shelf}));
  test::Texts archived = test::refusal([&] { return activate_playlist(c(), shelf); });
  EXPECT_EQ(archived.en, "This playlist is archived. Restore it first, then you can activate it.");
  ok(write_archived_playlists(c(), {}));

  ok(set_pubg_categories(c(), {"RACE"}));
  ok(activate_playlist(c(), kept));
  EXPECT_EQ(ok(get_setting(c(), kPubgCategories)), std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM playlists WHERE active = 1"), 1);
  ok(activate_playlist(c(), std::nullopt));
  EXPECT_EQ(count("SELECT COUNT(*) FROM playlists WHERE active = 1"), 0);

  // Emptying the active quick collection leaves no selection at all.
  int64_t quick = ok(ensure_quick_collection(c()));
  ok(add_to_playlist(c(), quick, {add("a.pugc")}));
  ok(activate_playlist(c(), quick));
  ok(clear_quick_collection(c()));
  EXPECT_TRUE(members(quick).empty());
  EXPECT_EQ(ok(pubg_selection(c())).kind, PubgSelection::Kind::All);
}

TEST_F(Playlists, FavouritesAndQuickCollectionFaults) {
  int64_t id = add("a.pugc");
  ok(set_map_favorite(c(), id, true));
  EXPECT_TRUE(map(id).favorite);
  ok(set_map_favorite(c(), id, false));
  EXPECT_FALSE(map(id).favorite);
  ok(c().exec("DELETE FROM playlists WHERE is_favorites = 1"));
  auto no_favourites = set_map_favorite(c(), id, true);
  ASSERT_FALSE(no_favourites);
  EXPECT_EQ(no_favourites.error().kind(), ErrorKind::Db);

  // A name search whose check keeps failing ends with that error instead of
  // trying names for ever.
  ok(set_setting(c(), kQuickPlaylist, std::nullopt));
  ok(c().exec("ALTER TABLE playlists RENAME TO playlists_gone"));
  auto quick = ensure_quick_collection(c());
  ASSERT_FALSE(quick);
  EXPECT_EQ(quick.error().kind(), ErrorKind::Db);
}

}  // namespace
}  // namespace vantrel::db

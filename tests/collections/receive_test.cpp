// Receiving a collection: the rows it stores, the same file twice, matching
// items by file and by original file name, the user's answers across an
// update, the categories it creates, and the playlists that follow it.
#include <gtest/gtest.h>

#include "collections/collection_fixture.hpp"
#include "collections/receive_fixture.hpp"
#include "db/category_table.hpp"
#include "support/log_capture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using collection_store::ReceiveSummary;
using test::hash_of;
using test::MapRow;
using test::ok;
using Rows = std::vector<std::string>;

std::string counts(const ReceiveSummary& s) {
  return std::to_string(s.maps) + ": " + std::to_string(s.have) + " have, " + std::to_string(s.possible) +
         " possible, " + std::to_string(s.missing) + " missing";
}

class Receive : public test::ReceiveTest {};

TEST_F(Receive, TheSameFileAgainUpdatesInPlaceWithTheSameCountsPlaylistsAndPictures) {
  const int64_t a = add({.file = "A.pugc", .display = "Alpha", .hash = hash_of("a")});
  const int64_t b = add({.file = "B.pugc", .display = "Beta", .hash = hash_of("b")});
  const int64_t c = add({.file = "C.pugc", .display = "Gamma", .original = "gamma.pugc"});
  const std::string shared = test::png_of_size(2, 2, "shared"), own_b = test::png_of_size(3, 3, "b");
  picture(a, "a.png", shared);
  picture(b, "b1.png", own_b);
  picture(b, "b2.png", shared);
  const fs::path file = exported(playlists({playlist("Maps", {a, b, c})}));

  // Alpha is matched by hash, Gamma by its original name in other letter case, and Beta has no
  // counterpart, which gives 1 have, 1 possible, 1 missing.
  const int64_t mine_a = own_map({.file = "Mine A.pugc", .hash = hash_of("a")});
  const int64_t mine_c = own_map({.file = "Mine C.pugc", .original = "GAMMA.pugc"});

  const ReceiveSummary first = receive(file);
  EXPECT_FALSE(first.updated);
  EXPECT_EQ(counts(first), "3: 1 have, 1 possible, 1 missing");
  EXPECT_TRUE(first.new_categories.empty());
  const std::string id = uuid();
  const Rows items = rows("SELECT item_key, name, map_id, match_kind, suggested_map_id FROM collection_items "
                          "ORDER BY position");
  // A hash match is a link at once (map_id and match_kind). A name match is stored just as
  // suggested_map_id, with map_id left NULL until the user answers.
  EXPECT_EQ(items, (Rows{"m1|Alpha|" + std::to_string(mine_a) + "|hash|-", "m2|Beta|-|-|-",
                         "m3|Gamma|-|-|" + std::to_string(mine_c)}));
  const Rows following = rows("SELECT p.name, COALESCE(group_concat(pm.map_id), '') FROM playlists p "
                              "LEFT JOIN playlist_maps pm ON pm.playlist_id = p.id WHERE p.collection_id IS NOT NULL "
                              "GROUP BY p.id");
  // Just the linked map becomes a member; Gamma's suggestion and the missing Beta stay out of the
  // playlist.
  EXPECT_EQ(following, (Rows{"Maps · von Alice|" + std::to_string(mine_a)}));
  // One file per distinct picture, named by its content; both items name the shared one.
  const Rows pictures = rows("SELECT i.item_key, m.path FROM collection_item_images m "
                             "JOIN collection_items i ON i.id = m.item_id ORDER BY i.position, m.position");
  const std::string folder = (collections / id).string() + "/";
  const std::string shared_file = folder + hash_of(shared) + ".png", b_file = folder + hash_of(own_b) + ".png";
  // Positions keep the sender's order, so m2 names its own picture before the shared one. Two rows
  // hold the same path, so dropping the picture from one item must not delete the file while the
  // other still names it.
  EXPECT_EQ(pictures, (Rows{"m1|" + shared_file, "m2|" + b_file, "m2|" + shared_file}));
  const Rows files = picture_files();
  EXPECT_EQ(files.size(), 3u);  // the folder and its two files, no work folder

  // From here on the stored state has to equal that of the first receive: a second collection row,
  // a (2) on the playlist's name or a leftover picture would show up as a difference.
  const ReceiveSummary again = receive(file);
  EXPECT_TRUE(again.updated);
  EXPECT_EQ(again.collection_id, first.collection_id);
  EXPECT_EQ(counts(again), counts(first));
  EXPECT_TRUE(again.new_categories.empty());
  EXPECT_EQ(rows("SELECT item_key, name, map_id, match_kind, suggested_map_id FROM collection_items "
                 "ORDER BY position"),
            items);
  EXPECT_EQ(rows("SELECT p.name, COALESCE(group_concat(pm.map_id), '') FROM playlists p "
                 "LEFT JOIN playlist_maps pm ON pm.playlist_id = p.id WHERE p.collection_id IS NOT NULL "
                 "GROUP BY p.id"),
            following);
  EXPECT_EQ(rows("SELECT i.item_key, m.path FROM collection_item_images m "
                 "JOIN collection_items i ON i.id = m.item_id ORDER BY i.position, m.position"),
            pictures);
  EXPECT_EQ(picture_files(), files);
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM collections"), 1);
}

TEST_F(Receive, ACollectionWithoutMapsStillCreatesItsCategoriesAndPlaylists) {
  auto manifest = test::base_manifest();
  manifest["maps"] = nlohmann::ordered_json::array();
  manifest["categories"] = {{{"name", "Night Ops"}, {"color", nullptr}, {"icon", nullptr}}};
  // The theme is given in lower case and names a category this same file brings. To resolve to
  // Night Ops, the category must exist before the playlist refers to it and be found without
  // regard to case.
  manifest["playlists"] = {{{"name", "Empty"}, {"favorites", false}, {"themeCategory", "night ops"}, {"maps", nlohmann::ordered_json::array()}}};
  const fs::path file = dir / "empty.vantrel";
  test::write_file(file, test::collection_zip(manifest.dump()));
  const ReceiveSummary s = receive(file);
  EXPECT_EQ(counts(s), "0: 0 have, 0 possible, 0 missing");
  EXPECT_EQ(s.new_categories, (std::vector<std::string>{"Night Ops"}));
  // The inner join returns no row at all when the theme wasn't resolved. Sammlung is the German
  // suffix for a collection without a sender name.
  EXPECT_EQ(rows("SELECT p.name, c.name FROM playlists p JOIN categories c ON c.id = p.theme_category_id "
                 "WHERE p.collection_id IS NOT NULL"),
            (Rows{"Empty · Sammlung|Night Ops"}));
}

TEST_F(Receive, MatchesByFileHashWhateverTheStatusAndPrefersACurrentFile) {
  struct Case {
    const char* what;
    std::string hash;
    std::vector<std::string> older;  // the sender's earlier versions
    int64_t expected;
  };
  const int64_t plain = own_map({.file = "Plain.pugc", .hash = hash_of("plain")});
  const int64_t older_only = own_map({.file = "Older.pugc", .hash = hash_of("older-now")});
  // The hash stands just in a version row that isn't current; the map's own file_hash is another.
  // It must still match.
  version(older_only, hash_of("older"), false);
  // In both contests below the map that must lose is inserted first, so taking the first or oldest
  // match would fail the case.
  const int64_t old_of_one = own_map({.file = "Old1.pugc", .hash = hash_of("one-now")});
  version(old_of_one, hash_of("shared-version"), false);
  const int64_t current_of_other = own_map({.file = "Cur2.pugc", .hash = hash_of("two-now")});
  version(current_of_other, hash_of("shared-version"), true);
  const int64_t old_of_three = own_map({.file = "Old3.pugc", .hash = hash_of("three-now")});
  version(old_of_three, hash_of("shared-file"), false);
  const int64_t file_of_four = own_map({.file = "File4.pugc", .hash = hash_of("shared-file")});
  const int64_t archived = own_map({.file = "Arch.pugc", .hash = hash_of("archived"), .status = "archived"});
  const int64_t standby = own_map({.file = "Standby.pugc", .hash = hash_of("standby")});
  own_sql("UPDATE maps SET standby = 1 WHERE id = " + std::to_string(standby));
  const int64_t trashed = own_map({.file = "Trash.pugc", .hash = hash_of("trashed"), .status = "trashed"});

  const Case cases[] = {
      {"its own file", hash_of("plain"), {}, plain},
      {"only a non-current version", hash_of("older"), {}, older_only},
      {"current beats an older version of another map", hash_of("shared-version"), {}, current_of_other},
      {"a file beats an older version of another map", hash_of("shared-file"), {}, file_of_four},
      {"archived", hash_of("archived"), {}, archived},
      {"on standby", hash_of("standby"), {}, standby},
      {"in the trash", hash_of("trashed"), {}, trashed},
      {"the first version known decides", hash_of("unknown"), {hash_of("plain")}, plain},
  };
  std::vector<int64_t> ids;
  for (const auto& c : cases) {
    const int64_t id = add({.file = std::string(c.what) + ".pugc", .display = c.what, .hash = c.hash});
    // With db.get() the version goes into the sender's library, and the export sends it along as a
    // further hash of the map. In the last case the sent file is unknown to the receiver, and the
    // older hash leads to Plain.
    for (const auto& h : c.older) version(id, h, false, std::nullopt, db.get());
    ids.push_back(id);
  }
  const ReceiveSummary s = receive(exported(playlists({playlist("All", ids)})));
  // Counts items, not distinct maps: the first and the last case both link to Plain, and still all
  // eight are had.
  EXPECT_EQ(s.have, std::size(cases));
  // The case's label doubles as the item name and is pasted into the SQL, so it must not contain a
  // single quote. COALESCE turns a missing link into 0, so that the query still yields a number.
  for (const auto& c : cases)
    EXPECT_EQ(own_q(std::string("SELECT COALESCE(map_id, 0) FROM collection_items WHERE name = '") + c.what + "'"),
              c.expected)
        << c.what;
}

TEST_F(Receive, SuggestsByOriginalFileNameButNeverForUnknownOrBlankNames) {
  const int64_t castle = own_map({.file = "Castle.pugc", .original = "Castle.pugc"});
  const int64_t zone = own_map({.file = "Zone2.pugc", .hash = hash_of("zone2")});
  // Zone.pugc is the name of a former version of this map, not of its current file; version names
  // count for suggestions as well.
  version(zone, hash_of("zone1"), false, "Zone.pugc");
  // Own maps with these names are needed: without them the zeros below could come from a lack of
  // candidates and not from the rule. An item name of spaces would equal the empty one once
  // trimmed.
  own_map({.file = "U.pugc", .original = "unknown.pugc"});
  own_map({.file = "Blank.pugc", .original = ""});
  struct Case {
    const char* what;
    std::optional<std::string> original;
    int64_t suggested;  // 0: missing
  };
  const Case cases[] = {
      {"other letter case", "castle.PUGC", castle},
      {"surrounding spaces", "  Castle.pugc ", castle},
      {"the original name of a version", "zone.pugc", zone},
      {"unknown.pugc", "unknown.pugc", 0},
      {"UNKNOWN.PUGC", "UNKNOWN.PUGC", 0},
      {"Unknown.Pugc", "Unknown.Pugc", 0},
      {"only spaces", "   ", 0},
      {"no name", std::nullopt, 0},
  };
  std::vector<int64_t> ids;
  for (const auto& c : cases) ids.push_back(add({.file = std::string(c.what) + ".pugc", .display = c.what,
                                                 .original = c.original}));
  const ReceiveSummary s = receive(exported(playlists({playlist("All", ids)})));
  // Castle is suggested to two items and Zone to one, which makes 3 possible. A suggestion doesn't
  // use up the map.
  EXPECT_EQ(counts(s), "8: 0 have, 3 possible, 5 missing");
  for (const auto& c : cases)
    EXPECT_EQ(own_q(std::string("SELECT COALESCE(suggested_map_id, 0) FROM collection_items WHERE name = '") +
                    c.what + "'"),
              c.suggested)
        << c.what;
}

TEST_F(Receive, AnswersCarryOverByHashWhileTheSenderChangesTheCollection) {
  // The sender's maps have a hash and a name, the receiver's just a name. So all four start as
  // suggestions, and the hashes serve to recognise an item again in the next file.
  const int64_t s_confirmed = add({.file = "1.pugc", .display = "Confirmed", .hash = hash_of("k1"), .original = "a.pugc"});
  const int64_t s_adopted = add({.file = "2.pugc", .display = "Adopted", .hash = hash_of("k2"), .original = "b.pugc"});
  const int64_t s_declined = add({.file = "3.pugc", .display = "Declined", .hash = hash_of("k3"), .original = "c.pugc"});
  const int64_t s_changed = add({.file = "4.pugc", .display = "Changed", .hash = hash_of("k4"), .original = "d.pugc"});
  const int64_t list = playlist("All", {s_confirmed, s_adopted, s_declined, s_changed});
  const int64_t a = own_map({.file = "A.pugc", .original = "a.pugc"});
  const int64_t b = own_map({.file = "B.pugc", .original = "b.pugc"});
  const int64_t c = own_map({.file = "C.pugc", .original = "c.pugc"});
  const int64_t c2 = own_map({.file = "C2.pugc", .original = "c2.pugc"});
  const int64_t d = own_map({.file = "D.pugc", .original = "d.pugc"});
  EXPECT_EQ(counts(receive(exported(playlists({list})))), "4: 0 have, 4 possible, 0 missing");

  // The user's answers, as the matching commands leave them.
  const std::string A = std::to_string(a), B = std::to_string(b), C = std::to_string(c), D = std::to_string(d);
  own_sql("UPDATE collection_items SET map_id = " + A + ", match_kind = 'name_confirmed', suggested_map_id = NULL "
          "WHERE name = 'Confirmed'");
  // B has no hash in this library, so a new match couldn't find it through k2. The link survives
  // the next receive by being carried over.
  own_sql("UPDATE collection_items SET map_id = " + B + ", match_kind = 'hash', adopted = 1, suggested_map_id = NULL "
          "WHERE name = 'Adopted'");
  own_sql("UPDATE collection_items SET declined_map_id = " + C + ", suggested_map_id = NULL WHERE name = 'Declined'");
  own_sql("UPDATE collection_items SET map_id = " + D + ", match_kind = 'name_confirmed', suggested_map_id = NULL "
          "WHERE name = 'Changed'");
  // The sender: a new file for one map, every hash of it new.
  with([&](db::Conn& conn) { ok(conn.run("UPDATE maps SET file_hash = ?1 WHERE id = ?2", hash_of("k4b"), s_changed)); });

  const std::string query = "SELECT name, COALESCE(map_id, '-'), COALESCE(match_kind, '-'), adopted, "
                            "COALESCE(suggested_map_id, '-'), COALESCE(declined_map_id, '-') FROM collection_items "
                            "ORDER BY position";
  // Confirmed and Adopted keep their links (2 have). Changed now has k4b and shares no hash with
  // its stored item, so its confirmation is dropped and D is merely suggested again. Declined is
  // missing: C still fits by name but was refused.
  EXPECT_EQ(counts(receive(exported(playlists({list})))), "4: 2 have, 1 possible, 1 missing");
  EXPECT_EQ(rows(query), (Rows{"Confirmed|" + A + "|name_confirmed|0|-|-", "Adopted|" + B + "|hash|1|-|-",
                               "Declined|-|-|0|-|" + C, "Changed|-|-|0|" + D + "|-"}));

  // Another proposal for the declined item is made, the declined map kept.
  with([&](db::Conn& conn) { ok(conn.run("UPDATE maps SET original_filename = 'c2.pugc' WHERE id = ?1", s_declined)); });
  // Declined is still recognised by k3, and its new name leads to C2. The refusal of C stays
  // stored beside the new suggestion.
  EXPECT_EQ(counts(receive(exported(playlists({list})))), "4: 2 have, 2 possible, 0 missing");
  EXPECT_EQ(rows(query)[2], "Declined|-|-|0|" + std::to_string(c2) + "|" + C);
}

TEST_F(Receive, CreatesTheCategoriesTheLibraryLacksAndSkipsNamesTheRuleRefuses) {
  const int64_t racing = mine([](db::Conn& c) {
    int64_t id = ok(db::insert_category(c, "Racing", {}));
    ok(db::update_style(c, id, "#111111", "car"));
    return id;
  });
  const std::string too_long(31, 'x');
  auto manifest = test::base_manifest();
  // In turn: a known name in other letter case and with spaces, a new one with a full style, one
  // with a colour but no icon, one that is too long, and the second name again in capitals.
  manifest["categories"] = {
      {{"name", " racing "}, {"color", "#ff0000"}, {"icon", "star"}},
      {{"name", "Night Ops"}, {"color", "#00ff00"}, {"icon", "moon"}},
      {{"name", "Colour Only"}, {"color", "#0000ff"}, {"icon", nullptr}},
      {{"name", too_long}, {"color", nullptr}, {"icon", nullptr}},
      {{"name", "NIGHT OPS"}, {"color", nullptr}, {"icon", nullptr}},
  };
  const fs::path file = dir / "categories.vantrel";
  test::write_file(file, test::collection_zip(manifest.dump()));

  ReceiveSummary s;
  const std::string log = test::log_during([&] { s = receive(file); });
  // The names come in the file's order. NIGHT OPS isn't among them: by then Night Ops exists,
  // created in the same receive.
  EXPECT_EQ(s.new_categories, (std::vector<std::string>{"Night Ops", "Colour Only"}));
  EXPECT_NE(log.find("quorvik_lib::collection_store: Kategorie „" + too_long + "“ aus der Sammlung übersprungen: "),
            std::string::npos)
      << log;
  EXPECT_EQ(rows("SELECT color, icon FROM categories WHERE id = " + std::to_string(racing)), (Rows{"#111111|car"}));
  EXPECT_EQ(rows("SELECT color, icon FROM categories WHERE name = 'Night Ops'"), (Rows{"#00ff00|moon"}));
  const Rows colour_only = rows("SELECT color, icon FROM categories WHERE name = 'Colour Only'");
  ASSERT_EQ(colour_only.size(), 1u);
  // Colour and icon are taken from the file as a pair. With the icon null the sender's #0000ff is
  // dropped too, and the category gets the icon tag and some other colour.
  EXPECT_EQ(colour_only[0].substr(colour_only[0].find('|')), "|tag");
  EXPECT_NE(colour_only[0], "#0000ff|tag");
  // The two created names are found this time and the long one is refused again, so nothing new is
  // reported.
  EXPECT_TRUE(receive(file).new_categories.empty());
}

// Following playlists.

class FollowingNames : public test::ReceiveTest {
 protected:
  std::string name(const std::string& base, std::optional<std::string> sender) {
    return mine([&](db::Conn& c) {
      return ok(collection_store::following_playlist_name(c, base, collection_store::playlist_name_suffix(sender)));
    });
  }
};

TEST_F(FollowingNames, FitFortyCharactersWithTheSenderAndAFreeTag) {
  // Occupies the first case's name in lower case: names clash without regard to case, hence the
  // (2).
  own_sql("INSERT INTO playlists (name, position) VALUES ('maps · von alice', 5)");
  const std::string fifty = "abcdefghij" + std::string(40, 'k');
  // The suffix " · von Alice" has 12 characters, which leaves 40 - 12 = 28 for the base. Cut
  // there, this base ends in its space; the space goes too, and 27 x remain.
  const std::string spaced = std::string(27, 'x') + " " + std::string(22, 'y');
  std::string ae;
  // An ä takes two bytes in UTF-8. The limit counts characters, so 28 of them, 56 bytes, must
  // remain; a cut by bytes would leave half as many.
  for (int i = 0; i < 50; ++i) ae += "ä";
  // This sender's suffix alone has 67 characters. The base shrinks to nothing, but the suffix
  // isn't cut, so the result may exceed forty.
  const std::string sixty(60, 's');
  struct Case {
    Lang lang;
    std::string base;
    std::optional<std::string> sender;
    std::string expected;
  };
  const Case cases[] = {
      {Lang::De, "Maps", "Alice", "Maps · von Alice (2)"},
      {Lang::En, "Maps", "Alice", "Maps · from Alice"},
      {Lang::De, "Maps", std::nullopt, "Maps · Sammlung"},
      {Lang::En, "Maps", "   ", "Maps · collection"},
      {Lang::De, "  ", "Alice", "Playlist · von Alice"},
      {Lang::De, fifty, "Alice", fifty.substr(0, 28) + " · von Alice"},
      {Lang::De, spaced, "Alice", std::string(27, 'x') + " · von Alice"},
      {Lang::De, ae, "Alice", ae.substr(0, 28 * 2) + " · von Alice"},
      {Lang::De, "Maps", sixty, " · von " + sixty},
  };
  for (const auto& c : cases) {
    // The language is state shared with the naming, which picks von or from by it, so it has to be
    // set before the call.
    set_lang(c.lang);
    EXPECT_EQ(name(c.base, c.sender), c.expected) << c.base;
  }
  // The next tag takes its room from the base.
  set_lang(Lang::De);
  own_sql("INSERT INTO playlists (name, position) VALUES ('" + fifty.substr(0, 28) + " · von Alice', 6)");
  // The tag " (2)" takes 4 more characters: 40 - 12 - 4 = 24 are left for the base.
  EXPECT_EQ(name(fifty, "Alice"), fifty.substr(0, 24) + " · von Alice (2)");
  own_sql("INSERT INTO playlists (name, position) VALUES (' · von " + sixty + "', 7)");
  // Even past the limit a taken name gets its tag: being unique comes before being short.
  EXPECT_EQ(name("Maps", sixty), " · von " + sixty + " (2)");
}

TEST_F(Receive, TheSendersListsBecomePlaylistsFavouritesByTheLanguageAndTheWholeLibraryLast) {
  const int64_t a = add({.file = "A.pugc", .display = "A", .hash = hash_of("a")});
  const int64_t b = add({.file = "B.pugc", .display = "B", .hash = hash_of("b")});
  playlist("Maps", {b});
  with([&](db::Conn& c) { ok(c.run("INSERT INTO playlist_maps (playlist_id, map_id, position) SELECT id, ?1, 1 "
                                  "FROM playlists WHERE is_favorites = 1", a)); });
  const int64_t mine_a = own_map({.file = "MA.pugc", .hash = hash_of("a")});
  const int64_t mine_b = own_map({.file = "MB.pugc", .hash = hash_of("b")});
  // collection_playlist holds the sender's name for the list, apart from the shown name, so a
  // follower can be told after a rename or a change of language.
  const std::string members = "SELECT p.name, p.collection_playlist, COALESCE(group_concat(pm.map_id), '') "
                              "FROM playlists p LEFT JOIN playlist_maps pm ON pm.playlist_id = p.id "
                              "WHERE p.collection_id IS NOT NULL GROUP BY p.id ORDER BY p.position";
  const std::string A = std::to_string(mine_a), B = std::to_string(mine_b);

  set_lang(Lang::En);
  const fs::path file = exported(library(), "Alice", "Everything");
  receive(file);
  // Favoriten is stored as sent, while the shown name follows the receiver's language. The last
  // list takes the collection's title and has an empty collection_playlist; rows() would print "-"
  // if it were NULL.
  const Rows english = rows(members);
  // The sender's favourites, quick collection and "Maps", then the whole library.
  EXPECT_EQ(english, (Rows{"Favorites · from Alice|Favoriten|" + A, "Quick collection · from Alice|Quick collection|",
                           "Maps · from Alice|Maps|" + B, "Everything · from Alice||" + A + "," + B}));

  // Kept as they are by the next receive, whatever the language now.
  set_lang(Lang::De);
  receive(file);
  EXPECT_EQ(rows(members), english);
}

TEST_F(Receive, UpdatesKeepRenamedFollowersDeleteDroppedOnesAndLeaveDetachedOnesAlone) {
  const int64_t a = add({.file = "A.pugc", .display = "A", .hash = hash_of("a")});
  const int64_t la = playlist("Kept", {a});
  const int64_t lb = playlist("Detached", {a});
  const int64_t lc = playlist("Dropped", {a});
  own_map({.file = "MA.pugc", .hash = hash_of("a")});
  receive(exported(playlists({la, lb, lc})));
  own_sql("UPDATE playlists SET name = 'My own name' WHERE collection_playlist = 'Kept'");
  own_sql("UPDATE playlists SET collection_id = NULL, collection_playlist = NULL "
          "WHERE collection_playlist = 'Detached'");

  // The sender's export of the same choice (so the same collection) without one list.
  auto drop = [&](int64_t list) { with([&](db::Conn& c) { ok(c.run("DELETE FROM playlists WHERE id = ?1", list)); }); };
  drop(lc);
  receive(exported(playlists({la, lb, lc})));
  // Kept retains its new name and Dropped is deleted. Detached is still in the file but has no
  // follower left, so a new one is made, with (2) because the detached list holds the name.
  EXPECT_EQ(rows("SELECT name, COALESCE(collection_playlist, '-') FROM playlists WHERE position > 0 ORDER BY id"),
            (Rows{"My own name|Kept", "Detached · von Alice|-", "Detached · von Alice (2)|Detached"}));

  // A sender without any lists left: every follower goes.
  drop(la);
  drop(lb);
  receive(exported(playlists({la, lb, lc})));
  // Being renamed doesn't protect a follower: My own name goes as well.
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM playlists WHERE collection_id IS NOT NULL"), 0);
  EXPECT_EQ(own_q("SELECT COUNT(*) FROM playlists WHERE name = 'Detached · von Alice'"), 1);
}

TEST_F(Receive, OwnPlaylistsAreCreatedFilledAndDetachedInOneReceive) {
  const int64_t a = add({.file = "A.pugc", .display = "A", .hash = hash_of("a")});
  const int64_t b = add({.file = "B.pugc", .display = "B", .hash = hash_of("b")});
  const int64_t list = playlist("Maps", {a, b});
  const int64_t mine_a = own_map({.file = "MA.pugc", .hash = hash_of("a")});
  const int64_t mine_b = own_map({.file = "MB.pugc", .hash = hash_of("b")});
  const fs::path file = exported(playlists({list}));
  const std::string query = "SELECT p.name, COALESCE(p.collection_id, '-'), group_concat(pm.map_id) FROM playlists p "
                            "JOIN playlist_maps pm ON pm.playlist_id = p.id WHERE p.position > 0 GROUP BY p.id "
                            "ORDER BY p.id";
  const std::string members = std::to_string(mine_a) + "," + std::to_string(mine_b);

  // With true the list gets its members but ends without a collection_id, shown as "-".
  receive(file, true);
  EXPECT_EQ(rows(query), (Rows{"Maps · von Alice|-|" + members}));
  // Nothing follows the collection any more: the next receive makes a new set.
  const ReceiveSummary s = receive(file);
  // The own list holds the plain name and isn't reused, so the new follower gets (2).
  EXPECT_EQ(rows(query), (Rows{"Maps · von Alice|-|" + members,
                               "Maps · von Alice (2)|" + std::to_string(s.collection_id) + "|" + members}));
}

TEST_F(Receive, TwoItemsOfOneMapMakeOneMemberAndTheNextSkipsAPosition) {
  const int64_t a = add({.file = "A.pugc", .display = "A", .hash = hash_of("a")});
  const int64_t a2 = add({.file = "A2.pugc", .display = "A again", .hash = hash_of("a2")});
  const int64_t b = add({.file = "B.pugc", .display = "B", .hash = hash_of("b")});
  const int64_t mine_a = own_map({.file = "MA.pugc", .hash = hash_of("a")});
  // Makes a2 an older version of the same own map, so that two items link to it.
  version(mine_a, hash_of("a2"), false);
  const int64_t mine_b = own_map({.file = "MB.pugc", .hash = hash_of("b")});
  receive(exported(playlists({playlist("Maps", {a, a2, b})})));
  // A member takes the position of its item. "A again" would be 2, but its map is already in the
  // list, so it is skipped and B keeps 3. Positions give an order and may have gaps.
  EXPECT_EQ(rows("SELECT pm.map_id, pm.position FROM playlist_maps pm JOIN playlists p ON p.id = pm.playlist_id "
                 "WHERE p.collection_id IS NOT NULL ORDER BY pm.position"),
            (Rows{std::to_string(mine_a) + "|1", std::to_string(mine_b) + "|3"}));
}

}  // namespace
}  // namespace vantrel

// The user's answers about received items (yes, no, ask again, detach), the
// cards of what a following playlist lacks and the open suggestions, each
// answer as one consistent change.
#include <gtest/gtest.h>

#include <thread>

#include "collections/matching.hpp"
#include "collections/received_fixture.hpp"
#include "support/catalog_test.hpp"
#include "support/log_capture.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Names = std::vector<std::string>;

// Shared ground for the tests on a user's answers. Each test writes items straight into the
// catalog through the base fixture's helpers, sends a command over the bridge `b`, and then reads
// the rows back. link() gives an item as map|kind|suggested|declined with "-" for an empty field,
// so one string shows both what changed and what had to stay.
class Matching : public test::ReceivedRows {
 protected:
  // The base set-up comes first because collection() writes its row into the catalog prepared
  // there.
  void SetUp() override {
    ReceivedRows::SetUp();
    coll = collection("c-1");
  }
  // Turns an id into text, both for splicing into SQL and for building the strings that link() is
  // compared with.
  std::string s(int64_t id) { return std::to_string(id); }
  int64_t coll = 0;
};

// Declining needs an open suggestion and asking again needs a declined map; in any other state the
// command is refused and the row stays as it was. Every case makes an item of its own, so no
// result depends on the case before it.
TEST_F(Matching, EachAnswerMovesTheItemAsTheTableSaysOrRefusesWithItsMessage) {
  struct Case {
    const char* what;
    Link from;
    const char* command;
    std::string to;  // map|kind|suggested|declined
    std::string message;
  };
  // The same texts serve the table and the two checks with an unknown id below it.
  const std::string answered = "This question has already been answered.";
  const std::string no_answer = "There is no answer to take back here.";
  // An item holds one suggested and one declined map at most, so the two commands resolve
  // "suggested beta, declined alpha" in opposite ways. Declining moves beta over alpha and gives
  // -|-|-|beta, while asking again brings alpha back over beta and gives -|-|alpha|-. The kind is
  // written with its SQL quotes, and link() returns it without them.
  const Case cases[] = {
      {"decline a suggestion", {.suggested = alpha}, "decline_collection_match", "-|-|-|" + s(alpha), ""},
      {"decline twice", {.declined = alpha}, "decline_collection_match", "-|-|-|" + s(alpha), answered},
      {"decline what is linked by file", {.map = alpha, .kind = "'hash'"}, "decline_collection_match",
       s(alpha) + "|hash|-|-", answered},
      {"decline what is open", Link(), "decline_collection_match", "-|-|-|-", answered},
      {"decline a suggestion made again: the newer one is the no",
       {.suggested = beta, .declined = alpha}, "decline_collection_match", "-|-|-|" + s(beta), ""},
      {"ask again after a no", {.declined = alpha}, "ask_collection_match_again", "-|-|" + s(alpha) + "|-", ""},
      {"ask again twice", {.suggested = alpha}, "ask_collection_match_again", "-|-|" + s(alpha) + "|-", no_answer},
      {"ask again on a suggestion made again: the declined map comes back",
       {.suggested = beta, .declined = alpha}, "ask_collection_match_again", "-|-|" + s(alpha) + "|-", ""},
      {"ask again on a link by name", {.map = alpha, .kind = "'name_confirmed'"}, "ask_collection_match_again",
       s(alpha) + "|name_confirmed|-|-", no_answer},
  };
  for (const auto& c : cases) {
    const int64_t id = item(coll, 0, "Item", c.from);
    // Goes through call() and not ok(), since the table holds refusals as well as successes.
    auto a = b.call(c.command, {{"itemId", id}});
    EXPECT_EQ(a.ok, c.message.empty()) << c.what << ": " << a.body;
    // The body of a refusal is a JSON string, so it has to be parsed before its text can be
    // compared.
    if (!c.message.empty()) EXPECT_EQ(json::parse(a.body), c.message) << c.what;
    // Checked after refusals too: an answer that is turned down must leave all four fields
    // untouched.
    EXPECT_EQ(link(id), c.to) << c.what;
  }
  // An id that matches no item gets the same message as an item in the wrong state, so a caller
  // cannot tell the two apart.
  EXPECT_EQ(refused("decline_collection_match", {{"itemId", 9999}}), answered);
  EXPECT_EQ(refused("ask_collection_match_again", {{"itemId", 9999}}), no_answer);
}

// Confirming asks for no particular earlier state. The first item goes from a file link on alpha
// to a name link on beta and still remembers its no to gamma; the second has its suggestion used
// up by the link.
TEST_F(Matching, ConfirmLinksByNameFromAnyStateAndKeepsTheDeclinedMap) {
  const int64_t by_file = item(coll, 0, "A", {.map = alpha, .declined = gamma, .kind = "'hash'"});
  ok("confirm_collection_match", {{"itemId", by_file}, {"mapId", beta}});
  EXPECT_EQ(link(by_file), s(beta) + "|name_confirmed|-|" + s(gamma));

  const int64_t suggested = item(coll, 1, "B", {.suggested = gamma});
  ok("confirm_collection_match", {{"itemId", suggested}, {"mapId", gamma}});
  EXPECT_EQ(link(suggested), s(gamma) + "|name_confirmed|-|-");
}

// The store functions are called directly here because a refusal then carries both languages,
// while the bridge answers in one.
TEST_F(Matching, ConfirmWithAMapOrItemThatIsGoneChangesNothing) {
  const int64_t id = item(coll, 0, "A", {.suggested = alpha});
  // Beta's row is removed but the item and alpha remain, so the first refusal can only come from
  // the map. The second uses the existing alpha with an unknown item and expects the same text.
  sql("DELETE FROM maps WHERE id = " + s(beta));
  auto& db = *b.bridge().app()->db;
  EXPECT_EQ(test::refusal([&] { return collection_store::confirm_match(db, id, beta); }),
            (test::Texts{"Diese Map gibt es nicht mehr.", "This map no longer exists."}));
  EXPECT_EQ(test::refusal([&] { return collection_store::confirm_match(db, 9999, alpha); }),
            (test::Texts{"Diese Map gibt es nicht mehr.", "This map no longer exists."}));
  // The suggestion of alpha survives both refusals, so a failed confirm does not clear it on the
  // way.
  EXPECT_EQ(link(id), "-|-|" + s(alpha) + "|-");
  // The other answers' German texts.
  EXPECT_EQ(test::refusal([&] { return collection_store::decline_match(db, 9999); }).de,
            "Diese Frage ist schon beantwortet.");
  EXPECT_EQ(test::refusal([&] { return collection_store::ask_match_again(db, 9999); }).de,
            "Hier gibt es kein Nein zum Zurücknehmen.");
  EXPECT_EQ(test::refusal([&] { return collection_store::detach_playlist(db, 9999); }),
            (test::Texts{"Diese Playlist gibt es nicht mehr.", "This playlist no longer exists."}));
}

// Confirming one item refills the playlists that follow its collection, not just one of them.
// "Whole" follows the entire collection in item order, "Evening" follows the sender's playlist of
// that name in its own order, and "Kept" is detached halfway to show that it drops out of the
// refill.
TEST_F(Matching, ConfirmFillsEveryFollowingPlaylistOfTheItemAndADetachedOneStaysAsItWas) {
  const int64_t first = item(coll, 0, "A", {.map = alpha, .kind = "'hash'"});
  const int64_t second = item(coll, 1, "B", {.suggested = beta});
  // Lists the items against their positions, so that the two kinds of order give different member
  // lists.
  sender_playlist(coll, "Evening", {second, first});
  const int64_t whole = following(coll, "Whole");
  const int64_t evening = following(coll, "Evening · from Bo", "Evening");
  const int64_t kept = following(coll, "Kept");
  // The item is linked to alpha already, so the confirm changes no map here; it is sent for the
  // refill that comes with it.
  ok("confirm_collection_match", {{"itemId", first}, {"mapId", alpha}});  // fills them as they stand
  EXPECT_EQ(members(kept), (std::vector<int64_t>{alpha}));
  // Detaching keeps the members gathered so far. The playlist no longer follows anything, so it
  // has no missing cards either, although item B is still without a map.
  EXPECT_TRUE(ok("detach_collection_playlist", {{"playlistId", kept}}).is_null());
  EXPECT_TRUE(ok("collection_missing", {{"playlistId", kept}}).empty());

  ok("confirm_collection_match", {{"itemId", second}, {"mapId", beta}});
  // Positions 0 and 1 give alpha, beta here, while the sender's list of second, first gives beta,
  // alpha in the next check.
  EXPECT_EQ(members(whole), (std::vector<int64_t>{alpha, beta}));
  EXPECT_EQ(members(evening), (std::vector<int64_t>{beta, alpha}));
  EXPECT_EQ(members(kept), (std::vector<int64_t>{alpha})) << "a detached playlist is no longer refilled";
  EXPECT_TRUE(ok("collection_missing", {{"playlistId", whole}}).empty());
  // Beta was the collection's only suggestion, and the confirm has turned it into a link.
  EXPECT_TRUE(ok("collection_possible_matches", {{"collectionId", coll}}).empty());

  // An ordinary playlist detaches again without a word; one that is gone has its message.
  EXPECT_TRUE(ok("detach_collection_playlist", {{"playlistId", kept}}).is_null());
  EXPECT_EQ(refused("detach_collection_playlist", {{"playlistId", 9999}}), "This playlist no longer exists.");
}

// Covers what a card shows and which items get one: those of the followed list that have no linked
// map. Of the four items here, "Linked" is therefore the one left out.
TEST_F(Matching, MissingCardsComeInTheListsOrderWithTheSuggestionAndTheFirstPicture) {
  // A display name of nothing but spaces counts as none, so the card falls back to the file name.
  // Gamma's name in the next statement is only trimmed.
  sql("UPDATE maps SET display_name = '   ', thumbnail_path = '/t/beta.png' WHERE id = " + s(beta));
  sql("UPDATE maps SET display_name = ' Gamma Night ' WHERE id = " + s(gamma));
  // The items are created out of step with their positions 0 to 3, so cards sorted by id would
  // come out wrong.
  const int64_t third = item(coll, 2, "Third", {.declined = alpha});
  const int64_t first = item(coll, 0, "First", {.suggested = beta});
  const int64_t linked = item(coll, 1, "Linked", {.map = alpha, .kind = "'hash'"});
  const int64_t last = item(coll, 3, "Last", {.suggested = gamma});
  sql("UPDATE collection_items SET creator = 'Bo', version = 'v2', category_name = 'Race', source_url = 'https://x.y' "
      "WHERE id = " + s(first));
  // The pictures go in with positions 2, 1, 3. The card must take the one at position 1, which is
  // neither the first nor the last row inserted.
  for (auto [pos, path] : {std::pair{2, "/p/late.png"}, std::pair{1, "/p/early.png"}, std::pair{3, "/p/later.png"}})
    sql("INSERT INTO collection_item_images (item_id, path, position) VALUES (" + s(first) + ", '" + path + "', " +
        std::to_string(pos) + ")");
  // Holds no "First" and puts "Last" in front, so the playlist that follows it expects last, third
  // once the linked item is dropped.
  sender_playlist(coll, "Evening", {last, linked, third});
  const int64_t whole = following(coll, "Whole", std::nullopt);
  const int64_t evening = following(coll, "Evening · from Bo", "Evening");

  auto cards = ok("collection_missing", {{"playlistId", whole}});
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].dump(), json({{"itemId", first},
                                   {"name", "First"},
                                   {"creator", "Bo"},
                                   {"version", "v2"},
                                   {"category", "Race"},
                                   {"sourceUrl", "https://x.y"},
                                   {"image", "/p/early.png"},
                                   {"suggestedMapId", beta},
                                   {"suggestedName", "Beta.pugc"},
                                   {"suggestedImage", "/t/beta.png"},
                                   {"declined", false}})
                                 .dump())
      << "keys in the documented order; a display name of spaces gives the file name";
  // A declined map is not offered again: the card only says that there was a no, and its
  // suggestion fields are null.
  EXPECT_EQ(cards[1]["itemId"], third);
  EXPECT_EQ(cards[1]["declined"], true);
  EXPECT_TRUE(cards[1]["suggestedMapId"].is_null());
  EXPECT_TRUE(cards[1]["suggestedName"].is_null());
  EXPECT_TRUE(cards[1]["image"].is_null());
  EXPECT_EQ(cards[2]["suggestedName"], "Gamma Night");

  std::vector<int64_t> order;
  for (const auto& c : ok("collection_missing", {{"playlistId", evening}})) order.push_back(c["itemId"]);
  EXPECT_EQ(order, (std::vector<int64_t>{last, third}));

  // Lists the items with an open suggestion in position order. "Last" has no creator, which is
  // passed on as null and not as an empty text.
  auto open = ok("collection_possible_matches", {{"collectionId", coll}});
  EXPECT_EQ(open.dump(), json::array({json({{"itemId", first}, {"name", "First"}, {"creator", "Bo"},
                                            {"mapId", beta}, {"mapName", "Beta.pugc"}}),
                                      json({{"itemId", last}, {"name", "Last"}, {"creator", nullptr},
                                            {"mapId", gamma}, {"mapName", "Gamma Night"}})})
                             .dump())
      << "the declined item is no open suggestion";

  // A playlist that follows nothing and ids that do not exist get an empty list, not a refusal,
  // unlike the commands that change something.
  const int64_t ordinary = ok("create_playlist", {{"name", "Mine"}}).get<int64_t>();
  EXPECT_TRUE(ok("collection_missing", {{"playlistId", ordinary}}).empty());
  EXPECT_TRUE(ok("collection_missing", {{"playlistId", 9999}}).empty());
  EXPECT_TRUE(ok("collection_possible_matches", {{"collectionId", 9999}}).empty());
}

// A following playlist finds its sender playlist by name, so two called "Evening" both feed it:
// first all of {a, b2}, then all of {c, d}. Cards and members have to agree on that order.
TEST_F(Matching, TwoSenderPlaylistsOfOneNameGoByPositionThenByListInTheCardsAndTheMembers) {
  // Items made in reverse, so that no order of ids or rows can pass for the list's order.
  const int64_t d = item(coll, 3, "D");
  const int64_t c = item(coll, 2, "C", {.map = beta, .kind = "'hash'"});
  const int64_t b2 = item(coll, 1, "B");
  const int64_t a = item(coll, 0, "A", {.map = alpha, .kind = "'hash'"});
  sender_playlist(coll, "Evening", {a, b2});
  sender_playlist(coll, "Evening", {c, d});
  const int64_t evening = following(coll, "Evening · from Bo", "Evening");
  std::vector<int64_t> order;
  for (const auto& card : ok("collection_missing", {{"playlistId", evening}})) order.push_back(card["itemId"]);
  // a and c have maps already, which leaves one missing item from each of the two lists.
  EXPECT_EQ(order, (std::vector<int64_t>{b2, d}));
  ok("confirm_collection_match", {{"itemId", d}, {"mapId", gamma}});
  // With d linked to gamma the joined list a, b2, c, d gives alpha, beta, gamma; b2 still has no
  // map and is skipped without leaving a gap.
  EXPECT_EQ(members(evening), (std::vector<int64_t>{alpha, beta, gamma}));
}

// The check for an open suggestion and the change that uses it up must be one step. If both calls
// could pass the check before either wrote, both would report success.
TEST_F(Matching, OfTwoDeclinesSentAtOnceExactlyOneTakesEffect) {
  // A race may not show in a single run, so it is repeated, each round with a fresh item that has
  // a suggestion to lose.
  for (int round = 0; round < 20; ++round) {
    const int64_t id = item(coll, round, "Item", {.suggested = alpha});
    // Each thread writes its own answer by reference, so both must be joined before either answer
    // is read.
    app::Answer first, second;
    std::thread t1([&] { first = b.call("decline_collection_match", {{"itemId", id}}); });
    std::thread t2([&] { second = b.call("decline_collection_match", {{"itemId", id}}); });
    t1.join();
    t2.join();
    // Differing ok values mean one success and one refusal, whichever thread came first.
    ASSERT_NE(first.ok, second.ok) << first.body << " / " << second.body;
    EXPECT_EQ(json::parse(first.ok ? second.body : first.body), "This question has already been answered.");
    EXPECT_EQ(link(id), "-|-|-|" + s(alpha));
  }
}

// The following playlist is what the game shows: Alpha in the folder, Beta
// and Gamma on standby, until the item suggesting Beta is confirmed.
class ConfirmInGame : public Matching {
 protected:
  // Brings catalog and folder into line before each test: one item linked, one only suggested, and
  // the following playlist selected for the game.
  void SetUp() override {
    Matching::SetUp();
    item(coll, 0, "A", {.map = alpha, .kind = "'hash'"});
    suggested = item(coll, 1, "B", {.suggested = beta});
    shown = following(coll, "Shown");
    // The member is written by hand so that the playlist already holds Alpha before any confirm
    // has refilled it.
    sql("INSERT INTO playlist_maps (playlist_id, map_id, position) VALUES (" + s(shown) + ", " + s(alpha) + ", 1)");
    ok("select_playlist", {{"selection", shown}});
    // An assertion and not an expectation, because every test of this class starts from this
    // folder.
    ASSERT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"}));
  }
  int64_t suggested = 0, shown = 0;
};

// The confirm adds Beta as the second member, and the sync that follows brings its file in from
// standby under the number 02.
TEST_F(ConfirmInGame, TheNewMemberComesIntoTheGameWhenTheFolderWasInLine) {
  ok("confirm_collection_match", {{"itemId", suggested}, {"mapId", beta}});
  EXPECT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc", "02 Beta.pugc"}));
}

TEST_F(ConfirmInGame, AFolderOutOfLineBeforeIsLeftAloneWithTheInformationLine) {
  // Another playlist chosen for the game without its files moved.
  sql("UPDATE playlists SET active = 0");
  auto log = test::log_during([&] { ok("confirm_collection_match", {{"itemId", suggested}, {"mapId", beta}}); });
  EXPECT_NE(log.find("Nicht angeglichen: der Stand passte schon vorher nicht zur Auswahl"), std::string::npos) << log;
  EXPECT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"}));
  // Only the files are held back: the confirm itself stands in the catalog, and Beta is a member
  // now.
  EXPECT_EQ(members(shown), (std::vector<int64_t>{alpha, beta}));
}

TEST_F(ConfirmInGame, ACatalogErrorInsideTheConfirmChangesNothing) {
  // Makes the refill fail when it inserts Beta, after the confirm has been accepted as valid. A
  // temporary trigger belongs to the connection that created it, so this works only while sql()
  // and the command share one.
  sql("CREATE TEMP TRIGGER refuse_members BEFORE INSERT ON playlist_maps WHEN NEW.map_id = " + s(beta) +
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::string before = link(suggested);
  EXPECT_FALSE(b.call("confirm_collection_match", {{"itemId", suggested}, {"mapId", beta}}).ok);
  // The link and the members are written as one change, so a failed insert must take the new link
  // back as well.
  EXPECT_EQ(link(suggested), before);
  EXPECT_EQ(members(shown), (std::vector<int64_t>{alpha}));
  EXPECT_EQ(test::file_names_in(ugc), (Names{"01 Alpha.pugc"}));
  EXPECT_EQ(test::file_names_in(ugc / "_Standby"), (Names{"Beta.pugc", "Gamma.pugc"}));
}

}  // namespace
}  // namespace vantrel

// The receive preview: its counts are the receive's own (the same rule, read
// only), its `differing` compares with the map the receive would link, and
// it writes nothing.
#include <gtest/gtest.h>

#include <random>

#include "collections/collection_fixture.hpp"
#include "collections/commands.hpp"
#include "collections/matching.hpp"
#include "collections/receive_fixture.hpp"
#include "collections/receive_preview.hpp"
#include "core/app_state.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using collection_store::ReceivePreview;
using collection_store::ReceiveSummary;
using test::hash_of;
using test::ok;

// The total here is the number of maps in the file's manifest, while the overload for the receive
// takes it from the summary. Both must print in the same form, since the tests compare the two
// texts.
std::string counts(const ReceivePreview& p) {
  return std::to_string(p.content.manifest.maps.size()) + ": " + std::to_string(p.have) + " have, " +
         std::to_string(p.possible) + " possible, " + std::to_string(p.missing) + " missing";
}
std::string counts(const ReceiveSummary& s) {
  return std::to_string(s.maps) + ": " + std::to_string(s.have) + " have, " + std::to_string(s.possible) +
         " possible, " + std::to_string(s.missing) + " missing";
}

class Preview : public test::ReceiveTest {
 protected:
  ReceivePreview preview(const fs::path& file) { return ok(collection_store::preview_receive(*own, file)); }
  // The preview, then the receive it announces: both give the same counts.
  ReceivePreview preview_then_receive(const fs::path& file) {
    // The preview has to come first: the receive stores the collection, and a preview after it
    // would judge a library that already knows it.
    ReceivePreview p = preview(file);
    EXPECT_EQ(counts(p), counts(receive(file)));
    EXPECT_LE(p.differing, p.have);
    return p;
  }
};

TEST_F(Preview, ItCountsAsTheReceiveThenCounts) {
  // One, Two and Three carry a hash, Two an original file name as well. Four and Five have no
  // hash, just the name unknown in capitals and a blank one.
  const int64_t s1 = add({.file = "1.pugc", .display = "One", .hash = hash_of("h1")});
  const int64_t s2 = add({.file = "2.pugc", .display = "Two", .hash = hash_of("h2"), .original = "two.pugc"});
  const int64_t s3 = add({.file = "3.pugc", .display = "Three", .hash = hash_of("h3")});
  const int64_t s4 = add({.file = "4.pugc", .display = "Four", .original = "Unknown.PUGC"});
  const int64_t s5 = add({.file = "5.pugc", .display = "Five", .original = "   "});
  const fs::path file = exported(playlists({playlist("Maps", {s1, s2, s3, s4, s5})}));

  // Uno has One's file under another display name, so One is had and also differs. TWO.pugc meets
  // two.pugc without regard to letter case and yields a suggestion.
  const int64_t uno = own_map({.file = "Uno.pugc", .display = "Uno", .hash = hash_of("h1")});
  const int64_t named = own_map({.file = "W.pugc", .original = "TWO.pugc"});
  // h3: the current version of one own map, an older version of another.
  const int64_t older = own_map({.file = "Older.pugc", .display = "Other"});
  version(older, hash_of("h3"), false);
  // Linking Three to Older, whose display name is Other, would raise differing to 2. Current bears
  // the name Three, so the expected 1 shows which of the two was chosen.
  const int64_t current = own_map({.file = "Current.pugc", .display = "Three"});
  version(current, hash_of("h3"), true);
  // These two have the original names of Four and Five, apart from letter case, yet both items
  // stay missing: such names are kept out of the suggestions.
  own_map({.file = "U.pugc", .original = "unknown.pugc"});
  own_map({.file = "S.pugc", .original = "   "});

  // Never received: a map is had only through an own file.
  const std::vector<std::string> before = catalog_state();
  ReceivePreview first = preview(file);
  EXPECT_FALSE(first.known);
  EXPECT_EQ(counts(first), "5: 2 have, 1 possible, 2 missing");
  EXPECT_EQ(first.differing, 1u) << "Uno differs; the map that is current for h3 matches";
  EXPECT_EQ(catalog_state(), before) << "a preview writes nothing";
  EXPECT_EQ(counts(receive(file)), counts(first));

  // The suggestion declined: the same map found again counts as missing.
  const int64_t two_item = own_q("SELECT id FROM collection_items WHERE name = 'Two'");
  // The refusal is tied to this one map. Two has no other candidate, so it moves from possible to
  // missing: 2, 1, 2 becomes 2, 0, 3.
  ok(collection_store::decline_match(*own, two_item));
  EXPECT_EQ(counts(preview_then_receive(file)), "5: 2 have, 0 possible, 3 missing");
  EXPECT_TRUE(preview(file).known);

  // Another map of that name: a suggestion again.
  own_sql("UPDATE maps SET original_filename = NULL WHERE id = " + std::to_string(named));
  // V has another id than the declined map, so the refusal doesn't cover it. The name was cleared
  // on the declined map to leave V as the one candidate.
  const int64_t other = own_map({.file = "V.pugc", .original = "two.pugc"});
  EXPECT_EQ(counts(preview_then_receive(file)), "5: 2 have, 1 possible, 2 missing");

  // A confirmed name match is kept by the receive, so it is had; a link by
  // hash whose own file has since changed is not.
  ok(collection_store::confirm_match(*own, own_q("SELECT id FROM collection_items WHERE name = 'Two'"), other));
  // One loses its match because no own file has h1 now. Two is had through the confirmation
  // instead, so the count stays at 2 (Two, Three) while One, Four and Five are missing.
  own_sql("UPDATE maps SET file_hash = '" + hash_of("changed") + "' WHERE id = " + std::to_string(uno));
  ReceivePreview last = preview_then_receive(file);
  EXPECT_EQ(counts(last), "5: 2 have, 0 possible, 3 missing");
  EXPECT_EQ(last.differing, 1u) << "Two against the map named V";
}

TEST_F(Preview, AMapWithoutVersionsIsNeverHadOnlyItsFileNameCanSuggest) {
  const int64_t s = add({.file = "1.pugc", .display = "One", .original = "one.pugc"});
  const fs::path file = exported(playlists({playlist("Maps", {s})}));
  // Guards the premise: with a version in the manifest the item could match by hash, and the test
  // would show nothing about names.
  ASSERT_TRUE(ok(collection_read::read_collection(file)).manifest.maps[0].versions.empty());
  own_map({.file = "Mine.pugc", .original = "ONE.pugc"});
  EXPECT_EQ(counts(preview_then_receive(file)), "1: 0 have, 1 possible, 0 missing");
}

TEST_F(Preview, TheAnswerCarriesTheHeaderTheReadersFindingsAndTheCounts) {
  auto m = test::base_manifest();
  m["sender"] = "Bo";
  m["playlists"] = {{{"name", "Abends"}, {"favorites", false}, {"themeCategory", nullptr}, {"maps", {"m1"}}}};
  // A link with this scheme is reported as a warning that names the map; it doesn't stop the
  // reading.
  m["maps"][0]["sourceUrl"] = "ftp://nowhere";
  m["maps"][0]["versions"] = {{{"sha256", hash_of("h1")}, {"label", ""}, {"current", true}}};
  const std::string picture = test::png_of_size(2, 2, "p");
  m["maps"][0]["images"] = {test::picture_entry_name(picture, "png")};
  const fs::path file = dir / "in.vantrel";
  test::write_file(file, test::collection_zip(m.dump(), {picture}));
  // Same hash and same display name as the sent map: had, and not differing.
  own_map({.file = "Mine.pugc", .display = "Map", .hash = hash_of("h1")});

  AppState state;
  state.db = own;
  auto answer = ok(collection::commands::preview_receive_collection(
      state, command::Args("preview_receive_collection", {{"path", file.string()}})));
  EXPECT_EQ(answer.dump(),
            R"({"id":"c-1","title":"Title","sender":"Bo","createdAt":"2025-03-01T14:05:09Z","scope":"playlists",)"
            R"("playlists":["Abends"],"images":1,"warnings":[{"kind":"invalidLink","map":"Map"}],"known":false,)"
            R"("maps":1,"have":1,"possible":0,"missing":0,"differing":0})");
  // A path with no file gets the same refusal as a damaged collection.
  EXPECT_EQ(test::refusal([&] {
              return collection::commands::preview_receive_collection(
                  state, command::Args("preview_receive_collection", {{"path", (dir / "none.vantrel").string()}}));
            }).en,
            "This is not a Vantrel collection, or the file is damaged.");
}

// Generated libraries and collections, received again and again with answers
// in between: the preview always announces the counts of the receive that
// follows.
TEST_F(Preview, OnGeneratedLibrariesThePreviewsCountsAreTheReceives) {
  std::mt19937 rng(4243);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Few names and eight hashes for many maps, so that clashes are frequent; unknown.pugc and the
  // blank bring in names that must not match.
  const char* names[] = {"a.pugc", "B.PUGC", "c.pugc", "unknown.pugc", " ", "d.pugc"};
  // Neither library is emptied between rounds: by the sixth the receiver has 30 maps competing for
  // the same hashes and names. The round in the file names keeps them distinct.
  for (int round = 0; round < 6; ++round) {
    std::vector<int64_t> sent;
    for (int i = 0; i < 10; ++i) {
      const int64_t id = add({.file = "s" + std::to_string(round) + "-" + std::to_string(i) + ".pugc",
                              .display = "Map " + std::to_string(pick(4)),
                              .creator = pick(2) ? std::optional<std::string>("Ann") : std::nullopt,
                              .hash = pick(3) ? std::optional<std::string>(hash_of("h" + std::to_string(pick(8))))
                                              : std::nullopt,
                              .original = std::string(names[pick(6)]),
                              .rating = pick(2) ? std::optional<int64_t>(pick(6)) : std::nullopt});
      if (pick(3) == 0) version(id, hash_of("h" + std::to_string(pick(8))), false, std::nullopt, db.get());
      sent.push_back(id);
    }
    for (int i = 0; i < 5; ++i) {
      const int64_t mine = own_map({.file = "o" + std::to_string(round) + "-" + std::to_string(i) + ".pugc",
                                    .display = "Map " + std::to_string(pick(4)),
                                    .hash = pick(2) ? std::optional<std::string>(hash_of("h" + std::to_string(pick(8))))
                                                    : std::nullopt,
                                    .original = std::string(names[pick(6)])});
      if (pick(2) == 0) version(mine, hash_of("h" + std::to_string(pick(8))), pick(2) == 0);
    }
    const fs::path file = exported(playlists({playlist("Round " + std::to_string(round), sent)}), "Alice", "Same");
    SCOPED_TRACE("round " + std::to_string(round));
    preview_then_receive(file);
    // Answers between receives: some declined, some confirmed.
    for (const auto& row : rows("SELECT id, suggested_map_id FROM collection_items WHERE suggested_map_id IS NOT NULL")) {
      // A row reads like "12|7", item 12 and map 7. The query leaves out NULL, so the "-" that
      // stands for it can't reach stoll. The rows are already copied out, so the answers may
      // change the table while the loop runs.
      const int64_t item = std::stoll(row.substr(0, row.find('|')));
      const int64_t map = std::stoll(row.substr(row.find('|') + 1));
      if (pick(2)) ok(collection_store::decline_match(*own, item));
      else ok(collection_store::confirm_match(*own, item, map));
    }
    // The same file once more, now with declined and confirmed items among the stored ones.
    preview_then_receive(file);
  }
}

}  // namespace
}  // namespace vantrel

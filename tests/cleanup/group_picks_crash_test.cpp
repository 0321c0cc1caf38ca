// The groups step under sudden death: a child process keeps applying
// version, duplicate and fix picks on 30 maps and undoing them, and is
// killed with SIGKILL at random moments. After every kill (and the rescan
// that heals the library) each map file lies below the UGC folder as often
// as it did at the start, the two copies of a duplicate included, and the
// catalog passes its integrity check.
//
// Seeded; a failure names the seed. VANTREL_CRASH_SEED replays one,
// VANTREL_CRASH_ROUNDS asks for more rounds.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "cleanup/group_picks.hpp"
#include "cleanup/undo.hpp"
#include "core/language.hpp"
#include "library/hash.hpp"
#include "support/crash_support.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;

constexpr int kPairs = 5;  // of each kind: 30 maps

std::string two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

std::map<std::string, std::size_t> copies_by_hash(const fs::path& ugc) {
  std::map<std::string, std::size_t> out;
  for (const auto& [hash, paths] : test::files_by_hash(ugc)) out[hash] = paths.size();
  return out;
}

TEST(GroupPicksCrash, KilledPicksAndUndosLoseAndDoubleNoFile) {
  set_lang(Lang::En);
  test::CrashSetup s;
  const fs::path& ugc = s.ugc;
  std::mt19937_64& rng = s.rng;
  auto bytes = [&](const std::string& seed) {
    std::string b = "map file " + seed;
    b.resize(200 + rng() % 300, static_cast<char>('a' + rng() % 26));
    return b;
  };
  for (int i = 1; i <= kPairs; ++i) {
    test::write_file(ugc / ("Race " + two(i) + " v1.pugc"), bytes("old " + two(i)));
    test::write_file(ugc / ("Race " + two(i) + " v2.pugc"), bytes("new " + two(i)));
    const std::string same = bytes("twin " + two(i));
    test::write_file(ugc / ("Twin " + two(i) + ".pugc"), same);
    test::write_file(ugc / ("Twin " + two(i) + " (2).pugc"), same);
    test::write_file(ugc / ("Fort " + two(i) + ".pugc"), bytes("fort " + two(i)));
    test::write_file(ugc / ("Fort " + two(i) + " Fix.pugc"), bytes("fix " + two(i)));
  }
  const auto originals = copies_by_hash(ugc);

  std::vector<GroupPick> picks;
  {
    auto db = test::open_catalog(s.catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, ugc, s.pictures).ok());
    auto id = [&](const std::string& name) {
      return db->with([&](db::Conn& c) { return c.query_int("SELECT id FROM maps WHERE filename = ?1", name); })
          .value();
    };
    for (int i = 1; i <= kPairs; ++i) {
      const std::string k = two(i);
      picks.push_back({GroupKind::Version, id("Race " + k + " v2.pugc"), id("Race " + k + " v1.pugc"), true});
      picks.push_back({GroupKind::Duplicate, id("Twin " + k + ".pugc"), id("Twin " + k + " (2).pugc"), true});
      picks.push_back({GroupKind::Fix, id("Fort " + k + ".pugc"), id("Fort " + k + " Fix.pugc"), true, i % 2 == 0});
    }
    // Undisturbed, every pick goes through and the undo takes it back: the
    // rounds below cut real work short.
    auto results = apply_cleanup_groups(*db, ugc, picks, true);
    ASSERT_TRUE(results) << results.error().display();
    for (const GroupResult& r : *results) EXPECT_TRUE(r.ok) << r.other_id << ": " << r.error.value_or("");
    auto undone = undo_last(*db, ugc);
    ASSERT_TRUE(undone) << undone.error().display();
    EXPECT_EQ(undone->problems, std::vector<std::string>{});
    EXPECT_EQ(copies_by_hash(ugc), originals);
  }

  uint64_t killed = test::killed_rounds(
      s.catalog, ugc, s.pictures, {s.seed, s.rounds, 2000, 150000}, rng,
      [&](db::Db& db, std::mt19937_64&) {
        (void)apply_cleanup_groups(db, ugc, picks, true);
        (void)undo_last(db, ugc);
      },
      [&](db::Conn&) { EXPECT_EQ(copies_by_hash(ugc), originals); });
  EXPECT_GE(killed, 50u);
}

}  // namespace
}  // namespace vantrel::cleanup

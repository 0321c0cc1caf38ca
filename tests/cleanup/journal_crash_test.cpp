// The pass rule under sudden death: a child process keeps running apply
// rounds (begin, records or none, end) and is killed with SIGKILL at random
// moments. After each kill and the start-up's settling, `cleanup.last` holds
// one whole pass's records, and once any pass recorded something it never
// turns up empty: the previous tidy-up stays undoable.
//
// Seeded; a failure names the seed. VANTREL_CRASH_SEED replays one,
// VANTREL_CRASH_ROUNDS asks for more rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cleanup/journal.hpp"
#include "cleanup/pass.hpp"
#include "db/settings.hpp"
#include "support/crash_support.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;

// Entries one step records; each carries its pass's tag as map id.
constexpr std::size_t kPerStep = 3;

void apply_round(db::Db& db, std::mt19937_64& rng) {
  auto start = db.with([&](db::Conn& c) { return begin_pass(c, rng() % 4 != 0); });
  if (!start) return;
  const int64_t fresh = static_cast<int64_t>(rng() >> 24);
  if (rng() % 3 != 0) {
    (void)db.with([&](db::Conn& c) -> Status {
      VT_TRY_ASSIGN(db::Tx tx, c.begin());
      VT_TRY_ASSIGN(Journal j, load_journal(c));
      // A continued pass keeps its tag; a started one begins from nothing.
      const int64_t tag = j.entries.empty() ? fresh : j.entries.front().map_id;
      for (std::size_t i = 0; i < kPerStep; ++i) {
        db::Entry e;
        e.map_id = tag;
        e.filename = "pass.pugc";
        j.entries.push_back(e);
      }
      VT_TRY(save_journal(c, j));
      return tx.commit();
    });
  }
  (void)db.with([&](db::Conn& c) { return end_pass(c, *start); });
}

TEST(JournalCrash, KilledPassesNeverEmptyTheJournal) {
  test::CrashSetup s;
  ASSERT_TRUE(test::open_catalog(s.catalog));

  bool recorded = false;
  uint64_t killed = test::killed_rounds(
      s.catalog, s.ugc, s.pictures, {s.seed, s.rounds, 1000, 15000}, s.rng, apply_round, [&](db::Conn& c) {
        ASSERT_TRUE(settle_cut_off_pass(c));  // what the start-up does
        EXPECT_EQ(db::get_setting(c, kPassPreviousKey).value(), std::nullopt);
        auto j = load_journal(c);
        ASSERT_TRUE(j) << j.error().display();
        if (j->empty()) {
          EXPECT_FALSE(recorded) << "an earlier pass's journal was lost";
          return;
        }
        recorded = true;
        EXPECT_EQ(j->entries.size() % kPerStep, 0u) << "a step's records came in part";
        const int64_t tag = j->entries.front().map_id;
        EXPECT_TRUE(std::all_of(j->entries.begin(), j->entries.end(),
                                [&](const db::Entry& e) { return e.map_id == tag; }))
            << "records of two passes in one journal";
        EXPECT_EQ(undo_count(*j), 1u);
      });
  EXPECT_GE(killed, 50u);
  EXPECT_TRUE(recorded);
}

}  // namespace
}  // namespace vantrel::cleanup

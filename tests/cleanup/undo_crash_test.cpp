// The undo under sudden death: a child process keeps playing a tidy-up pass
// (30 maps renamed, 5 merged as versions) and undoing it, and is killed with
// SIGKILL at random moments, in the pass or in its undo. After every kill
// each original map file lies exactly once below the UGC folder, and a scan
// and a second undo bring the library back to its files' first names.
//
// The maps carry every name field: a scan fills an empty one from the file
// name, so after a kill between an undo's reset of the names and its renames
// the rescan would change such a map, and the next undo would rightly leave
// it to the user.
//
// Seeded; a failure names the seed. VANTREL_CRASH_SEED replays one,
// VANTREL_CRASH_ROUNDS asks for more rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cleanup/journal.hpp"
#include "cleanup/merge.hpp"
#include "cleanup/pass.hpp"
#include "cleanup/undo.hpp"
#include "core/language.hpp"
#include "db/map_writes.hpp"
#include "library/hash.hpp"
#include "maps/rename.hpp"
#include "support/crash_support.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::cleanup {
namespace {

namespace fs = std::filesystem;

constexpr int kRenamed = 30, kMerged = 5;

std::string two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// The pass as the apply commands play it; every failure is left to the undo.
void play_and_undo(db::Db& db, const fs::path& ugc, const std::vector<int64_t>& renamed,
                   const std::vector<std::pair<int64_t, int64_t>>& pairs) {
  auto start = db.with([&](db::Conn& c) { return begin_pass(c, true); });
  if (!start) return;
  (void)db.with([&](db::Conn& c) { return record_entries(c, renamed); });
  (void)db.with([&](db::Conn& c) { return end_pass(c, *start); });
  for (int64_t id : renamed) {
    auto old = db.with([&](db::Conn& c) { return c.query_text("SELECT filename FROM maps WHERE id = ?1", id); });
    if (!old) continue;
    (void)db.with([&](db::Conn& c) {
      return db::set_name_fields(c, id, "Clean " + std::to_string(id), std::string("1.0"), std::string("Bob"));
    });
    (void)rename::rename_map_file(db, ugc, id, *old, "Clean " + std::to_string(id) + " - Bob.pugc",
                                  db::RenameSource::SmartRename);
  }
  (void)db.with([&](db::Conn& c) { return record_after_states(c, renamed); });
  start = db.with([&](db::Conn& c) { return begin_pass(c, false); });
  if (!start) return;
  for (const auto& [keep, gone] : pairs) (void)merge_as_versions(db, ugc, keep, gone, false);
  (void)db.with([&](db::Conn& c) { return end_pass(c, *start); });
  (void)undo_last(db, ugc);
}

TEST(UndoCrash, KilledUndosLoseNoFileAndASecondUndoFinishes) {
  set_lang(Lang::En);
  test::CrashSetup s;
  const fs::path& ugc = s.ugc;
  std::mt19937_64& rng = s.rng;
  std::set<std::string> originals;
  std::vector<std::string> first_names;
  auto put = [&](const std::string& name) {
    std::string bytes = "map file " + name;
    bytes.resize(200 + rng() % 300, static_cast<char>('a' + rng() % 26));
    originals.insert(hash::sha256_hex(bytes));
    first_names.push_back(name);
    test::write_file(ugc / name, bytes);
  };
  for (int i = 1; i <= kRenamed; ++i) put("Map " + two(i) + ".pugc");
  for (int i = 1; i <= kMerged; ++i) {
    put("Pair " + two(i) + " v1.pugc");
    put("Pair " + two(i) + " v2.pugc");
  }
  std::sort(first_names.begin(), first_names.end());
  std::vector<int64_t> renamed;
  std::vector<std::pair<int64_t, int64_t>> pairs;
  {
    auto db = test::open_catalog(s.catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, ugc, s.pictures).ok());
    // Every name field set: a rescan after a kill fills an empty one from the
    // file name, which the undo would then take for the user's change.
    ASSERT_TRUE(db->with([](db::Conn& c) {
      return c.exec("UPDATE maps SET display_name = substr(filename, 1, 7), version = '1', creator = 'Ann'");
    }));
    auto id = [&](const std::string& name) {
      return db->with([&](db::Conn& c) { return c.query_int("SELECT id FROM maps WHERE filename = ?1", name); })
          .value();
    };
    for (int i = 1; i <= kRenamed; ++i) renamed.push_back(id("Map " + two(i) + ".pugc"));
    for (int i = 1; i <= kMerged; ++i)
      pairs.emplace_back(id("Pair " + two(i) + " v2.pugc"), id("Pair " + two(i) + " v1.pugc"));
  }

  uint64_t killed = test::killed_rounds_on_db(
      s.catalog, ugc, s.pictures, {s.seed, s.rounds, 2000, 150000}, rng,
      [&](db::Db& db, std::mt19937_64&) { play_and_undo(db, ugc, renamed, pairs); },
      [&](db::Db& db) {
        test::expect_each_file_once(ugc, originals);
        auto undone = undo_last(db, ugc);
        ASSERT_TRUE(undone) << undone.error().display();
        EXPECT_EQ(undone->problems, std::vector<std::string>{});
        EXPECT_EQ(undone->kept, std::vector<std::string>{});
        test::expect_each_file_once(ugc, originals);
        EXPECT_EQ(test::file_names_in(ugc), first_names);
        EXPECT_EQ(test::file_names_in(ugc / "_Archive"), std::vector<std::string>{});
        auto left = db.with([](db::Conn& c) { return load_journal(c); });
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->empty());
      });
  EXPECT_GE(killed, 50u);
}

}  // namespace
}  // namespace vantrel::cleanup

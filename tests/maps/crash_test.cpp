// Renames and version activations under sudden death: a child process keeps
// renaming 20 maps, activating their kept versions and giving names back,
// and is killed with SIGKILL at random moments. After every kill a rescan
// must leave every file present exactly once and a catalog that names each
// file at its place.
//
// The randomness is seeded; a failure names the seed. Set VANTREL_CRASH_SEED
// to replay one, VANTREL_CRASH_ROUNDS for more rounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/language.hpp"
#include "db/db.hpp"
#include "library/hash.hpp"
#include "library/library.hpp"
#include "cleanup/archive.hpp"
#include "cleanup/merge.hpp"
#include "cleanup/rename_by_scheme.hpp"
#include "library/placement.hpp"
#include "maps/rename.hpp"
#include "maps/trash.hpp"
#include "maps/version_files.hpp"
#include "platform/fault_injection.hpp"
#include "support/crash_support.hpp"
#include "support/desktop_trash.hpp"
#include "support/temp_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Interrupts file and catalog operations by killing the process that runs them, then compares the
// files on disk with the rows of the catalog. The first three tests hand test::killed_rounds the
// work to interrupt and a check to run on the catalog; the last one forks by itself, so that it
// can place the kill after a chosen file change. In those first three, the hashes of all contents
// are collected before the first kill and serve as the yardstick: names and folders may change,
// but each content must still be there exactly once.
constexpr int kMaps = 20;

using test::env_number;
using test::open_catalog;

// Takes one step on one map: a rename, an activation, a restored name or a rename after an edit.
// Results are dropped on purpose, since a refusal such as a name already taken is a normal
// outcome; only the state found after the kill is judged.
void random_change(db::Db& db, const fs::path& ugc, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // pick gives 0 to 19, so the id is 1 to 20. This relies on a fresh catalog numbering its maps
  // from 1.
  int64_t id = 1 + static_cast<int64_t>(pick(kMaps));
  auto current = db.with([&](db::Conn& c) { return c.query_opt_text("SELECT filename FROM maps WHERE id = ?1", id); });
  // Two layers are tested: the query may fail, and it may find no row. Hence the double
  // dereference further down.
  if (!current || !*current) return;
  char base[32];
  std::snprintf(base, sizeof base, "Map %02lld", static_cast<long long>(id));
  switch (pick(4)) {
    case 0: {
      // For id 7 these are “Map 07.pugc”, “Map 07 v2.pugc”, “Map 07 - Bob.pugc” and “map 07.pugc”.
      // base + 4 skips “Map ”, so the last name differs from the first in case only.
      const std::string names[] = {std::string(base) + ".pugc", std::string(base) + " v2.pugc",
                                   std::string(base) + " - Bob.pugc", "map " + std::string(base + 4) + ".pugc"};
      (void)rename::rename_map_file(db, ugc, id, **current, names[pick(4)], db::RenameSource::SmartRename);
      break;
    }
    case 1: {
      // Only versions with a stored file qualify; the current version has its file under the map's
      // own name.
      auto kept = db.with([&](db::Conn& c) {
        return c.query_opt_int("SELECT id FROM map_versions WHERE map_id = ?1 AND stored_filename IS NOT NULL "
                               "ORDER BY random() LIMIT 1",
                               id);
      });
      if (kept && *kept) (void)versions::activate_map_version(db, ugc, **kept);
      break;
    }
    case 2: {
      auto old = db.with([&](db::Conn& c) {
        return c.query_opt_text("SELECT old_filename FROM map_filename_history WHERE map_id = ?1 "
                                "ORDER BY random() LIMIT 1",
                                id);
      });
      if (old && *old) (void)rename::restore_filename(db, ugc, id, **old);
      break;
    }
    default: (void)rename::rename_after_edit(db, ugc, id); break;
  }
}

// Every file claimed once (by its map's row or by a kept version), every
// row's file at the place its status gives, every kept version in _Archive.
void expect_rows_at_their_places(db::Conn& c, const fs::path& ugc, std::size_t files) {
  // Each map row and each kept version stands for one file, so the sum must equal the number of
  // files. A failed query counts as 0 and shows up as a mismatch.
  EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM maps").value_or(0) +
                c.query_int("SELECT COUNT(*) FROM map_versions WHERE stored_filename IS NOT NULL").value_or(0),
            static_cast<int64_t>(files));
  test::expect_rows_at_their_places(c, ugc);
}

TEST(MapsCrash, KilledRenamesAndActivationsLoseAndDuplicateNothing) {
  set_lang(Lang::En);
  const uint64_t seed = env_number("VANTREL_CRASH_SEED", std::random_device{}());
  // Fewer than 50 rounds are raised to 50, because the test demands at least 50 kills at the end.
  const uint64_t rounds = std::max<uint64_t>(50, env_number("VANTREL_CRASH_ROUNDS", 60));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  test::TempDir tmp;
  const fs::path ugc = tmp / "UGC", catalog = tmp / "data" / "catalog.db", pictures = tmp / "screenshots";
  fs::create_directories(ugc / "_Archive");
  fs::create_directories(catalog.parent_path());

  // 20 maps, each with two kept versions of its own.
  std::set<std::string> originals;
  // The prefix makes every content unique, and the filler brings it to 200 to 799 bytes, never
  // short enough to cut the prefix. The hash is recorded as a side effect, so call this once per
  // file written: another call would add a content that no file has.
  auto bytes_of = [&](int map, int version) {
    std::string b = "map " + std::to_string(map) + " version " + std::to_string(version) + ":";
    b.resize(200 + rng() % 600, static_cast<char>('a' + rng() % 26));
    originals.insert(hash::sha256_hex(b));
    return b;
  };
  for (int i = 1; i <= kMaps; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Map %02d v3.pugc", i);
    test::write_file(ugc / name, bytes_of(i, 3));
  }
  {
    // Scoped so that the lock and this catalog handle are gone before the killed rounds work on
    // the same catalog.
    auto db = open_catalog(catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, ugc, pictures).ok());
    auto g = db->lock();
    for (int i = 1; i <= kMaps; ++i) {
      for (int v = 1; v <= 2; ++v) {
        char stored[48];
        std::snprintf(stored, sizeof stored, "Map %02d v3 [%d].pugc", i, v);
        std::string b = bytes_of(i, v);
        // Written after the scan and paired with a row carrying the same hash, so that the kept
        // versions are known to the catalog from the start.
        test::write_file(ugc / "_Archive" / stored, b);
        ASSERT_TRUE(g->conn()
                        .run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, "
                             "stored_filename) VALUES (?1, ?2, ?3, 'filename', ?4)",
                             int64_t{i}, hash::sha256_hex(b), std::to_string(v), std::string(stored))
                        .ok());
      }
    }
  }

  uint64_t killed = test::killed_rounds(
      catalog, ugc, pictures, {seed, rounds, 2000, 40000}, rng,
      [&](db::Db& db, std::mt19937_64& r) { random_change(db, ugc, r); },
      [&](db::Conn& c) {
        test::expect_each_file_once(ugc, originals);
        // None of the random steps adds or removes a map.
        EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM maps").value_or(-1), kMaps);
        // Each map needs a current version with the same hash as its own row. An activation that
        // reached only one of the two tables would bring the count below 20.
        EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM map_versions v JOIN maps m ON m.id = v.map_id "
                              "WHERE v.is_current = 1 AND v.file_hash = m.file_hash")
                      .value_or(-1),
                  kMaps);
        // 60 files: 20 current ones and 40 kept versions.
        expect_rows_at_their_places(c, ugc, originals.size());
      });
  // With too few kills, the checks above would have passed without testing much.
  EXPECT_GE(killed, 50u);
}

// Sweeps of the bulk rename over 30 maps, committed seven rows at a time,
// killed at random: the names go round in a chain (each map wants the name
// its neighbour still has), so the sweeps take many passes and batches.
TEST(MapsCrash, KilledBatchedSweepsLoseAndDuplicateNothing) {
  set_lang(Lang::En);
  constexpr int kSweepMaps = 30;
  test::CrashSetup s;
  // 0 gives “Field Aa”, 25 “Field Az”, 26 “Field Ba” and 30 “Field Be”. The two letters make
  // alphabetical order the same as numerical order, which the sorted id query below depends on.
  auto stem = [](int i) {
    return std::string("Field ") + static_cast<char>('A' + i / 26) + static_cast<char>('a' + i % 26);
  };
  std::set<std::string> originals;
  for (int i = 0; i < kSweepMaps; ++i) {
    std::string b = "sweep map " + std::to_string(i) + ":";
    b.resize(100 + s.rng() % 400, static_cast<char>('a' + s.rng() % 26));
    originals.insert(hash::sha256_hex(b));
    test::write_file(s.ugc / (stem(i) + ".pugc"), b);
  }
  std::vector<int64_t> ids;
  {
    auto db = open_catalog(s.catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, s.ugc, s.pictures).ok());
    auto listed = db->with([](db::Conn& c) -> Result<std::vector<int64_t>> {
      std::vector<int64_t> out;
      // Sorting by filename makes ids[i] the map whose file is stem(i); the shifts below are
      // meaningless without that pairing.
      VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT id FROM maps ORDER BY filename"));
      VT_TRY(st.each([&](db::Stmt& r) { out.push_back(r.col_int(0)); }));
      return out;
    });
    ASSERT_TRUE(listed.ok());
    ids = *listed;
  }
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kSweepMaps));

  uint64_t killed = test::killed_rounds(
      s.catalog, s.ugc, s.pictures, {s.seed, s.rounds, 2000, 60000}, s.rng,
      [&](db::Db& db, std::mt19937_64& r) {
        // Each map's name moves one step along the chain, or back.
        const int shift = static_cast<int>(r() % 2);
        (void)db.with([&](db::Conn& c) -> Status {
          // One transaction for all 30 names: a kill in between leaves the previous set whole, so
          // the wanted names always form one complete chain.
          VT_TRY_ASSIGN(db::Tx tx, c.begin());
          // With shift 1 and all files at their starting names, only the last map finds its target
          // free, “Field Be”; every other one wants a name its neighbour still holds. Shift 0
          // leads back to the starting names.
          for (int i = 0; i < kSweepMaps; ++i)
            VT_TRY(c.run("UPDATE maps SET display_name = ?1 WHERE id = ?2", stem(i + shift), ids[i]));
          return tx.commit();
        });
        (void)cleanup::rename_maps_by_scheme(db, s.ugc, ids, 7);
      },
      [&](db::Conn& c) {
        test::expect_each_file_once(s.ugc, originals);
        EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM maps").value_or(-1), kSweepMaps);
        // The shared check is enough here. There are no kept versions, and 30 contents found once
        // each beside 30 map rows already settle the count.
        test::expect_rows_at_their_places(c, s.ugc);
      });
  EXPECT_GE(killed, 50u);

  // Undisturbed, a sweep goes through all the same.
  auto db = open_catalog(s.catalog);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->with([&](db::Conn& c) -> Status {
                  for (int i = 0; i < kSweepMaps; ++i)
                    VT_TRY(c.run("UPDATE maps SET display_name = ?1 WHERE id = ?2", stem(i + 1), ids[i]));
                  return {};
                }).ok());
  // The last killed round may have left files at either end of the shift. A map that already has
  // its target name counts as ok too.
  auto results = cleanup::rename_maps_by_scheme(*db, s.ugc, ids, 7);
  ASSERT_TRUE(results.ok());
  for (const auto& r : *results) EXPECT_TRUE(r.ok) << r.id << ": " << r.error.value_or("");
}

// Moves between the status folders, merges and their undo, killed at random.
void random_move(db::Db& db, const fs::path& ugc, std::mt19937_64& rng, int maps) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Ids run from 1 to maps. The map may be in any state by now, so a move that does not apply to
  // it is expected and its result is dropped.
  int64_t id = 1 + static_cast<int64_t>(pick(maps));
  switch (pick(6)) {
    case 0: (void)trash::move_to_trash(db, ugc, id, trash::Clock::now()); break;
    case 1: (void)trash::restore(db, ugc, id); break;
    case 2: (void)archive::move_to_archive(db, ugc, id); break;
    case 3: (void)archive::return_from_archive(db, ugc, id); break;
    // Both ids are drawn independently, so now and then a map is offered for merging with itself.
    case 4: (void)cleanup::merge_as_versions(db, ugc, 1 + static_cast<int64_t>(pick(maps)), id, true); break;
    default: {
      auto list = cleanup::load_hand_merges(db);
      if (!list || list->empty()) break;
      std::size_t k = pick(list->size());
      // The entry is erased and the list saved only once the undo has succeeded, so a failed undo
      // can be tried again. A kill between the undo and the save leaves an entry for a merge
      // already undone, which a later step may pick again.
      auto done = cleanup::undo_merge(db, ugc, (*list)[k]);
      if (!done) break;
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(k));
      (void)cleanup::save_hand_merges(db, *list);
    }
  }
}

// Begins with 30 maps and no kept versions; those come from the merges.
TEST(MapsCrash, KilledStatusMovesAndMergesLoseAndDuplicateNothing) {
  set_lang(Lang::En);
  constexpr int kStatusMaps = 30;
  const uint64_t seed = env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, env_number("VANTREL_CRASH_ROUNDS", 60));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  test::TempDir tmp;
  const fs::path ugc = tmp / "UGC", catalog = tmp / "data" / "catalog.db", pictures = tmp / "screenshots";
  fs::create_directories(ugc);
  fs::create_directories(catalog.parent_path());
  std::set<std::string> originals;
  for (int i = 1; i <= kStatusMaps; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Map %02d.pugc", i);
    std::string b = "map " + std::to_string(i) + ":";
    b.resize(100 + rng() % 400, static_cast<char>('a' + rng() % 26));
    originals.insert(hash::sha256_hex(b));
    test::write_file(ugc / name, b);
  }
  {
    auto db = open_catalog(catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, ugc, pictures).ok());
  }

  uint64_t killed = test::killed_rounds(
      catalog, ugc, pictures, {seed, rounds, 2000, 40000}, rng,
      [&](db::Db& db, std::mt19937_64& r) { random_move(db, ugc, r, kStatusMaps); },
      [&](db::Conn& c) {
        test::expect_each_file_once(ugc, originals);
        // The number of maps is not checked by itself, because a merge turns a map into a kept
        // version. Maps and kept versions together must still come to 30.
        expect_rows_at_their_places(c, ugc, originals.size());
      });
  EXPECT_GE(killed, 50u);
}


// Deleting for good and emptying the trash, killed right after each file
// change (each file sent to the desktop's Trash), then a rescan: no row
// without its file, no file without its row.
TEST(MapsCrash, DeletionsForGoodKilledAfterEachFileChangeLeaveNoRowWithoutItsFile) {
  set_lang(Lang::En);
  test::desktop_trash_home();  // before GLib reads it, and inherited by the children
  for (bool whole_trash : {false, true}) {
    // The loop has no bound of its own: it moves the kill one file change further each time, until
    // a child finishes before its kill is due or a check fails.
    for (int change = 1;; ++change) {
      SCOPED_TRACE(std::string(whole_trash ? "empty_trash" : "delete_map_for_good") + ", killed after file change " +
                   std::to_string(change));
      // A fresh folder and catalog each time, so that every kill point is reached from the same
      // starting state.
      test::TempDir tmp;
      const fs::path ugc = tmp / "UGC", catalog = tmp / "data" / "catalog.db", pictures = tmp / "screenshots";
      fs::create_directories(ugc / "_Archive");
      fs::create_directories(catalog.parent_path());
      // Three trashed maps, each with a kept version.
      for (int i = 1; i <= 3; ++i) test::write_file(ugc / ("Map " + std::to_string(i) + ".pugc"), "map " + std::to_string(i));
      {
        auto db = open_catalog(catalog);
        ASSERT_TRUE(db);
        ASSERT_TRUE(library::rescan(*db, ugc, pictures).ok());
        for (int64_t i = 1; i <= 3; ++i) {
          const std::string stored = "Map " + std::to_string(i) + " [1].pugc", bytes = "old " + std::to_string(i);
          test::write_file(ugc / "_Archive" / stored, bytes);
          ASSERT_TRUE(db->with([&](db::Conn& c) {
                          return c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, "
                                       "stored_filename) VALUES (?1, ?2, '1', 'filename', ?3)",
                                       i, hash::sha256_hex(bytes), stored);
                        }).ok());
          ASSERT_TRUE(trash::move_to_trash(*db, ugc, i, trash::Clock::now()).ok());
        }
      }
      // The setup's handle is closed by now. An SQLite connection must not be carried across a
      // fork, so the child opens its own.
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::alarm(30);
        auto db = db::Db::open(catalog);
        // _exit ends the child without running the test program's own cleanup. Its codes are 3 for
        // a catalog that did not open, 4 for a command that failed and 0 for one that ran through.
        if (!db) ::_exit(3);
        // The last argument is how many trash operations pass before the armed one: change 1 lets
        // none pass, change 3 lets two. SIGKILL cannot be caught, so the command gets no chance to
        // tidy up.
        platform::testing::after_next(platform::testing::Op::Trash, [] { ::raise(SIGKILL); }, change - 1);
        bool done = whole_trash ? trash::empty_trash(**db, ugc, pictures).ok()
                                : trash::delete_permanently(**db, ugc, pictures, int64_t{1}).ok();
        ::_exit(done ? 0 : 4);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // Only SIGKILL counts as the planned death. A child ended by its alarm is not taken as
      // killed and fails the exit check below.
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      if (!killed) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the command failed";
      }

      auto db = open_catalog(catalog);
      ASSERT_TRUE(db);
      // The rescan has to come before the checks, since it is what brings rows and files back into
      // agreement after a kill.
      ASSERT_TRUE(library::rescan(*db, ugc, pictures).ok());
      auto g = db->lock();
      ASSERT_TRUE(g.ok());
      db::Conn& c = g->conn();
      EXPECT_EQ(c.query_text("PRAGMA quick_check").value_or("?"), "ok");
      std::size_t files = 0;
      // Counted from the disk, because how many files remain depends on where the kill fell.
      // Copies of the same content count separately, so a duplicate without a row is noticed.
      for (const auto& [h, paths] : test::files_by_hash(ugc)) files += paths.size();
      expect_rows_at_their_places(c, ugc, files);
      // A failure ends the loop as well, so a broken state is not reported again for every later
      // change. The break leaves only this inner loop; after delete_map_for_good, empty_trash
      // still gets its turn.
      if (HasFailure() || !killed) break;  // run through: every file change had its kill
    }
  }
}

}  // namespace
}  // namespace vantrel

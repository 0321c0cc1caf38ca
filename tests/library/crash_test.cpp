// Placement under sudden death: a child process keeps changing the in-game
// selection of 200 maps and is killed with SIGKILL at random moments. After
// every kill a rescan and an align must leave every original file present
// exactly once, a sound catalog, one row per map and a folder that matches
// the selection.
//
// The randomness is seeded; a failure names the seed. Set VANTREL_CRASH_SEED
// to replay one, VANTREL_CRASH_ROUNDS for more rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/language.hpp"
#include "db/db.hpp"
#include "db/playlists.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"
#include "library/playlists.hpp"
#include "library/scan.hpp"
#include "library/selection.hpp"
#include "support/crash_support.hpp"
#include "support/temp_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int kMaps = 200;
constexpr int kPlaylists = 4;
const char* const kCategories[] = {"TDM", "ZOMBIE", "FFA", "RUSH"};

using test::env_number;
using test::open_catalog;

// One random change of what the game should see, as the commands make it.
void random_change(db::Db& db, const fs::path& ugc, std::mt19937_64& rng, const std::vector<int64_t>& playlists,
                   int64_t favourites) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto some_maps = [&] {
    std::vector<int64_t> ids;
    for (std::size_t n = 1 + pick(12); n > 0; --n) ids.push_back(1 + static_cast<int64_t>(pick(kMaps)));
    return ids;
  };
  switch (pick(6)) {
    case 0: {
      std::optional<int64_t> choice;
      std::size_t k = pick(playlists.size() + 2);
      if (k < playlists.size()) choice = playlists[k];
      if (k == playlists.size()) choice = favourites;
      (void)selection::select_playlist(db, ugc, choice);
      break;
    }
    case 1: {
      std::vector<std::string> names{kCategories[pick(4)]};
      if (pick(2)) names.push_back(kCategories[pick(4)]);
      (void)selection::select_categories(db, ugc, names);
      break;
    }
    case 2: {
      int64_t id = 1 + static_cast<int64_t>(pick(kMaps));
      bool on = pick(3) != 0;
      (void)placement::with_resync(db, ugc, [&] {
        return db.with([&](db::Conn& c) { return db::set_map_favorite(c, id, on); });
      });
      break;
    }
    case 3: {
      // Reverse, shuffle or rotate a playlist's members.
      int64_t list = pick(2) ? favourites : playlists[pick(playlists.size())];
      auto members = db.with([&](db::Conn& c) { return playlists::playlist_map_ids(c, list, false); });
      if (!members) break;
      std::shuffle(members->begin(), members->end(), rng);
      (void)playlists::reorder_maps(db, ugc, list, *members);
      break;
    }
    case 4: (void)playlists::add_maps(db, ugc, playlists[pick(playlists.size())], some_maps()); break;
    default: (void)playlists::remove_maps(db, ugc, playlists[pick(playlists.size())], some_maps()); break;
  }
}

[[noreturn]] void child_main(const fs::path& catalog, const fs::path& ugc, uint64_t seed,
                             const std::vector<int64_t>& playlists, int64_t favourites) {
  ::alarm(30);  // never outlive a parent that died
  auto opened = db::Db::open(catalog);
  if (!opened) ::_exit(3);
  std::unique_ptr<db::Db> db = std::move(opened).value();
  std::mt19937_64 rng(seed);
  for (;;) random_change(*db, ugc, rng, playlists, favourites);
}

class Crash : public ::testing::Test {
 protected:
  void SetUp() override { set_lang(Lang::En); }

  test::TempDir tmp;
  fs::path ugc = tmp / "UGC";
  fs::path catalog = tmp / "data" / "catalog.db";
};

TEST_F(Crash, KilledPlacementSyncsLoseAndDuplicateNothing) {
  const uint64_t seed = env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, env_number("VANTREL_CRASH_ROUNDS", 60));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);

  // 200 maps of four categories with distinct bytes.
  fs::create_directories(ugc);
  fs::create_directories(catalog.parent_path());
  std::set<std::string> originals;
  for (int i = 1; i <= kMaps; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "%s - Map %03d - Maker.pugc", kCategories[i % 4], i);
    std::string bytes = "map " + std::to_string(i) + ":";
    bytes.resize(200 + rng() % 800, static_cast<char>('a' + rng() % 26));
    test::write_file(ugc / name, bytes);
    originals.insert(hash::sha256_hex(bytes));
  }

  std::vector<int64_t> lists;
  int64_t favourites = 0;
  {
    auto db = open_catalog(catalog);
    ASSERT_TRUE(db);
    auto scanned = scanner::scan_ugc_folder(*db, ugc);
    ASSERT_TRUE(scanned.ok()) << scanned.error().display();
    ASSERT_EQ(*scanned, static_cast<uint64_t>(kMaps));
    auto g = db->lock();
    ASSERT_TRUE(g.ok());
    auto fav = g->conn().query_int("SELECT id FROM playlists WHERE is_favorites = 1");
    ASSERT_TRUE(fav.ok());
    favourites = *fav;
    for (int p = 0; p < kPlaylists; ++p) {
      auto id = db::create_playlist(g->conn(), "List " + std::to_string(p));
      ASSERT_TRUE(id.ok());
      std::vector<int64_t> members;
      for (std::size_t n = 1 + rng() % 120; n > 0; --n) members.push_back(1 + static_cast<int64_t>(rng() % kMaps));
      ASSERT_TRUE(db::add_to_playlist(g->conn(), *id, members).ok());
      lists.push_back(*id);
    }
  }

  uint64_t killed_busy = 0;
  for (uint64_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The catalog is closed across fork(): the child opens its own.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child_main(catalog, ugc, seed ^ (round * 0x9e3779b97f4a7c15ULL), lists, favourites);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 60000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself (status " << status << ")";
    ++killed_busy;

    auto db = open_catalog(catalog);
    ASSERT_TRUE(db);
    auto scanned = scanner::scan_ugc_folder(*db, ugc);
    ASSERT_TRUE(scanned.ok()) << scanned.error().display();
    auto aligned = placement::align(*db, ugc);
    if (!aligned) {
      // The stored selection may have been emptied by a change the child
      // made (a playlist that lost its last member): the user then chooses
      // all maps, which must align as well.
      auto p = placement::plan(*db, ugc);
      ASSERT_TRUE(p.ok() && p->empties_game()) << aligned.error().display();
      aligned = selection::select_playlist(*db, ugc, std::nullopt);
    }
    ASSERT_TRUE(aligned.ok()) << aligned.error().display();
    std::ostringstream skipped;
    for (const auto& s : aligned->skipped) skipped << s.id << " " << s.filename << ": " << s.reason << "\n";
    EXPECT_TRUE(aligned->skipped.empty()) << skipped.str();
    EXPECT_TRUE(placement::is_aligned(*db, ugc)) << "the folder does not match the selection";

    // Every original file exactly once, and nothing else.
    test::expect_each_file_once(ugc, originals);

    // The catalog: sound, one installed row per map with its file at its
    // place, one current version each.
    auto g = db->lock();
    ASSERT_TRUE(g.ok());
    db::Conn& c = g->conn();
    EXPECT_EQ(c.query_text("PRAGMA quick_check").value_or("?"), "ok");
    EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM maps").value_or(-1), kMaps);
    EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM maps WHERE status <> 'installed'").value_or(-1), 0);
    EXPECT_EQ(c.query_int("SELECT COUNT(DISTINCT file_hash) FROM maps").value_or(-1), kMaps);
    EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM map_versions v JOIN maps m ON m.id = v.map_id "
                          "WHERE v.is_current = 1 AND v.file_hash = m.file_hash")
                  .value_or(-1),
              kMaps);
    auto rows = c.prepare("SELECT filename, standby, file_hash FROM maps");
    ASSERT_TRUE(rows.ok());
    auto each = rows->each([&](db::Stmt& s) {
      fs::path place = (s.col_int(1) ? ugc / placement::kStandby : ugc) / s.col_text(0);
      auto h = hash::hash_file(place);
      if (!h)
        ADD_FAILURE() << "a row's file is not at its place: " << place;
      else if (*h != s.col_text(2))
        ADD_FAILURE() << "a row names another map's file: " << place;
    });
    EXPECT_TRUE(each.ok());
    if (HasFailure()) break;  // one broken round is enough to read
  }
  EXPECT_GE(killed_busy, 50u);
}

}  // namespace
}  // namespace vantrel

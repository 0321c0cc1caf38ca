// Taking inbox files in under sudden death: a child process takes 60 files
// into the library (new maps, new versions whose previous file is kept or
// deleted) and is killed with SIGKILL at random moments. After every kill a
// rescan must leave every file present exactly once across the inbox and the
// UGC folder (only versions whose deletion was committed are gone), a sound
// catalog whose rows name files that are there, and no file left under a
// temporary or deletion name.
//
// The randomness is seeded; a failure names the seed. Set VANTREL_CRASH_SEED
// to replay one, VANTREL_CRASH_ROUNDS for more rounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "core/language.hpp"
#include "db/db.hpp"
#include "inbox/take_over.hpp"
#include "library/hash.hpp"
#include "library/library.hpp"
#include "platform/fault_injection.hpp"
#include "support/crash_support.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::inbox {
namespace {

namespace fs = std::filesystem;

constexpr int kMaps = 10;
constexpr int kFiles = 60;

using test::env_number;
using test::open_catalog;

// Inbox names say what to do: "n-NN.pugc" a new map "New NN.pugc";
// "v-NN-<map id>-a.pugc" / "-d.pugc" a new version, the previous file kept
// or deleted.
TakeOverRequest request_for(const fs::path& file) {
  TakeOverRequest r;
  r.source_path = file.string();
  std::string name = file.filename().string();
  if (name[0] == 'n') {
    r.target_filename = "New " + name.substr(2, 2) + ".pugc";
    return r;
  }
  std::size_t dash = name.find('-', 5);
  r.version_of = std::stoll(name.substr(5, dash - 5));
  r.old_version = name[dash + 1] == 'd' ? OldVersionAction::Delete : OldVersionAction::Archive;
  r.tags = {"Taken"};
  return r;
}

// Takes every inbox file in, then waits to be killed.
[[noreturn]] void take_all(db::Db& db, const fs::path& ugc, const fs::path& inbox, std::mt19937_64& rng) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(inbox)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const std::vector<InboxFolder> folders{{FolderKind::Downloads, inbox}};
  // A pause before a move or the final delete now and then, so that kills
  // land between the moves and the catalog's switch, and between its commit
  // and the delete, as often as elsewhere.
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  for (const auto& f : files) {
    platform::testing::clear_failures();
    platform::testing::before_next(platform::testing::Op::Rename, pause, static_cast<int>(rng() % 3));
    platform::testing::before_next(platform::testing::Op::Unlink, pause);
    (void)take_over_file(db, request_for(f), ugc, folders);
  }
  for (;;) ::pause();
}

TEST(TakeOverCrash, KilledTakeOversLoseAndDuplicateNothing) {
  set_lang(Lang::En);
  const uint64_t seed = env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, env_number("VANTREL_CRASH_ROUNDS", 50));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  test::TempDir tmp;
  const fs::path ugc = tmp / "UGC", inbox = tmp / "inbox", catalog = tmp / "data" / "catalog.db";
  fs::create_directories(catalog.parent_path());
  fs::create_directories(inbox);

  std::set<std::string> originals;
  auto bytes_of = [&](const std::string& tag) {
    std::string b = tag + ":";
    b.resize(4096 + rng() % 60000, static_cast<char>('a' + rng() % 26));
    originals.insert(hash::sha256_hex(b));
    return b;
  };
  for (int i = 1; i <= kMaps; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Base %02d v1.pugc", i);
    test::write_file(ugc / name, bytes_of(name));
  }
  std::vector<int64_t> ids;
  {
    auto db = open_catalog(catalog);
    ASSERT_TRUE(db);
    ASSERT_TRUE(library::rescan(*db, ugc, tmp / "shots").ok());
    auto g = db->lock();
    auto st = g->conn().prepare("SELECT id FROM maps ORDER BY id");
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(st->each([&](db::Stmt& s) { ids.push_back(s.col_int(0)); }).ok());
  }
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kMaps));
  for (int i = 0; i < kFiles; ++i) {
    char name[48];
    if (i % 3 == 0)
      std::snprintf(name, sizeof name, "n-%02d.pugc", i);
    else
      std::snprintf(name, sizeof name, "v-%02d-%lld-%c.pugc", i, static_cast<long long>(ids[rng() % kMaps]),
                    i % 3 == 1 ? 'a' : 'd');
    test::write_file(inbox / name, bytes_of(name));
  }

  test::killed_rounds(
      catalog, ugc, tmp / "shots", {seed, rounds, 1000, 30000}, rng,
      [&](db::Db& db, std::mt19937_64& r) { take_all(db, ugc, inbox, r); },
      [&](db::Conn& c) {
        auto found = test::files_by_hash(ugc);
        for (auto& [h, paths] : test::files_by_hash(inbox)) found[h].insert(found[h].end(), paths.begin(), paths.end());
        for (const auto& h : originals) {
          auto it = found.find(h);
          std::size_t n = it == found.end() ? 0 : it->second.size();
          if (n == 0) {
            // Gone is right only for a version whose deletion was committed.
            bool deleted = c.exists("SELECT 1 FROM map_versions WHERE file_hash = ?1 AND is_current = 0 AND "
                                    "stored_filename IS NULL",
                                    h)
                               .value_or(false);
            if (!deleted) ADD_FAILURE() << "a map file is gone: " << h;
          } else if (n != 1) {
            ADD_FAILURE() << "a map file is there " << n << " times: " << it->second.front();
          }
        }
        for (const auto& [h, paths] : found)
          if (!originals.count(h)) ADD_FAILURE() << "a file that is no map: " << paths.front();
        for (const auto& [h, paths] : found)
          for (const auto& p : paths)
            if (p.filename().string().front() == '.') ADD_FAILURE() << "left under a hidden name: " << p;
        test::expect_rows_at_their_places(c, ugc);
      });
  // The child got through the files over the rounds.
  auto left = test::file_names_in(inbox);
  EXPECT_LT(left.size(), static_cast<std::size_t>(kFiles));
}

}  // namespace
}  // namespace vantrel::inbox

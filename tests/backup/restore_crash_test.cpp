// Restoring under sudden death: a child process restores a backup of
// library B (maps, pictures, map files) over library A and then starts, as
// the user's restart does, and is killed with SIGKILL at a random moment;
// in a second test it ends itself right after the n-th rename of the
// completion (both phases). After every kill a fresh start runs to the end.
// Then the data folder holds either A as it was or B complete (every staged
// file, a sound catalog with B's maps) with every entry of A in the aside
// folder; the UGC folder holds every original map file, B's files placed so
// far, and at most one half-written one.
//
// The folders lie on /dev/shm where it exists: a kill loses no unsynced
// data, and the fsyncs would only measure the disk. The randomness is
// seeded; a failure names the seed. VANTREL_CRASH_SEED replays one,
// VANTREL_CRASH_ROUNDS asks for more rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "backup/backup_create.hpp"
#include "backup/restore.hpp"
#include "backup/restore_at_start.hpp"
#include "backup/staging.hpp"
#include "platform/fault_injection.hpp"
#include "support/crash_support.hpp"
#include "support/restore_fixture.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Manifest = std::map<std::string, std::string>;

constexpr int kMapsA = 40;
constexpr int kMapsB = 30;
constexpr const char* kUiBefore = R"({"pugc-palette":"erangel"})";

fs::path fast_base() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

bool is_part(const fs::path& p) {
  const std::string n = p.filename().string();
  return n.starts_with(".") && n.ends_with(".restoring.part");
}

// Library A in D with its map files in U, and a backup of library B made
// by the program from B's own folders; the pristine A kept for each round.
struct World {
  test::RestoreFolders f{fast_base()};
  fs::path ugc = f.temp().path() / "UGC";
  fs::path pristine = f.temp().path() / "pristine";
  fs::path backup_file = f.temp().path() / "B.zip";
  Manifest current;               // D of A
  std::set<std::string> ugc_a;    // hashes of A's map files
  std::set<std::string> ugc_b;    // hashes of B's map files
  Manifest staged;                // what a complete restore stages, but the catalog and the markers

  World() {
    test::make_library(f.data_dir(), kMapsA, 1);
    for (int i = 1; i <= kMapsA; ++i) test::write_file(ugc / ("map-" + std::to_string(i) + ".pugc"), "A map " + std::to_string(i));
    make_backup_of_b();
    fs::create_directories(pristine);
    fs::copy(f.data_dir(), pristine / "D", fs::copy_options::recursive);
    fs::copy(ugc, pristine / "U", fs::copy_options::recursive);
    current = test::manifest(f.data_dir());
    for (const auto& [hash, paths] : test::files_by_hash(ugc)) ugc_a.insert(hash);

    // One complete restore tells what a restore stages.
    stage();
    for (const auto& [rel, hash] : test::manifest(f.staging()))
      if (!rel.starts_with("catalog.db") && rel != "ASIDE" && rel != "READY" && rel != "previous-ui.json") staged[rel] = hash;
    reset();
  }

  void make_backup_of_b() {
    const fs::path b = f.temp().path() / "B";
    const fs::path b_ugc = b / "UGC";
    test::make_library(b / "data", kMapsB, 2);
    for (int i = 1; i <= kMapsB; ++i) {
      // One map file B shares with A by content, the rest take A's names.
      const std::string bytes = i == 5 ? "A map 7" : "B map " + std::to_string(i);
      test::write_file(b_ugc / ("map-" + std::to_string(i) + ".pugc"), bytes);
    }
    for (const auto& [hash, paths] : test::files_by_hash(b_ugc)) ugc_b.insert(hash);
    auto db = test::open_catalog(b / "data" / "catalog.db");
    BackupRequest r;
    r.dest = backup_file;
    r.include_maps = true;
    r.ui = R"({"pugc-palette":"vikendi"})";
    r.data_dir = b / "data";
    r.ugc = b_ugc;
    r.app_version = "0.6.0";
    auto made = create_backup(*db, r);
    if (!made) throw std::runtime_error("backup of B: " + made.error().display());
  }

  void reset() const {
    fs::remove_all(f.data_dir());
    fs::remove_all(f.staging());
    fs::remove_all(ugc);
    fs::copy(pristine / "D", f.data_dir(), fs::copy_options::recursive);
    fs::copy(pristine / "U", ugc, fs::copy_options::recursive);
  }

  Status stage() const {
    auto r = restore({backup_file, f.data_dir(), ugc, std::string(kUiBefore)});
    if (!r) return r.error();
    return {};
  }

  std::optional<fs::path> aside_folder() const {
    for (const auto& e : fs::directory_iterator(f.data_dir()))
      if (is_aside_name(e.path().filename().string())) return e.path();
    return std::nullopt;
  }

  // What must hold after the fresh start of a round; whether B is in.
  bool expect_a_or_b() const {
    EXPECT_FALSE(fs::exists(f.staging()));
    const fs::path catalog = f.data_dir() / "catalog.db";
    const auto aside = aside_folder();
    const bool restored = aside.has_value();
    if (!restored) {
      EXPECT_EQ(test::manifest(f.data_dir()), current) << "A as it was";  // before SQLite adds its side files
      EXPECT_EQ(test::sql_int(catalog, "SELECT COUNT(*) FROM maps"), kMapsA);
    } else {
      EXPECT_EQ(test::sql_int(catalog, "SELECT COUNT(*) FROM maps"), kMapsB);
      const Manifest now = test::manifest(f.data_dir());
      for (const auto& [rel, hash] : staged) {
        auto it = now.find(rel);
        if (it == now.end() || it->second != hash) ADD_FAILURE() << "staged entry missing or changed: " << rel;
      }
      const Manifest a = test::manifest(*aside);
      for (const auto& [rel, hash] : current) {
        auto it = a.find(rel);
        if (it == a.end() || it->second != hash) ADD_FAILURE() << "entry of A missing or changed: " << rel;
      }
      EXPECT_EQ(test::read_file(*aside / "ui.json"), kUiBefore);
    }
    EXPECT_EQ(test::sql_text(catalog, "PRAGMA quick_check"), "ok");
    // The game's folder: all of A's files, B's placed so far, at most one
    // half-written file.
    int parts = 0;
    const auto by_hash = test::files_by_hash(ugc);
    for (const auto& h : ugc_a) EXPECT_TRUE(by_hash.count(h)) << "an original map file is gone";
    for (const auto& [hash, paths] : by_hash) {
      for (const auto& p : paths) {
        if (is_part(p)) ++parts;
        else if (!ugc_a.count(hash) && !ugc_b.count(hash)) ADD_FAILURE() << "a file of neither library: " << p;
      }
    }
    EXPECT_LE(parts, 1);
    return restored;
  }
};

void fresh_start(const World& w) {
  auto r = restore_pending_before_start(w.f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
}

TEST(RestoreCrash, AStartEndedAfterAnyRenameOfItsPhasesIsCompletedByTheNext) {
  World w;
  int renames = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("ended after rename " + std::to_string(n));
    w.reset();
    ASSERT_TRUE(w.stage().ok());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(30);  // never outlive a parent that died
      platform::testing::after_next(platform::testing::Op::Rename, [] { ::_exit(9); }, n - 1);
      auto r = restore_pending_before_start(w.f.data_dir());
      ::_exit(r && *r ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;  // fewer renames than n: the completion ran through
    ASSERT_EQ(WEXITSTATUS(status), 9);
    renames = n;
    fresh_start(w);
    EXPECT_TRUE(w.expect_a_or_b()) << "a prepared restore always comes in";
    if (::testing::Test::HasFailure()) break;
  }
  // Phase 1 moves D's entries, phase 2 S's payload (and what it finds in the way).
  EXPECT_GE(renames, 6);
}

TEST(RestoreCrash, KilledRestoresAndStartsLeaveEitherLibraryComplete) {
  const uint64_t seed = test::env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, test::env_number("VANTREL_CRASH_ROUNDS", 50));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  World w;
  auto run_child = [&] {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(30);
      if (!w.stage()) ::_exit(1);
      auto r = restore_pending_before_start(w.f.data_dir());
      ::_exit(r && *r ? 0 : 1);
    }
    return pid;
  };

  // How long the restore and the start take in a forked child, the fork
  // included: the kills spread over that time.
  const auto t0 = Clock::now();
  pid_t timed = run_child();
  ASSERT_GT(timed, 0);
  int timed_status = 0;
  ASSERT_EQ(::waitpid(timed, &timed_status, 0), timed);
  ASSERT_TRUE(WIFEXITED(timed_status) && WEXITSTATUS(timed_status) == 0);
  const auto full_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();

  uint64_t b_in = 0;
  for (uint64_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    w.reset();
    pid_t pid = run_child();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (full_us + 1)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    fresh_start(w);
    if (w.expect_a_or_b()) ++b_in;
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("a restore and start took %lld ms; B came in after %llu of %llu kills\n",
              static_cast<long long>(full_us / 1000), static_cast<unsigned long long>(b_in),
              static_cast<unsigned long long>(rounds));
}

}  // namespace
}  // namespace vantrel::backup

// Completing a restore under sudden death: a child process completes a
// prepared restore of library B over library A and is killed with SIGKILL,
// at random moments and right after the n-th rename. After every kill a
// fresh start runs to the end; then the data folder holds B complete (every
// staged file, a sound catalog with B's maps) and the aside folder every
// entry A had.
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
#include <thread>

#include "backup/restore_at_start.hpp"
#include "platform/fault_injection.hpp"
#include "support/crash_support.hpp"
#include "support/restore_fixture.hpp"

namespace vantrel::backup {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Manifest = std::map<std::string, std::string>;

fs::path fast_base() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

// Library A in D and the prepared restore of B in S, made once and copied
// afresh for every round.
struct World {
  test::RestoreFolders f{fast_base()};
  fs::path pristine = f.temp().path() / "pristine";
  Manifest current, staged;

  World() {
    f.make_current(40);
    f.stage(30);
    fs::create_directories(pristine);
    fs::copy(f.data_dir(), pristine / "D", fs::copy_options::recursive);
    fs::copy(f.staging(), pristine / "S", fs::copy_options::recursive);
    current = test::manifest(f.data_dir());
    staged = test::manifest(f.staging());
  }

  void reset() const {
    fs::remove_all(f.data_dir());
    fs::remove_all(f.staging());
    fs::copy(pristine / "D", f.data_dir(), fs::copy_options::recursive);
    fs::copy(pristine / "S", f.staging(), fs::copy_options::recursive);
  }

  // What must hold after the fresh start of a round.
  void expect_restored() const {
    EXPECT_FALSE(fs::exists(f.staging()));
    const fs::path catalog = f.data_dir() / "catalog.db";
    EXPECT_EQ(test::sql_text(catalog, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(test::sql_int(catalog, "SELECT COUNT(*) FROM maps"), 30);
    const Manifest now = test::manifest(f.data_dir());
    for (const auto& [rel, hash] : staged) {
      if (rel == "ASIDE" || rel == "READY" || rel == "previous-ui.json") continue;
      auto it = now.find(rel);
      if (it == now.end() || it->second != hash) ADD_FAILURE() << "staged entry missing or changed: " << rel;
    }
    const Manifest aside = test::manifest(f.aside());
    for (const auto& [rel, hash] : current) {
      auto it = aside.find(rel);
      if (it == aside.end() || it->second != hash) ADD_FAILURE() << "entry of A missing or changed: " << rel;
    }
    EXPECT_EQ(aside.at("ui.json"), staged.at("previous-ui.json"));
  }
};

// Runs one completion in a child; `arm` runs in the child first.
template <class Arm>
pid_t complete_in_child(const World& w, Arm&& arm) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);  // never outlive a parent that died
    arm();
    auto r = restore_pending_before_start(w.f.data_dir());
    ::_exit(r && *r ? 0 : 1);
  }
  return pid;
}

void fresh_start(const World& w) {
  auto r = restore_pending_before_start(w.f.data_dir());
  ASSERT_TRUE(r.ok()) << r.error().display();
  w.expect_restored();
}

TEST(RestoreCrash, AStartEndedAfterAnyRenameIsCompletedByTheNext) {
  World w;
  int renames = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("ended after rename " + std::to_string(n));
    w.reset();
    pid_t pid = complete_in_child(w, [n] {
      platform::testing::after_next(platform::testing::Op::Rename, [] { ::_exit(9); }, n - 1);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;  // fewer renames than n: the completion ran through
    ASSERT_EQ(WEXITSTATUS(status), 9);
    renames = n;
    fresh_start(w);
    if (::testing::Test::HasFailure()) break;
  }
  // Phase 1 moves D's entries, phase 2 S's payload (and the files it finds
  // in the way).
  EXPECT_GE(renames, 6);
}

TEST(RestoreCrash, KilledCompletionsAreCompletedByTheNextStart) {
  const uint64_t seed = test::env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, test::env_number("VANTREL_CRASH_ROUNDS", 50));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  World w;

  // How long one completion takes in a forked child, the fork included.
  w.reset();
  const auto t0 = Clock::now();
  pid_t timed = complete_in_child(w, [] {});
  ASSERT_GT(timed, 0);
  ASSERT_EQ(::waitpid(timed, nullptr, 0), timed);
  const auto full_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();

  for (uint64_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    w.reset();
    pid_t pid = complete_in_child(w, [] {});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (full_us + 1)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    fresh_start(w);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace vantrel::backup

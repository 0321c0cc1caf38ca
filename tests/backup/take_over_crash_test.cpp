// Taking over under sudden death: a child process takes over an earlier
// folder of 2,000 pictures and its catalog and is killed with SIGKILL at a
// random moment. After every kill a fresh start must finish the take-over:
// the data folder then holds the earlier catalog's maps and every picture
// (by hash), its stored paths point into it, and the earlier folder is as it
// was. The note may be missing only when the kill came after the catalog was
// in place (no new move starts then). Half the rounds merge into a data
// folder that holds an empty catalog of a first start.
//
// The folders lie on /dev/shm where it exists: the take-over fsyncs every
// file, which on a disk would only measure the disk, and a kill loses no
// unsynced data anyway. The randomness is seeded; a failure names the seed.
// VANTREL_CRASH_SEED replays one, VANTREL_CRASH_ROUNDS asks for more rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "backup/data_move.hpp"
#include "support/crash_support.hpp"
#include "support/take_over_fixture.hpp"

namespace vantrel::data_move {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMaps = 50;
constexpr int kPicturesPerMap = 40;

fs::path fast_base() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

void reset(const test::TakeOverHome& h, const fs::path& empty_catalog, bool with_first_start) {
  for (const auto& p : {h.data_dir(), moving_dir(h.data_dir())}) fs::remove_all(p);
  if (with_first_start) {
    fs::create_directories(h.data_dir());
    fs::copy_file(empty_catalog, h.data_dir() / "catalog.db");
  }
}

// What must hold after the fresh start of a round.
void expect_taken_over(const test::TakeOverHome& h, const std::map<std::string, std::string>& pictures,
                       bool note_needed) {
  const fs::path catalog = h.data_dir() / "catalog.db";
  EXPECT_EQ(test::sql_int(catalog, "SELECT COUNT(*) FROM maps"), kMaps);
  EXPECT_EQ(test::sql_text(catalog, "PRAGMA quick_check"), "ok");
  const auto found = test::manifest(h.data_dir());
  for (const auto& [rel, hash] : pictures) {
    auto it = found.find(rel);
    if (it == found.end() || it->second != hash) ADD_FAILURE() << "picture missing or changed: " << rel;
  }
  const std::string prefix = h.data_dir().string() + "/";
  auto paths = test::sql_rows(catalog, "SELECT path FROM screenshots UNION ALL SELECT thumbnail_path FROM maps");
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(kMaps * (kPicturesPerMap + 1)));
  for (const auto& p : paths) {
    if (p.rfind(prefix, 0) != 0 || !pictures.count(p.substr(prefix.size())))
      ADD_FAILURE() << "a stored path outside the data folder's pictures: " << p;
  }
  if (note_needed) EXPECT_TRUE(fs::exists(h.data_dir() / "MOVED-FROM.txt"));
}

TEST(TakeOverCrash, KilledTakeOversAreFinishedByTheNextStart) {
  const uint64_t seed = test::env_number("VANTREL_CRASH_SEED", std::random_device{}());
  const uint64_t rounds = std::max<uint64_t>(50, test::env_number("VANTREL_CRASH_ROUNDS", 50));
  SCOPED_TRACE("VANTREL_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);

  test::TakeOverHome h(fast_base());
  test::make_library(h.e1(), kMaps, kPicturesPerMap);
  const fs::path empty_catalog = h.temp().path() / "empty" / "catalog.db";
  test::must_open(empty_catalog);
  const auto earlier = test::manifest(h.e1());
  std::map<std::string, std::string> pictures;
  for (const auto& [rel, hash] : earlier)
    if (rel.ends_with(".png")) pictures[rel] = hash;
  ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kMaps * kPicturesPerMap));

  // How long one whole take-over takes here in a forked child (the fork's
  // own cost included): the kills spread over that time.
  reset(h, empty_catalog, true);
  auto t0 = Clock::now();
  pid_t timed = ::fork();
  ASSERT_GE(timed, 0);
  if (timed == 0) {
    auto outcome = move_if_needed(h.data_dir(), h.e1(), std::nullopt);
    ::_exit(outcome && outcome->kind == MoveOutcome::Kind::Moved ? 0 : 1);
  }
  int timed_status = 0;
  ASSERT_EQ(::waitpid(timed, &timed_status, 0), timed);
  ASSERT_TRUE(WIFEXITED(timed_status) && WEXITSTATUS(timed_status) == 0);
  const auto full_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();

  uint64_t after_catalog = 0;
  for (uint64_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    reset(h, empty_catalog, rng() % 2 == 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(30);  // never outlive a parent that died
      (void)move_if_needed(h.data_dir(), earlier_data_folder(h.data_dir()), std::nullopt);
      for (;;) ::pause();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (full_us + full_us / 5 + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto fresh = move_if_needed(h.data_dir(), earlier_data_folder(h.data_dir()), std::nullopt);
    ASSERT_TRUE(fresh.ok()) << fresh.error().display();
    // Not needed again only when the killed start had put the catalog in.
    const bool moved = fresh->kind == MoveOutcome::Kind::Moved;
    if (!moved) ++after_catalog;
    expect_taken_over(h, pictures, moved);
    EXPECT_EQ(test::manifest(h.e1()), earlier) << "the earlier folder changed";
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("a whole take-over took %lld ms; %llu of %llu kills came after the catalog was in place\n",
              static_cast<long long>(full_us / 1000), static_cast<unsigned long long>(after_catalog),
              static_cast<unsigned long long>(rounds));
}

}  // namespace
}  // namespace vantrel::data_move

#pragma once
// What the sudden-death tests share: their knobs from the environment, the
// rounds of a child killed at a random moment, the catalog opened after a
// kill, every file below the UGC folder by hash, and the rows checked
// against the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/db.hpp"
#include "library/library.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// A number from the environment (a seed, a round count), else `fallback`.
uint64_t env_number(const char* name, uint64_t fallback);
// The catalog, or a test failure and null.
std::unique_ptr<db::Db> open_catalog(const std::filesystem::path& path);
// Every regular file below `ugc` (status folders included), by hash.
std::map<std::string, std::vector<std::filesystem::path>> files_by_hash(const std::filesystem::path& ugc);

// Each of the `originals` (hashes) is below `ugc` exactly once, and nothing
// else is; a test failure for each that is not.
void expect_each_file_once(const std::filesystem::path& ugc, const std::set<std::string>& originals);

// The file of every map row at the place its status gives, with the row's
// content, and every kept version in `_Archive`; a test failure for each
// that is not.
void expect_rows_at_their_places(db::Conn& c, const std::filesystem::path& ugc);

// What a kill test starts from: its seed (VANTREL_CRASH_SEED, else random,
// named in every failure), its rounds (VANTREL_CRASH_ROUNDS, at least
// `least_rounds`), the generator, and empty folders for the UGC folder, the
// catalog and the pictures.
struct CrashSetup {
  explicit CrashSetup(uint64_t least_rounds = 50);
  uint64_t seed, rounds;
  ::testing::ScopedTrace trace;
  std::mt19937_64 rng;
  TempDir tmp;
  std::filesystem::path ugc, catalog, pictures;
};

// How the rounds of `killed_rounds` go: the child is killed after `least`
// plus up to `spread` microseconds (drawn from the test's generator).
struct KillRounds {
  uint64_t seed = 0;
  uint64_t rounds = 0;
  uint64_t least_us = 0;
  uint64_t spread_us = 1;
};

// Runs the rounds: a forked child runs `work` on its own catalog handle, over
// and over, until it is killed at a random moment; then a rescan, and
// `check` on the healed library's catalog handle (it may run commands of its
// own). Stops at the first round that fails; the number of rounds whose
// child was killed.
template <class Work, class Check>
uint64_t killed_rounds_on_db(const std::filesystem::path& catalog, const std::filesystem::path& ugc,
                             const std::filesystem::path& pictures, const KillRounds& how, std::mt19937_64& rng,
                             Work&& work, Check&& check) {
  uint64_t killed = 0;
  for (uint64_t round = 1; round <= how.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid < 0) break;
    if (pid == 0) {
      ::alarm(30);  // never outlive a parent that died
      auto opened = db::Db::open(catalog);
      if (!opened) ::_exit(3);
      std::mt19937_64 child(how.seed ^ (round * 0x9e3779b97f4a7c15ULL));
      for (;;) work(**opened, child);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(how.least_us + rng() % how.spread_us));
    ::kill(pid, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ADD_FAILURE() << "the child ended by itself";
      break;
    }
    ++killed;

    auto db = open_catalog(catalog);
    if (!db) break;
    auto scanned = library::rescan(*db, ugc, pictures);
    if (!scanned.ok()) {
      ADD_FAILURE() << scanned.error().display();
      break;
    }
    check(*db);
    if (::testing::Test::HasFailure()) break;
  }
  return killed;
}

// The same with `check` on the connection, after an integrity check.
template <class Work, class Check>
uint64_t killed_rounds(const std::filesystem::path& catalog, const std::filesystem::path& ugc,
                       const std::filesystem::path& pictures, const KillRounds& how, std::mt19937_64& rng,
                       Work&& work, Check&& check) {
  return killed_rounds_on_db(catalog, ugc, pictures, how, rng, std::forward<Work>(work), [&](db::Db& db) {
    auto g = db.lock();
    if (!g.ok()) {
      ADD_FAILURE() << g.error().display();
      return;
    }
    EXPECT_EQ(g->conn().query_text("PRAGMA quick_check").value_or("?"), "ok");
    check(g->conn());
  });
}

}  // namespace vantrel::test

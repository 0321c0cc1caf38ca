/*
 * Prepares the start of a sudden-death test and checks what is left after a kill, by comparing the
 * content hashes of files with what the test or the catalog says should be there. A child may die
 * at any moment, so the checks read the disk afresh and keep nothing between rounds. Their
 * findings are reported as gtest failures, not as return values.
 */
#include "support/crash_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "db/map_record.hpp"
#include "library/hash.hpp"
#include "library/placement.hpp"

namespace vantrel::test {
namespace fs = std::filesystem;

// An empty variable counts as unset. Text without a leading number gives 0, not `fallback`.
uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 10);
}

// Members are set in the order the header declares them: trace and rng need seed, and the paths
// need tmp. With 50 as the least, VANTREL_CRASH_ROUNDS=10 still gives 50 rounds, and 200 gives
// 200.
CrashSetup::CrashSetup(uint64_t least_rounds)
    : seed(env_number("VANTREL_CRASH_SEED", std::random_device{}())),
      rounds(std::max(least_rounds, env_number("VANTREL_CRASH_ROUNDS", least_rounds))),
      trace(__FILE__, __LINE__, "VANTREL_CRASH_SEED=" + std::to_string(seed)),
      rng(seed),
      ugc(tmp / "UGC"),
      catalog(tmp / "data" / "catalog.db"),
      pictures(tmp / "screenshots") {
  fs::create_directories(ugc);
  fs::create_directories(catalog.parent_path());
}

std::unique_ptr<db::Db> open_catalog(const fs::path& path) {
  auto opened = db::Db::open(path);
  if (!opened) {
    ADD_FAILURE() << "catalog did not open: " << opened.error().display();
    return nullptr;
  }
  return std::move(opened).value();
}

std::map<std::string, std::vector<fs::path>> files_by_hash(const fs::path& ugc) {
  std::map<std::string, std::vector<fs::path>> out;
  for (const auto& e : fs::recursive_directory_iterator(ugc)) {
    if (!e.is_regular_file()) continue;
    auto h = hash::hash_file(e.path());
    // The made-up key equals no hash, so expect_each_file_once reports such a file instead of
    // passing over it.
    out[h ? *h : "unreadable:" + e.path().string()].push_back(e.path());
  }
  return out;
}

void expect_each_file_once(const fs::path& ugc, const std::set<std::string>& originals) {
  auto found = files_by_hash(ugc);
  for (const auto& h : originals) {
    auto it = found.find(h);
    if (it == found.end()) {
      ADD_FAILURE() << "a map file is gone: " << h;
    } else if (it->second.size() != 1) {
      std::string where;
      for (const auto& p : it->second) where += " " + p.string();
      ADD_FAILURE() << "a map file is there " << it->second.size() << " times:" << where;
    }
  }
  for (const auto& [h, paths] : found)
    if (!originals.count(h)) ADD_FAILURE() << "a file that is no map: " << paths.front();
}

void expect_rows_at_their_places(db::Conn& c, const fs::path& ugc) {
  auto rows = c.prepare("SELECT filename, file_hash, status, standby FROM maps");
  ASSERT_TRUE(rows.ok());
  EXPECT_TRUE(rows->each([&](db::Stmt& s) {
                    auto st = db::parse_status(s.col_text(2));
                    auto folder = placement::status_folder(ugc, st ? *st : db::MapStatus::Installed, s.col_int(3) != 0);
                    // Without a folder for the status the hash stands as empty text, so the row
                    // passes only when its file_hash reads as empty.
                    auto h = folder ? hash::hash_file(*folder / s.col_text(0)) : Result<std::string>(std::string());
                    if (!h || *h != s.col_text(1))
                      ADD_FAILURE() << "a row's file is not at its place: " << s.col_text(2) << " " << s.col_text(0);
                  })
                  .ok());
  auto kept = c.prepare("SELECT stored_filename, file_hash FROM map_versions WHERE stored_filename IS NOT NULL");
  ASSERT_TRUE(kept.ok());
  EXPECT_TRUE(kept->each([&](db::Stmt& s) {
                    auto h = hash::hash_file(ugc / "_Archive" / s.col_text(0));
                    if (!h || *h != s.col_text(1)) ADD_FAILURE() << "a kept version is not at its place: " << s.col_text(0);
                  })
                  .ok());
}

}  // namespace vantrel::test

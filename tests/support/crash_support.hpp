#pragma once
// What the sudden-death tests share: their knobs from the environment, the
// catalog opened after a kill, and every file below the UGC folder by hash.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/db.hpp"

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

}  // namespace vantrel::test

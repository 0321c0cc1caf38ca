#include "support/crash_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/hash.hpp"

namespace vantrel::test {
namespace fs = std::filesystem;

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 10);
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

}  // namespace vantrel::test

#pragma once
// What the catalog benchmarks share: timing a call and a generated catalog.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_must.hpp"
#include "db/db.hpp"

namespace vantrel::bench {

// The median of `runs` timed calls of f(i), in milliseconds.
template <class F>
double median_ms(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto a = std::chrono::steady_clock::now();
    f(i);
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// `n` installed maps with realistic unique names, a creator, a version, a
// tag, a hash and a current version row each.
inline void fill_plain_catalog(db::Db& d, int n) {
  const char* modes[] = {"TDM", "RACE", "ZOMBIE", "FFA", "BR", ""};
  const char* words[] = {"Sky", "Arena", "Desert", "Castle", "Harbor", "Neon", "Frost", "Jungle"};
  auto g = must(d.lock());
  db::Conn& c = g.conn();
  auto tx = must(c.begin());
  for (int i = 1; i <= n; ++i) {
    std::string mode = modes[i % 6];
    std::string file = std::to_string(i) + " " + (mode.empty() ? "" : mode + " - ") + words[i % 8] + " " +
                       words[(i / 8) % 8] + " v1." + std::to_string(i % 10) + " - Bob.pugc";
    char hash[65];
    std::snprintf(hash, sizeof hash, "%064x", i);
    must(c.run("INSERT INTO maps (filename, display_name, creator, version, status, tags, file_hash, file_size) "
               "VALUES (?1, ?2, 'Bob', ?3, 'installed', '[\"Fun\"]', ?4, 1000)",
               file, std::string(words[i % 8]) + " " + std::to_string(i), "1." + std::to_string(i % 10),
               std::string(hash)));
    must(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
               "VALUES (?1, ?2, '1', 'filename', 1)",
               c.last_insert_rowid(), std::string(hash)));
  }
  must(tx.commit());
}

}  // namespace vantrel::bench

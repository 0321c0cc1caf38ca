#pragma once
// What the catalog benchmarks share: timing a call and a generated catalog.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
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

// What a generated library looks like beyond its size.
struct LibraryShape {
  // The listing benchmark's library: every file name begins with its map's
  // number, and hashes are drawn at random (so a quarter of the maps share
  // one with another).
  static LibraryShape listing() { return {}; }
  // The cleanup's library: names unique without a number in front, half of
  // the maps without a category, a fifth with an untidy file name and no
  // display name, every map with its current version row, and one map in
  // `group_every` a newer version, a second entry of the same file, or an
  // unlinked variant or fix of the map before it.
  static LibraryShape cleanup(int group_every) {
    LibraryShape s;
    s.cleanup_names = true;
    s.group_every = group_every;
    return s;
  }
  bool cleanup_names = false;
  int group_every = 0;  // 0: no deliberate groups
};

// A catalog with `n` maps: realistic file names, 5% linked variants and fixes,
// 5% unlinked copies named as fixes, tags, versions, playlists.
inline void fill_library(db::Db& d, int n, const LibraryShape& shape = LibraryShape::listing()) {
  static const char* kModes[] = {"TDM", "RACE", "ZOMBIE", "GUNGAME", "HIDE AND SEEK", "FFA", "BR", "KNOCKOUT", "1v1", ""};
  static const char* kWords[] = {"Sky",    "Arena",  "Desert", "Castle", "Harbor", "Neon",   "Frost", "Jungle",
                                 "Temple", "Canyon", "Metro",  "Island", "Bunker", "Summit", "Lava",  "Storm",
                                 "Ghost",  "Valley", "Factory", "Prison", "Mirage", "Orbit", "Reef",  "Dust"};
  static const char* kCreators[] = {"Bob", "MapBauer", "xXSniperXx", "Lena", "Kuro", "TheBuilder", "Anna_K", "Dragon"};
  std::mt19937 rng(1234);
  std::mt19937 extra(99);  // the cleanup shape's own draws, so the listing's library stays as it was
  auto g = must(d.lock());
  db::Conn& c = g.conn();
  auto tx = must(c.begin());
  // Tidy names carry their version, as the naming rules then write them.
  if (shape.cleanup_names) must(c.run("INSERT OR REPLACE INTO settings (key, value) VALUES ('pubg_name.version', '1')"));
  auto ins = must(c.prepare(
      "INSERT INTO maps (filename, display_name, creator, version, status, tags, file_hash, file_size, "
      "variant_label, variant_fix, variant_of, category_source, game_mode, standby, pubg_prefix) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"));
  auto current = must(c.prepare(
      "INSERT INTO map_versions (map_id, file_hash, file_mtime, version_label, label_source, is_current) "
      "VALUES (?1, ?2, ?3, ?4, 'filename', 1)"));
  struct Previous {
    std::string mode, name, creator, version, hash;
    std::optional<std::string> tag;
  } prev;
  for (int i = 1; i <= n; ++i) {
    std::string mode = kModes[rng() % 10];
    std::string name = std::string(kWords[rng() % 24]) + " " + kWords[rng() % 24];
    if (rng() % 3 == 0) name += " " + std::to_string(i);
    std::string creator = kCreators[rng() % 8];
    std::string version = std::to_string(1 + rng() % 3) + "." + std::to_string(rng() % 10);
    std::optional<std::string> label;
    std::optional<int64_t> of;
    int r = static_cast<int>(rng() % 100);
    bool fixed = false;
    if (r < 5 && i > 10) {  // a linked variant or fix of an earlier map
      label = (rng() % 2) ? "Fix" : "Night";
      of = 1 + static_cast<int64_t>(rng() % (i - 1));
    } else if (r < 10) {  // looks like a fix: gets a suggestion
      fixed = true;
    }
    char hash[65];
    std::optional<std::string> display, tag;
    bool untidy = false;
    enum { None, Version, Duplicate, Variant } joins = None;
    if (shape.cleanup_names) {
      // Three words, a different triple for each of the first 13,824 maps.
      const int k = (i - 1) % 13824, d0 = k % 24, d1 = (k / 24) % 24, d2 = k / 576;
      name = std::string(kWords[(d0 * 5 + d1) % 24]) + " " + kWords[(d1 * 7 + d2) % 24] + " " + kWords[d2];
      if (extra() % 2 == 0) mode.clear();
      untidy = extra() % 5 == 0;
      if (shape.group_every > 0 && i > 1 && i % shape.group_every == 0)
        joins = static_cast<decltype(joins)>(1 + (i / shape.group_every) % 3);
      if (joins != None) {
        mode = prev.mode;
        name = prev.name;
        creator = prev.creator;
        label.reset();
        of.reset();
        fixed = false;
        untidy = false;
        version = joins == Version ? (prev.version == "9.9" ? "1.0" : "9.9") : prev.version;
      }
      // Not linked yet: the library suggests it as a variant or a fix.
      if (joins == Variant) tag = prev.tag == "Night" || (!prev.tag && (i / shape.group_every) % 2) ? "Fix" : "Night";
    }
    if (!tag) tag = label;
    if (fixed) name += " Fixed";
    if (!untidy) display = name;
    std::string file = (mode.empty() ? "" : mode + " - ") + name + " v" + version +
                       (tag ? " [" + *tag + "]" : "") + " - " + creator + ".pugc";
    if (untidy) {
      std::replace(file.begin(), file.end(), ' ', '_');
    }
    if (joins == Duplicate) file.insert(file.size() - 5, " (2)");
    std::string status = (rng() % 10 == 0) ? "archived" : (rng() % 30 == 0 ? "trashed" : "installed");
    if (joins == Version || joins == Variant) status = "installed";
    std::string tags = (rng() % 4 == 0) ? "[\"Night\",\"Fun\"]" : "[]";
    std::snprintf(hash, sizeof hash, "%064x", static_cast<unsigned>(rng() % (n * 2)));
    if (shape.cleanup_names) std::snprintf(hash, sizeof hash, "%064x", static_cast<unsigned>(i));
    if (joins == Duplicate) std::snprintf(hash, sizeof hash, "%s", prev.hash.c_str());
    bool manual = rng() % 8 == 0;
    bool standby = status == "installed" && rng() % 5 == 0;
    std::optional<std::string> prefix;
    if (status == "installed" && !standby && rng() % 4 == 0) {
      char p[8];
      std::snprintf(p, sizeof p, "%02d ", static_cast<int>(rng() % 99));
      prefix = p;
      file = *prefix + file;
    }
    if (!shape.cleanup_names) file = std::to_string(i) + "_" + file;  // unique
    must(ins.reset());
    must(ins.bind_all(file, display, creator, version, status, tags, std::string(hash),
                      static_cast<int64_t>(1000 + rng() % 100000), label, label && *label == "Fix", of,
                      manual ? std::optional<std::string>("manual") : std::nullopt,
                      manual ? std::optional<std::string>("RACE") : std::nullopt, standby, prefix));
    must(ins.run());
    if (shape.cleanup_names) {
      must(current.reset());
      must(current.bind_all(c.last_insert_rowid(), std::string(hash), int64_t{1'700'000'000'000} + i * 1000, version));
      must(current.run());
    }
    prev = {mode, name, creator, version, hash, tag};
  }
  // Playlists of 100 maps each, one per 100 maps, and the favourites.
  for (int p = 0; p < n / 100; ++p) {
    must(c.run("INSERT INTO playlists (name, position) VALUES (?1, ?2)", "List " + std::to_string(p), p + 1));
    int64_t pid = c.last_insert_rowid();
    for (int k = 0; k < 100; ++k)
      must(c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) VALUES (?1, ?2, ?3)", pid,
                 static_cast<int64_t>(1 + rng() % n), k + 1));
  }
  for (int k = 0; k < n / 20; ++k)
    must(c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) "
               "SELECT id, ?1, ?2 FROM playlists WHERE is_favorites = 1",
               static_cast<int64_t>(1 + rng() % n), k + 1));
  must(tx.commit());
}

}  // namespace vantrel::bench

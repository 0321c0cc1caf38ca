// Receiving a collection: 2,000 realistic maps (3 versions each, 20
// playlists of 100 maps, 1,500 pictures of ~64 KiB, ~95 MiB) into a library
// of 10,000 maps (1,200 of the items match an own map by file, 300 by their
// original file name), each run a first receive into a fresh copy of the
// catalog, measured in one run, alternated, medians of 5:
//   `collection_store::receive` (read and check, unpack, the transaction
//   with the pictures moved in, the spare files) next to `unzip` of the same
//   file into a temporary folder plus the same rows inserted with plain SQL
//   in one transaction (goal: within 2x);
//   the longest wait of a thread that takes the catalog lock every
//   millisecond meanwhile, i.e. how long the receive holds it (goal: under
//   0.5 s, since every other command waits for it).
// The data live in a temporary folder (VT_BENCH_DIR overrides it).
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "collection_bench_support.hpp"
#include "collections/collection_store.hpp"
#include "db/db.hpp"

namespace fs = std::filesystem;
namespace collection = vantrel::collection;
using vantrel::bench::must;

namespace {

constexpr std::size_t kLibrary = 10'000, kMaps = 2000, kPictures = 1500, kPlaylists = 20;
constexpr std::size_t kByFile = 1200, kByName = 300;
constexpr int kRuns = 5;

// The receiver's library, written with plain SQL: each map with one
// version row. Maps below kByFile have a file of item i (the current one,
// or for the last 200 an older one), the next kByName item i's original name.
void fill_library(vantrel::db::Db& db) {
  auto guard = must(db.lock());
  auto& c = guard.conn();
  auto tx = must(c.begin());
  for (std::size_t i = 0; i < kLibrary; ++i) {
    const std::string n = std::to_string(i);
    const std::string hash = vantrel::hash::sha256_hex(i < kByFile ? "map " + n + (i < 1000 ? " v0" : " v2")
                                                                    : "own " + n);
    const std::string original = i >= kByFile && i < kByFile + kByName ? "zombie_run_" + n + ".pugc"
                                                                       : "own_" + n + ".pugc";
    must(c.run("INSERT INTO maps (filename, display_name, status, tags, file_hash, original_filename) "
               "VALUES (?1, ?2, 'installed', '[]', ?3, ?4)",
               "Own " + n + ".pugc", "Own " + n, hash, original));
    must(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, original_filename, "
               "is_current) VALUES (?1, ?2, '', 'manual', ?3, 1)",
               c.last_insert_rowid(), hash, original));
  }
  must(tx.commit());
}

collection::Manifest collection_of(std::vector<std::string>& bytes) {
  collection::Manifest m = bench::realistic_collection(kMaps, kPictures, bytes);
  m.scope = collection::CollectionScope::Playlists;
  for (std::size_t i = 0; i < kMaps; ++i) {
    auto& versions = m.maps[i].versions;
    versions.clear();
    for (int v = 0; v < 3; ++v)
      versions.push_back({vantrel::hash::sha256_hex("map " + std::to_string(i) + " v" + std::to_string(v)),
                          "1." + std::to_string(v), v == 0});
  }
  for (std::size_t p = 0; p < kPlaylists; ++p) {
    collection::ManifestPlaylist list{"List " + std::to_string(p), p == 0, std::nullopt, {}};
    for (std::size_t k = 0; k < kMaps / kPlaylists; ++k) list.maps.push_back(m.maps[p * 100 + k].key);
    m.playlists.push_back(std::move(list));
  }
  return m;
}

// The reference's rows: what the receive stores, inserted without a look-up.
void insert_rows(const fs::path& catalog, const collection::Manifest& m, const fs::path& pictures) {
  sqlite3* raw = nullptr;
  if (sqlite3_open(catalog.c_str(), &raw) != SQLITE_OK) bench::fail("sqlite3_open");
  auto exec = [&](const char* sql) {
    if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) bench::fail(sqlite3_errmsg(raw));
  };
  auto prepare = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) bench::fail(sqlite3_errmsg(raw));
    return st;
  };
  auto text = [](sqlite3_stmt* st, int i, const std::optional<std::string>& v) {
    if (v) sqlite3_bind_text(st, i, v->c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(st, i);
  };
  auto done = [&](sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) bench::fail(sqlite3_errmsg(raw));
    sqlite3_reset(st);
  };
  exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; BEGIN IMMEDIATE");
  exec("INSERT INTO collections (uuid, title, sender, created_at, app_version, scope) "
       "VALUES ('0123456789abcdef0123456789abcdef', 'Everything', 'Ann', '2026-12-25T16:03:42Z', '0.6.0', 'playlists')");
  const sqlite3_int64 collection = sqlite3_last_insert_rowid(raw);
  sqlite3_stmt* item = prepare(
      "INSERT INTO collection_items (collection_id, item_key, position, name, creator, version, category_name, tags, "
      "rating, notes, source_url, original_filename, file_size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
      "?11, ?12, ?13)");
  sqlite3_stmt* hash = prepare("INSERT INTO collection_item_hashes (item_id, file_hash, label, is_current) "
                               "VALUES (?1, ?2, ?3, ?4)");
  sqlite3_stmt* image = prepare("INSERT INTO collection_item_images (item_id, path, position) VALUES (?1, ?2, ?3)");
  std::vector<sqlite3_int64> ids;
  for (std::size_t i = 0; i < m.maps.size(); ++i) {
    const auto& map = m.maps[i];
    sqlite3_bind_int64(item, 1, collection);
    text(item, 2, map.key);
    sqlite3_bind_int64(item, 3, static_cast<sqlite3_int64>(i));
    text(item, 4, map.name);
    text(item, 5, map.creator);
    text(item, 6, map.version);
    text(item, 7, map.category);
    text(item, 8, nlohmann::json(map.tags).dump());
    sqlite3_bind_int(item, 9, map.rating.value_or(0));
    text(item, 10, map.notes);
    text(item, 11, map.source_url);
    text(item, 12, map.original_filename);
    sqlite3_bind_int64(item, 13, map.file_size.value_or(0));
    done(item);
    ids.push_back(sqlite3_last_insert_rowid(raw));
    for (const auto& v : map.versions) {
      sqlite3_bind_int64(hash, 1, ids.back());
      text(hash, 2, v.sha256);
      text(hash, 3, v.label);
      sqlite3_bind_int(hash, 4, v.current);
      done(hash);
    }
    for (std::size_t k = 0; k < map.images.size(); ++k) {
      sqlite3_bind_int64(image, 1, ids.back());
      text(image, 2, (pictures / map.images[k]).string());
      sqlite3_bind_int64(image, 3, static_cast<sqlite3_int64>(k));
      done(image);
    }
  }
  sqlite3_stmt* list = prepare("INSERT INTO collection_playlists (collection_id, name, position, favorites) "
                               "VALUES (?1, ?2, ?3, ?4)");
  sqlite3_stmt* member = prepare("INSERT INTO collection_playlist_items (playlist_id, item_id, position) "
                                 "VALUES (?1, ?2, ?3)");
  for (std::size_t p = 0; p < m.playlists.size(); ++p) {
    sqlite3_bind_int64(list, 1, collection);
    text(list, 2, m.playlists[p].name);
    sqlite3_bind_int64(list, 3, static_cast<sqlite3_int64>(p));
    sqlite3_bind_int(list, 4, m.playlists[p].favorites);
    done(list);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
    for (std::size_t k = 0; k < m.playlists[p].maps.size(); ++k) {
      sqlite3_bind_int64(member, 1, id);
      sqlite3_bind_int64(member, 2, ids[p * 100 + k]);
      sqlite3_bind_int64(member, 3, static_cast<sqlite3_int64>(k));
      done(member);
    }
  }
  for (sqlite3_stmt* st : {item, hash, image, list, member}) sqlite3_finalize(st);
  exec("COMMIT");
  sqlite3_close(raw);
}

// The longest time a taker of the catalog lock waited while `work` ran.
template <class F>
double longest_lock_wait(vantrel::db::Db& db, F&& work) {
  std::atomic<bool> running{true};
  double longest = 0;
  std::thread taker([&] {
    while (running) {
      const auto t = bench::Clock::now();
      { auto g = db.lock(); }
      longest = std::max(longest, bench::seconds_since(t));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  work();
  running = false;
  taker.join();
  return longest;
}

}  // namespace

int main() {
  const fs::path dir = bench::make_scratch("collection-receive-bench", 1200u << 20);
  const fs::path base = dir / "base" / "catalog.db";
  fs::create_directories(base.parent_path());
  {
    auto db = must(vantrel::db::Db::open(base));
    fill_library(*db);
  }
  std::vector<std::string> bytes;
  const collection::Manifest manifest = collection_of(bytes);
  const fs::path file = dir / "friend.vantrel";
  bench::write_collection_file(file, manifest, bytes);
  bytes.clear();

  auto fresh_catalog = [&](const std::string& name) {
    const fs::path to = dir / name;
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy_file(base, to / "catalog.db");
    return to;
  };
  std::vector<double> ours, reference, waits;
  for (int run = 0; run < kRuns; ++run) {
    const fs::path mine = fresh_catalog("mine");
    {
      auto db = must(vantrel::db::Db::open(mine / "catalog.db"));
      vantrel::collection_store::ReceiveSummary s;
      const auto t = bench::Clock::now();
      waits.push_back(longest_lock_wait(*db, [&] {
        s = must(vantrel::collection_store::receive(*db, file, mine / "collections", false));
      }));
      ours.push_back(bench::seconds_since(t));
      if (s.maps != kMaps || s.have != kByFile || s.possible != kByName) bench::fail("the receive matched otherwise");
      auto g = must(db->lock());
      if (must(g.conn().query_int("SELECT COUNT(*) FROM collection_item_images")) != static_cast<int64_t>(kPictures))
        bench::fail("the receive left pictures out");
    }

    const fs::path theirs = fresh_catalog("reference");
    const auto t = bench::Clock::now();
    bench::time_command("unzip -q -o '" + file.string() + "' -d '" + (theirs / "unzipped").string() + "'");
    insert_rows(theirs / "catalog.db", manifest, theirs / "unzipped");
    reference.push_back(bench::seconds_since(t));
  }
  std::printf("library %zu maps; collection %zu maps, %zu pictures, %zu playlists, file %.1f MiB\n", kLibrary, kMaps,
              kPictures, kPlaylists, static_cast<double>(fs::file_size(file)) / (1 << 20));
  const double a = bench::median(ours), b = bench::median(reference);
  double longest = 0;
  for (double w : waits) longest = std::max(longest, w);
  std::printf("receive %.3f s, unzip + plain SQL %.3f s: %.2fx (goal within 2x: %s)\n", a, b, a / b,
              bench::verdict(a <= 2 * b));
  std::printf("catalog lock held up to %.3f s, median %.3f s (goal under 0.5 s: %s)\n", longest, bench::median(waits),
              bench::verdict(longest < 0.5));
  return 0;
}

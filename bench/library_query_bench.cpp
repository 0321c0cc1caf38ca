// The library listing (`list_local_maps`: the library query and its JSON)
// over catalogs of 1,000 and 10,000 maps, next to a plain SELECT of the same
// rows written as JSON, in the same run. Goals: within 3x of the plain query,
// growth at most 12x from 1,000 to 10,000 maps, under 100 ms for 10,000.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_must.hpp"
#include "catalog_bench_support.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"

using namespace vantrel;
using Clock = std::chrono::steady_clock;

using bench::must;

namespace {

// The same rows and columns as the library query (its 36 result columns,
// the three sub-selects included, in its order) with a plain SELECT, each
// column written as a JSON member.
std::size_t plain_select_json(sqlite3* raw) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT id, filename, display_name, game_mode, creator, version, status, thumbnail_path, notes, "
                     "rating, tags, file_hash, file_size, showroom_id, last_synced_at, added_at, updated_at, "
                     "source_url, description, original_filename, category_source, download_host, variant_label, "
                     "variant_fix, variant_of, variant_base_version_id, variant_hint_dismissed, "
                     "(SELECT version_label FROM map_versions WHERE id = maps.variant_base_version_id) AS base_label, "
                     "(SELECT id FROM map_versions WHERE map_id = maps.variant_of AND is_current = 1) AS base_current, "
                     "category_hint, standby, pubg_prefix, trashed_at, trashed_from, summary, "
                     "(SELECT fit FROM screenshots WHERE map_id = maps.id AND path = maps.thumbnail_path "
                     "ORDER BY position, id LIMIT 1) AS thumbnail_fit FROM maps "
                     "ORDER BY display_name COLLATE NOCASE, filename COLLATE NOCASE",
                     -1, &st, nullptr);
  std::string out = "[";
  int cols = sqlite3_column_count(st);
  bool first = true;
  while (sqlite3_step(st) == SQLITE_ROW) {
    out += first ? "{" : ",{";
    first = false;
    for (int i = 0; i < cols; ++i) {
      if (i) out += ',';
      db::append_json_string(out, sqlite3_column_name(st, i));
      out += ':';
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: out += "null"; break;
        case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(st, i)); break;
        default:
          db::append_json_string(out, reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      }
    }
    out += '}';
  }
  out += ']';
  sqlite3_finalize(st);
  return out.size();
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

template <class F>
double best_of(int runs, F&& f) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    f();
    best = std::min(best, ms_since(t));
  }
  return best;
}

struct Result2 {
  double listing, plain;
};

Result2 measure(const std::filesystem::path& dir, int n) {
  auto d = must(db::Db::open(dir / ("catalog-" + std::to_string(n) + ".db")));
  bench::fill_library(*d, n);
  std::size_t bytes = 0, plain_bytes = 0;
  // Best of several runs: the machine is shared, and one slow run says
  // nothing about the code.
  int runs = n >= 10000 ? 9 : 25;
  double listing = best_of(runs, [&] {
    auto maps = must(db::list_maps(*d));
    bytes = db::maps_json(maps).size();
  });
  double plain = best_of(runs, [&] {
    auto g = must(d->lock());
    plain_bytes = plain_select_json(g.conn().raw());
  });
  // `get_local_map` for maps spread over the list: its median, against one
  // listing.
  std::vector<double> one;
  for (int64_t id = 1; id <= n; id += n / 50) {
    auto t = Clock::now();
    auto m = must(db::get_map(*d, id));
    std::string json;
    if (m) db::append_map_json(json, *m);
    one.push_back(ms_since(t));
  }
  std::sort(one.begin(), one.end());
  std::printf("%6d maps: get_local_map median %.2f ms, max %.2f ms (%.2f of one listing)\n", n, one[one.size() / 2],
              one.back(), one[one.size() / 2] / listing);
  if (const char* dump = getenv("VT_DUMP")) {  // the listing's JSON, for comparing builds
    auto maps = must(db::list_maps(*d));
    std::string path = std::string(dump) + "-" + std::to_string(n) + ".json";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::string json = db::maps_json(maps);
      std::fwrite(json.data(), 1, json.size(), f);
      std::fclose(f);
    }
  }
  std::printf("%6d maps: list_local_maps %8.1f ms (%zu bytes)   plain SELECT→JSON %6.1f ms (%zu bytes)   ratio %.2fx\n",
              n, listing, bytes, plain, plain_bytes, listing / plain);
  return {listing, plain};
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("vantrel-library-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto small = measure(dir, 1000);
  auto large = measure(dir, 10000);
  std::printf("growth 1,000 → 10,000 maps: list_local_maps %.1fx, plain SELECT %.1fx\n", large.listing / small.listing,
              large.plain / small.plain);
  std::printf("goals: ratio ≤ 3x (%s), growth ≤ 12x (%s), 10,000 maps < 100 ms (%s)\n",
              large.listing / large.plain <= 3 ? "met" : "missed",
              large.listing / small.listing <= 12 ? "met" : "missed", large.listing < 100 ? "met" : "missed");
  if (!getenv("VT_KEEP")) std::filesystem::remove_all(dir); else std::printf("kept %s\n", dir.c_str());
  return 0;
}

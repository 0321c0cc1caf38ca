// The groups step of the tidy-up on libraries of 1,000 and 10,000 scanned
// maps with their files: 200 picks, 100 version merges and 100 duplicate
// folds, as `apply_cleanup_groups` runs them (a new pass, inside the re-sync
// of the game's folder). The picks' maps are spread over the list. Between
// runs the UGC folder and the catalog are put back (untimed); the two sizes
// alternate, medians of 5. Every pick must succeed.
// Goal: the larger library costs at most 1.5x the smaller.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "catalog_bench_support.hpp"
#include "cleanup/group_picks.hpp"
#include "db/db.hpp"
#include "library/library.hpp"
#include "library/placement.hpp"

using namespace bench;
using namespace vantrel;
using vantrel::bench::median_ms;

namespace {

constexpr int kVersions = 100, kDuplicates = 100;

// Pads to five digits, so 42 becomes "00042". The size test keeps the unsigned subtraction from
// wrapping for numbers longer than that.
std::string num(int i) {
  std::string s = std::to_string(i);
  return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
}

// The picks hold map ids read from the scanned catalog. They stay valid from run to run because
// put_back restores that same catalog file instead of scanning again.
struct Library {
  fs::path root, ugc, catalog, pristine_ugc, pristine_catalog;
  std::vector<cleanup::GroupPick> picks;
};

Library build(const fs::path& base, int maps) {
  Library lib;
  lib.root = base / ("lib-" + std::to_string(maps));
  lib.ugc = lib.root / "UGC";
  lib.catalog = lib.root / "catalog.db";
  lib.pristine_ugc = lib.root / "UGC.pristine";
  lib.pristine_catalog = lib.root / "catalog.pristine.db";
  fs::create_directories(lib.ugc);
  // Each pick needs a pair of files, so 400 files go to the pairs at either size: 1,000 maps leave
  // 600 plain ones, 10,000 leave 9,600. The work per run stays equal and only the library around
  // it grows.
  const int plain = maps - 2 * (kVersions + kDuplicates);
  for (int i = 1; i <= plain; ++i) write_random_file(lib.ugc / ("Map " + num(i) + ".pugc"), 64, i);
  for (int i = 1; i <= kVersions; ++i) {
    // Seeds start at 100001 here, above any plain map's number, so v1, v2 and the plain files get
    // separate seeds.
    write_random_file(lib.ugc / ("Race " + num(i) + " v1.pugc"), 64, 100000 + i);
    write_random_file(lib.ugc / ("Race " + num(i) + " v2.pugc"), 64, 200000 + i);
  }
  for (int i = 1; i <= kDuplicates; ++i) {
    write_random_file(lib.ugc / ("Twin " + num(i) + ".pugc"), 64, 300000 + i);
    // The same seed as the line before gives byte-identical content, which makes the two files
    // duplicates.
    write_random_file(lib.ugc / ("Twin " + num(i) + " (2).pugc"), 64, 300000 + i);
  }
  auto d = must(db::Db::open(lib.catalog));
  must(library::rescan(*d, lib.ugc, lib.root / "screenshots"));
  auto id_of = [&](const std::string& f) {
    return must(d->with([&](db::Conn& c) { return c.query_int("SELECT id FROM maps WHERE filename = ?1", f); }));
  };
  for (int i = 1; i <= kVersions; ++i)
    lib.picks.push_back({cleanup::GroupKind::Version, id_of("Race " + num(i) + " v2.pugc"),
                         id_of("Race " + num(i) + " v1.pugc"), true});
  for (int i = 1; i <= kDuplicates; ++i)
    lib.picks.push_back({cleanup::GroupKind::Duplicate, id_of("Twin " + num(i) + ".pugc"),
                         id_of("Twin " + num(i) + " (2).pugc"), true});
  d.reset();  // the last connection folds the WAL into the file
  // Copied after the scan, so a restored library is already indexed and no run pays for a first
  // scan.
  fs::copy(lib.ugc, lib.pristine_ugc, fs::copy_options::recursive);
  fs::copy_file(lib.catalog, lib.pristine_catalog);
  return lib;
}

// Needs the catalog closed; picks_once closes its own handle when it returns.
void put_back(const Library& lib) {
  fs::remove_all(lib.ugc);
  fs::copy(lib.pristine_ugc, lib.ugc, fs::copy_options::recursive);
  // A WAL left from the last run belongs to the replaced database and must not be applied to the
  // restored one. Removing a file that does not exist is no error here.
  for (const char* side : {"-wal", "-shm"}) fs::remove(lib.catalog.string() + side);
  fs::copy_file(lib.pristine_catalog, lib.catalog, fs::copy_options::overwrite_existing);
}

double picks_once(const Library& lib) {
  auto d = must(db::Db::open(lib.catalog));
  std::vector<cleanup::GroupResult> results;
  // With one run the median is simply that call's time. Opening the catalog and the checks below
  // stay outside it.
  const double ms = median_ms(1, [&](int) {
    results = must(placement::with_resync(
        *d, lib.ugc, [&] { return cleanup::apply_cleanup_groups(*d, lib.ugc, lib.picks, true); }));
  });
  for (const auto& r : results)
    if (!r.ok) fail("pick of map " + std::to_string(r.other_id) + " failed: " + r.error.value_or(""));
  if (results.size() != lib.picks.size()) fail("one result per pick");
  // Both totals cover the whole catalog, so they match the pick counts only when the run began
  // from the pristine state.
  const int64_t trashed =
      must(d->with([](db::Conn& c) { return c.query_int("SELECT COUNT(*) FROM maps WHERE status = 'trashed'"); }));
  const int64_t merged = must(
      d->with([](db::Conn& c) { return c.query_int("SELECT COUNT(*) FROM map_versions WHERE is_current = 0"); }));
  if (trashed != kDuplicates || merged != kVersions) fail("not every duplicate trashed, not every version merged");
  return ms;
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-cleanup-groups-bench", 256u << 20);
  // Both libraries exist before timing starts, so the loop can alternate sizes and a drift in
  // machine load touches both.
  std::vector<Library> libs = {build(dir, 1000), build(dir, 10000)};
  std::vector<double> times[2];
  for (int r = 0; r < 5; ++r) {
    for (int k = 0; k < 2; ++k) {
      times[k].push_back(picks_once(libs[k]));
      put_back(libs[k]);
    }
  }
  double med[2];
  for (int k = 0; k < 2; ++k) {
    std::sort(times[k].begin(), times[k].end());
    // Index 2 is the middle of five sorted times; it depends on the round count above.
    med[k] = times[k][2];
    std::printf("%5d maps: %d version and %d duplicate picks %8.1f ms (%.2f ms a pick)\n", k == 0 ? 1000 : 10000,
                kVersions, kDuplicates, med[k], med[k] / (kVersions + kDuplicates));
  }
  const double growth = med[1] / med[0];
  std::printf("10,000 against 1,000 maps: %.2fx (goal <= 1.5x: %s)\n", growth, verdict(growth <= 1.5));
  return 0;
}

// The library listing as the interface meets it, and the scan that makes a
// catalog, on 10,000 and on 50,000 maps (or the counts given):
//  (a) the first scan of that many generated tiny map files through
//      `rescan_library` of a fresh `vantrel --serve` on an empty catalog
//      (3 runs, median), and its cost per map; an unchanged rescan in a fresh
//      process with the number of map files it opens (counted by strace);
//  (b) on the rich catalog (rich_catalog.hpp), the first `list_local_maps` of
//      a fresh serving process, then 20 listings alternated with
//      `sqlite3 -json` of the same rows and columns; medians and maximum;
//  (c) the serving process's resident memory after the 21 listings, and
//      that every listing gave the same answer.
// Goals: (a) the cost per map at the larger count at most 1.3× that at the
// smaller, rescan under 0.1 s opening no map file; (b) median at most 1.3×
// `sqlite3 -json`; (c) under 150 MiB at 10,000 maps, 250 MiB at 50,000.
//
// Run by hand: listing_serve_bench [path to vantrel] [maps …]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <httplib.h>

#include "bench_must.hpp"
#include "db/db.hpp"
#include "library/scan.hpp"
#include "rich_catalog.hpp"

namespace fs = std::filesystem;
using namespace vantrel;
using vantrel::bench::Clock;
using vantrel::bench::Folders;
using vantrel::bench::Serving;
using vantrel::bench::median;
using vantrel::bench::met;
using vantrel::bench::ms_since;

using vantrel::bench::must;

namespace {

// The columns of the listing's query in its order, as `sqlite3 -json` writes
// them.
const char* kSameRows =
    "SELECT id, filename, display_name, game_mode, creator, version, status, thumbnail_path, notes, rating, "
    "tags, file_hash, file_size, showroom_id, last_synced_at, added_at, updated_at, source_url, description, "
    "original_filename, category_source, download_host, variant_label, variant_fix, variant_of, "
    "variant_base_version_id, variant_hint_dismissed, "
    "(SELECT version_label FROM map_versions WHERE id = maps.variant_base_version_id) AS base_label, "
    "(SELECT id FROM map_versions WHERE map_id = maps.variant_of AND is_current = 1) AS base_current, "
    "category_hint, standby, pubg_prefix, trashed_at, trashed_from, summary, "
    "(SELECT fit FROM screenshots WHERE map_id = maps.id AND path = maps.thumbnail_path "
    "ORDER BY position, id LIMIT 1) AS thumbnail_fit FROM maps "
    "ORDER BY display_name COLLATE NOCASE, filename COLLATE NOCASE";

double sqlite_json_ms(const fs::path& catalog) {
  std::string cmd = "sqlite3 -json '" + catalog.string() + "' \"" + kSameRows + "\" > /dev/null";
  auto t = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  return ms_since(t);
}

}  // namespace

// The bench run again as `--rescan <catalog> <UGC folder>`: one unchanged
// rescan in a fresh process, its milliseconds on stdout.
int rescan_alone(const fs::path& catalog, const fs::path& ugc) {
  auto d = must(db::Db::open(catalog));
  auto t = Clock::now();
  must(scanner::scan_ugc_folder(*d, ugc));
  std::printf("%.1f\n", ms_since(t));
  return 0;
}

double run_rescan(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  double ms = -1;
  if (!p || std::fscanf(p, "%lf", &ms) != 1) std::exit(1);
  pclose(p);
  return ms;
}

// An unchanged rescan in a fresh process; then another under strace, when
// there is one, counting the map files it opens (-1 without).
std::pair<double, long> fresh_rescan(const char* self, const fs::path& root, const fs::path& catalog) {
  const fs::path trace = root / "rescan.trace";
  const std::string cmd = "'" + std::string(self) + "' --rescan '" + catalog.string() + "' '" +
                          (root / "UGC").string() + "'";
  const double ms = run_rescan(cmd);
  const bool traced = std::system("command -v strace > /dev/null") == 0;
  long opened = -1;
  if (traced) {
    run_rescan("strace -f -qq -e trace=open,openat -o '" + trace.string() + "' " + cmd);
    opened = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
      if (line.find(".pugc\"") != std::string::npos && line.find("ENOENT") == std::string::npos) ++opened;
  }
  return {ms, opened};
}

struct Figures {
  int maps = 0;
  double scan_ms = 0, rescan_ms = 0, first_ms = 0, listing_ms = 0, listing_max = 0, reference_ms = 0;
  long opened = 0;
  double rss_mib = 0;
  std::size_t bytes = 0;
};

Figures run(const char* self, const std::string& bin, int n) {
  Figures fig;
  fig.maps = n;
  const fs::path base = bench::bench_base() / ("vantrel-listing-" + std::to_string(getpid()));
  // (a) First scans, each of a fresh catalog.
  std::vector<double> scans;
  for (int r = 0; r < 3; ++r) {
    fs::remove_all(base);
    Folders f{base};
    f.make();
    bench::make_map_files(f.ugc(), 0, n);
    Serving s(bin, f);
    std::string answer;
    scans.push_back(s.timed("rescan_library", nlohmann::json::object(), &answer));
    if (std::stoi(answer) < n) {
      std::fprintf(stderr, "the scan counted %s maps\n", answer.c_str());
      std::exit(1);
    }
  }
  fig.scan_ms = median(scans);
  const auto [fresh_ms, opened] = fresh_rescan(self, base, Folders{base}.catalog());
  fig.rescan_ms = fresh_ms;
  fig.opened = opened;
  fs::remove_all(base);

  // (b), (c) Listings of the rich catalog through a fresh serving process.
  Folders f = bench::rich_catalog(bin, n, base);
  Serving s(bin, f);
  std::string first_answer, answer;
  fig.first_ms = s.timed("list_local_maps", nlohmann::json::object(), &first_answer);
  std::vector<double> steady, reference;
  for (int i = 0; i < 20; ++i) {
    steady.push_back(s.timed("list_local_maps", nlohmann::json::object(), &answer));
    if (answer != first_answer) std::fprintf(stderr, "a listing gave another answer\n");
    reference.push_back(sqlite_json_ms(f.catalog()));
  }
  fig.rss_mib = s.rss_kib() / 1024.0;
  fig.listing_ms = median(steady);
  fig.listing_max = *std::max_element(steady.begin(), steady.end());
  fig.reference_ms = median(reference);
  fig.bytes = first_answer.size();
  fs::remove_all(base);
  return fig;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--rescan") return rescan_alone(argv[2], argv[3]);
  const std::string bin = argc > 1 ? argv[1] : "build/src/vantrel";
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 50000};
  std::printf("load average at start %.1f (the machine is shared)\n", bench::load_average());
  std::vector<Figures> all;
  for (int n : sizes) {
    const Figures f = run(argv[0], bin, n);
    const double per_map = f.scan_ms * 1000 / n;
    std::printf("%d maps:\n  (a) first scan median %.0f ms (%.1f µs per map", n, f.scan_ms, per_map);
    if (!all.empty()) {
      const double ratio = per_map / (all.front().scan_ms * 1000 / all.front().maps);
      std::printf(", %.2f× the cost per map at %d: %s", ratio, all.front().maps, met(ratio <= 1.3));
    }
    std::printf("); unchanged rescan in a fresh process %.0f ms opening %ld map files (goal < 0.1 s, none: %s)\n",
                f.rescan_ms, f.opened, met(f.rescan_ms < 100 && f.opened <= 0));
    std::printf("  (b) list_local_maps (%zu bytes): first call %.0f ms, then median %.1f ms, max %.1f ms; "
                "sqlite3 -json %.1f ms; ratio %.2fx (goal ≤ 1.3×: %s)\n",
                f.bytes, f.first_ms, f.listing_ms, f.listing_max, f.reference_ms, f.listing_ms / f.reference_ms,
                met(f.listing_ms / f.reference_ms <= 1.3));
    const double goal = n <= 10000 ? 150 : 250;
    std::printf("  (c) resident memory after 21 listings %.1f MiB (goal < %.0f MiB: %s)\n", f.rss_mib, goal,
                met(f.rss_mib < goal));
    all.push_back(f);
  }
  std::printf("load average at end %.1f\n", bench::load_average());
  return 0;
}

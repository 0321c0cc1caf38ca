// The library listing as the interface meets it: `list_local_maps` through
// `vantrel --serve` (loopback HTTP, the launch token, the router, the bridge,
// the worker pool), on a catalog made by a real scan of 10,000 generated map
// files: version rows from the scan, pictures for a quarter of the maps, half
// the maps named without creator or version. Measured in the same run:
//  (a) the first scan of the 10,000 tiny files (catalog work alone) and an
//      unchanged rescan, in this process, then one in a fresh process with
//      the number of map files it opens (counted by strace);
//  (b) the first listing of a fresh serving process, then 20 listings: median
//      and maximum, next to `sqlite3 -json` of the same rows and columns;
//  (c) the serving process's resident memory after the 20 listings, and that
//      every listing gave the same answer.
// Goals: (a) first scan under 0.2 s (20 µs per map), rescan under 0.1 s
// opening no map file;
// (b) median ≤ 1.3x `sqlite3 -json` and under 80 ms, first call under 120 ms;
// (c) under 150 MiB.
//
// Run by hand: listing_serve_bench [path to vantrel] [maps]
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
#include "serve_start.hpp"
#include "db/db.hpp"
#include "library/scan.hpp"

namespace fs = std::filesystem;
using namespace vantrel;
using Clock = std::chrono::steady_clock;

using vantrel::bench::must;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const char* kModes[] = {"TDM", "RACE", "ZOMBIE", "GUNGAME", "FFA"};
const char* kWords[] = {"Sky", "Arena", "Desert", "Castle", "Harbor", "Neon", "Frost", "Jungle",
                        "Temple", "Canyon", "Metro", "Island", "Bunker", "Summit", "Lava", "Storm"};
const char* kCreators[] = {"Bob", "MapBauer", "Lena", "Kuro", "TheBuilder", "Anna_K"};

// Half the names carry a category, version and creator; the others only a
// name. Each file holds a few bytes of its own.
void make_files(const fs::path& ugc, int n) {
  for (int i = 0; i < n; ++i) {
    std::string name = std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " " + std::to_string(i);
    if (i % 2 == 0)
      name = std::string(kModes[i % 5]) + " - " + name + " v1." + std::to_string(i % 7) + " - " + kCreators[i % 6];
    std::ofstream(ugc / (name + ".pugc"), std::ios::binary) << "PUGC map " << i;
  }
}

long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Serving {
  pid_t pid = -1;
  int port = 0;
  std::string token;
};

// `vantrel --serve` on the bench's folders; its address from its first line.
Serving start(const std::string& bin, const fs::path& root) {
  const auto spawned = ::bench::spawn_serve(bin, root);
  Serving s;
  s.pid = spawned.pid;
  std::string text;
  char buf[512];
  const std::regex address("127\\.0\\.0\\.1:(\\d+)/#token=([0-9a-f]{64})");
  std::smatch m;
  while (!std::regex_search(text, m, address)) {
    ssize_t got = read(spawned.out, buf, sizeof buf);
    if (got <= 0) {
      std::fprintf(stderr, "vantrel printed no address: %s\n", text.c_str());
      std::exit(1);
    }
    text.append(buf, static_cast<std::size_t>(got));
  }
  s.port = std::stoi(m[1]);
  s.token = m[2];
  return s;
}

void stop(const Serving& s) {
  kill(s.pid, SIGTERM);
  waitpid(s.pid, nullptr, 0);
}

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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--rescan") return rescan_alone(argv[2], argv[3]);
  const std::string bin = argc > 1 ? argv[1] : "build/src/vantrel";
  const int n = argc > 2 ? std::atoi(argv[2]) : 10000;
  const fs::path root = fs::temp_directory_path() / ("vantrel-listing-bench-" + std::to_string(getpid()));
  const fs::path data = root / "data" / "de.kestrawn.vantrel";
  for (const char* d : {"home", "state", "config", "UGC", "inbox"}) fs::create_directories(root / d);
  fs::create_directories(data);
  make_files(root / "UGC", n);
  const fs::path catalog = data / "catalog.db";

  // (a) The scan that makes the catalog, then a rescan with nothing changed.
  double first_scan = 0, rescan = 0;
  {
    auto d = must(db::Db::open(catalog));
    auto t = Clock::now();
    must(scanner::scan_ugc_folder(*d, root / "UGC"));
    first_scan = ms_since(t);
    t = Clock::now();
    must(scanner::scan_ugc_folder(*d, root / "UGC"));
    rescan = ms_since(t);
    // Pictures for a quarter of the maps, the first of each its thumbnail.
    auto g = must(d->lock());
    db::Conn& c = g.conn();
    if (!c.exec("INSERT INTO screenshots (map_id, path, position, fit) "
                "SELECT id, 'shots/' || id || '.jpg', 0, 'fill' FROM maps WHERE id % 4 = 0; "
                "UPDATE maps SET thumbnail_path = 'shots/' || id || '.jpg' WHERE id % 4 = 0;"))
      return 1;
  }
  const auto [fresh_ms, opened] = fresh_rescan(argv[0], root, catalog);
  std::printf("%d tiny files: first scan %.0f ms (%.1f µs per map); unchanged rescan %.0f ms, "
              "in a fresh process %.0f ms opening %ld map files (counted under strace)\n",
              n, first_scan, first_scan * 1000 / n, rescan, fresh_ms, opened);

  // (b), (c) Listings through a fresh serving process.
  Serving s = start(bin, root);
  httplib::Client cli("127.0.0.1", s.port);
  cli.set_keep_alive(true);
  cli.set_read_timeout(60);
  const httplib::Headers headers{{"X-Vantrel-Token", s.token}};
  std::string first_answer;
  auto list = [&]() {
    auto t = Clock::now();
    auto r = cli.Post("/ipc/list_local_maps", headers, "{}", "application/json");
    double ms = ms_since(t);
    if (!r || r->status != 200) {
      std::fprintf(stderr, "list_local_maps failed\n");
      std::exit(1);
    }
    if (first_answer.empty()) first_answer = r->body;
    else if (r->body != first_answer) std::fprintf(stderr, "a listing gave another answer\n");
    return ms;
  };
  const long rss_start = rss_kib(s.pid);
  const double first = list();
  std::vector<double> steady, reference;
  for (int i = 0; i < 20; ++i) steady.push_back(list());
  const long rss_after = rss_kib(s.pid);
  for (int i = 0; i < 7; ++i) reference.push_back(sqlite_json_ms(catalog));
  stop(s);

  const double med = median(steady), ref = median(reference);
  std::printf("list_local_maps through the carrier (%zu bytes): first call %.1f ms, then 20 calls median %.1f ms, "
              "max %.1f ms\n",
              first_answer.size(), first, med, *std::max_element(steady.begin(), steady.end()));
  std::printf("sqlite3 -json of the same rows: median %.1f ms, max %.1f ms; ratio %.2fx\n", ref,
              *std::max_element(reference.begin(), reference.end()), med / ref);
  std::printf("resident memory of the serving process: %.1f MiB at start, %.1f MiB after 21 listings\n",
              rss_start / 1024.0, rss_after / 1024.0);
  std::printf(
      "goals: first scan < 0.2 s (%s), rescan < 0.1 s opening no map file (%s), median ≤ 1.3x (%s) and < 80 ms (%s), "
      "first call < 120 ms (%s), memory < 150 MiB (%s)\n",
      first_scan < 200 ? "met" : "missed", fresh_ms < 100 && opened <= 0 ? "met" : "missed", med / ref <= 1.3 ? "met" : "missed",
      med < 80 ? "met" : "missed", first < 120 ? "met" : "missed", rss_after < 150 * 1024 ? "met" : "missed");
  if (!getenv("VT_KEEP")) fs::remove_all(root);
  else std::printf("kept %s\n", root.c_str());
  return 0;
}

// The library scan and a selection over a generated UGC folder: 500 map files
// of 4 MiB (2 GiB) and 5,000 small ones. Measured in one run:
//   (a) the first scan next to `sha256sum` and `openssl dgst -sha256` over the
//       same files, run in parallel with as many processes as the scan hashes
//       on threads (goal: within 1.5x of openssl's time);
//   (b) a rescan with nothing changed (goal: under 0.5 s);
//   (c) a category selection that parks 1,000 maps next to the same renames
//       done by a plain loop of rename(2) (goal: within 3x).
// The data live in a temporary folder beside the system's temporary files
// (VT_BENCH_DIR overrides it), removed at the end, also on failure or Ctrl-C.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "library/placement.hpp"
#include "library/scan.hpp"
#include "library/selection.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using ::bench::Clock;
using ::bench::fail;
using ::bench::must;
using ::bench::seconds_since;
using ::bench::time_command;
using ::bench::verdict;

namespace {

constexpr int kBig = 500;
constexpr std::size_t kBigSize = 4u << 20;
constexpr int kSmall = 5000;
constexpr int kParked = 1000;  // maps of the category that the selection leaves out

}  // namespace

int main() {
  const uint64_t need = static_cast<uint64_t>(kBig) * kBigSize + (uint64_t{256} << 20);
  const fs::path dir = ::bench::make_scratch("vantrel-scan-bench", need);
  const fs::path ugc = dir / "ugc";
  fs::create_directories(ugc / placement::kStandby);

  // Names: the first kParked maps are RACE maps, the rest TDM maps; every
  // tenth small file of both is a 4 MiB file instead, until 500 are made.
  std::vector<std::string> names;
  std::vector<std::string> race;
  int big = 0;
  auto t0 = Clock::now();
  for (int i = 0; i < kBig + kSmall; ++i) {
    bool is_race = i < kParked;
    std::string name = std::string(is_race ? "RACE" : "TDM") + " - Map " + std::to_string(i) + " v1.0 - Bench.pugc";
    bool is_big = big < kBig && (i % 11 == 0 || kBig - big >= kBig + kSmall - i);
    std::size_t size = is_big ? kBigSize : 4096 + static_cast<std::size_t>(i % 61) * 1024;
    if (is_big) ++big;
    ::bench::write_random_file(ugc / name, size, static_cast<uint64_t>(i) + 1);
    names.push_back(name);
    if (is_race) race.push_back(name);
  }
  {
    std::ofstream list(dir / "files.lst", std::ios::binary);
    for (const auto& n : names) list << (ugc / n).string() << '\0';
  }
  std::printf("data: %d files of 4 MiB + %d small ones in %s (made in %.1f s)\n", big,
              static_cast<int>(names.size()) - big, ugc.c_str(), seconds_since(t0));

  const std::string list = "'" + (dir / "files.lst").string() + "'";
  // Warm the page cache the same way for every reader.
  time_command("xargs -0 cat < " + list + " > /dev/null");

  // (a) First scan against the two command-line tools, run in parallel with
  // as many processes as the scan hashes on threads.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  const std::string parallel = "xargs -0 -P" + std::to_string(threads) + " -n 64 ";
  double sha256sum = time_command(parallel + "sha256sum < " + list + " > /dev/null");
  double openssl = time_command(parallel + "openssl dgst -sha256 < " + list + " > /dev/null");
  auto d = must(db::Db::open(dir / "catalog.db"));
  auto t = Clock::now();
  uint64_t count = must(scanner::scan_ugc_folder(*d, ugc));
  double first = seconds_since(t);
  if (count != names.size()) fail("first scan counted " + std::to_string(count) + " files");
  std::printf("(a) first scan      %7.3f s   on %u processes: sha256sum %7.3f s (scan %.2fx faster)   "
              "openssl dgst %7.3f s (scan takes %.2fx its time, goal <= 1.5x: %s)\n",
              first, threads, sha256sum, sha256sum / first, openssl, first / openssl, verdict(first / openssl <= 1.5));

  // (b) Nothing changed.
  t = Clock::now();
  count = must(scanner::scan_ugc_folder(*d, ugc));
  double rescan = seconds_since(t);
  if (count != names.size()) fail("rescan counted " + std::to_string(count) + " files");
  std::printf("(b) rescan          %7.3f s for %zu maps (goal < 0.5 s: %s)\n", rescan, names.size(),
              verdict(rescan < 0.5));

  // (c) The reference: the same 1,000 renames by a plain loop, then back.
  t = Clock::now();
  for (const auto& n : race)
    if (::rename((ugc / n).c_str(), (ugc / placement::kStandby / n).c_str()) != 0) fail("rename " + n);
  double loop = seconds_since(t);
  for (const auto& n : race)
    if (::rename((ugc / placement::kStandby / n).c_str(), (ugc / n).c_str()) != 0) fail("rename back " + n);

  t = Clock::now();
  auto outcome = must(selection::select_categories(*d, ugc, {"TDM"}));
  double select = seconds_since(t);
  if (outcome.moved != race.size() || !outcome.skipped.empty())
    fail("selection moved " + std::to_string(outcome.moved) + ", skipped " + std::to_string(outcome.skipped.size()));
  for (const auto& n : race)
    if (!fs::exists(ugc / placement::kStandby / n)) fail("not parked: " + n);
  std::printf("(c) selection       %7.3f s for %zu moves   rename loop %7.3f s   ratio %.2fx (goal <= 3x: %s)\n",
              select, race.size(), loop, select / loop, verdict(select / loop <= 3));
  return 0;
}

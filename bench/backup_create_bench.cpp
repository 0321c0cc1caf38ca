// Writing and inspecting a backup of 10,000 maps, 2,000 pictures (1 GiB) and
// 1.5 GiB of map files, measured in one run, alternated, medians of 5:
//   (a) `create_backup` with the map files (catalog copy, picture
//       collection, archive, fsync, rename), each run in a fresh process, next
//       to `zip -r -0 -q` of the same data and UGC folders (goal: within
//       1.5x), and its peak resident memory (goal: under 200 MiB);
//   (b) `inspect_backup` of the result next to `unzip -l` (goal: within 2x).
// zip and unzip come with scripts/install-deps.sh. VT_BENCH_DIR overrides
// the scratch folder (4.5 GiB needed).
#include <cstdio>

#include "backup/backup_create.hpp"
#include "backup/backup_reader.hpp"
#include "backup_bench_support.hpp"

namespace backup = vantrel::backup;
namespace fs = std::filesystem;

int main() {
  const fs::path dir = bench::make_scratch("backup-create-bench", 5ull << 30);
  auto lib = bench::make_backup_library(dir);
  backup::BackupRequest request;
  request.dest = dir / "out.zip";
  request.include_maps = true;
  request.ui = R"({"pugc.a":"1"})";
  request.data_dir = lib.data;
  request.ugc = lib.ugc;
  request.app_version = VANTREL_VERSION;
  const std::string zip_cmd = "cd '" + dir.string() + "' && rm -f ref.zip && zip -r -0 -q ref.zip data UGC";
  const std::string list_cmd = "unzip -l '" + (dir / "out.zip").string() + "' > /dev/null";

  std::vector<double> ours, zip, rss, inspect, listing;
  for (int i = 0; i < 5; ++i) {
    auto [seconds, peak] = bench::timed_in_child([&] {
      auto info = backup::create_backup(*lib.db, request);
      return info && info->images == bench::kBackupPictures && info->map_files == bench::kBackupMaps;
    });
    ours.push_back(seconds);
    rss.push_back(peak);
    zip.push_back(bench::time_command(zip_cmd));
    const auto t = bench::Clock::now();
    auto archive = bench::must(backup::open_backup(request.dest, backup::kLimits));
    auto info = bench::must(backup::read_info(archive, backup::kLimits.max_info_bytes));
    inspect.push_back(bench::seconds_since(t));
    if (info.map_files != bench::kBackupMaps) bench::fail("the description does not count every map file");
    listing.push_back(bench::time_command(list_cmd));
  }
  std::printf("backup: %zu maps, %zu pictures, file %.2f GiB\n", bench::kBackupMaps, bench::kBackupPictures,
              static_cast<double>(fs::file_size(request.dest)) / (1 << 30));
  const double a = bench::median(ours), b = bench::median(zip), m = bench::median(rss);
  const double c = bench::median(inspect), d = bench::median(listing);
  std::printf("(a) create_backup %.2f s, zip -r -0 %.2f s: %.2fx (goal within 1.5x: %s); peak RSS %.0f MiB (goal "
              "under 200 MiB: %s)\n",
              a, b, a / b, bench::verdict(a <= 1.5 * b), m, bench::verdict(m < 200));
  std::printf("(b) inspect_backup %.4f s, unzip -l %.4f s: %.2fx (goal within 2x: %s)\n", c, d, c / d,
              bench::verdict(c <= 2 * d));
  return 0;
}

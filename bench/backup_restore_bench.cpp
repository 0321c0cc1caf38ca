// Restoring the backup of backup_create_bench's library (10,000 maps, 2,000
// pictures of 1 GiB, 1.5 GiB of map files), measured in one run, alternated,
// medians of 5:
//   (a) `restore_backup` into an empty data folder and an empty UGC folder
//       (check pass, staging with every file fsynced, the map files hashed
//       and placed) next to `unzip -q` of the same archive into a temporary
//       folder (goal: within 3x: each entry is read twice);
//   (b) the check pass alone next to `unzip -tq` (goal: within 1.5x).
// VT_BENCH_DIR overrides the scratch folder (9 GiB needed).
#include <cstdio>

#include "backup/backup_create.hpp"
#include "backup/restore.hpp"
#include "backup_bench_support.hpp"

namespace backup = vantrel::backup;
namespace fs = std::filesystem;

int main() {
  const fs::path dir = bench::make_scratch("backup-restore-bench", 9ull << 30);
  const fs::path file = dir / "backup.zip";
  {
    auto lib = bench::make_backup_library(dir / "source");
    backup::BackupRequest request{file, true, std::nullopt, lib.data, lib.ugc, VANTREL_VERSION};
    bench::must(backup::create_backup(*lib.db, request));
    fs::remove_all(dir / "source");
  }
  const std::string unzip_cmd = "rm -rf '" + (dir / "ref").string() + "' && unzip -q '" + file.string() + "' -d '" +
                                (dir / "ref").string() + "'";
  const std::string test_cmd = "unzip -tq '" + file.string() + "' > /dev/null";

  std::vector<double> ours, unzip, check, tested;
  for (int i = 0; i < 5; ++i) {
    const fs::path data = dir / "target" / "data", ugc = dir / "target" / "UGC";
    fs::remove_all(dir / "target");
    fs::create_directories(data);
    fs::create_directories(ugc);
    auto t = bench::Clock::now();
    auto restored = bench::must(backup::restore({file, data, ugc, std::nullopt}));
    ours.push_back(bench::seconds_since(t));
    if (restored.images != bench::kBackupPictures || restored.maps_placed != bench::kBackupMaps ||
        !fs::exists(dir / "target" / "data.restoring" / "READY"))
      bench::fail("the restore left something out");
    unzip.push_back(bench::time_command(unzip_cmd));
    t = bench::Clock::now();
    bench::must(backup::check_backup(file));
    check.push_back(bench::seconds_since(t));
    tested.push_back(bench::time_command(test_cmd));
  }
  const double a = bench::median(ours), b = bench::median(unzip), c = bench::median(check), d = bench::median(tested);
  std::printf("(a) restore_backup %.2f s, unzip -q %.2f s: %.2fx (goal within 3x: %s)\n", a, b, a / b,
              bench::verdict(a <= 3 * b));
  std::printf("(b) check pass %.2f s, unzip -tq %.2f s: %.2fx (goal within 1.5x: %s)\n", c, d, c / d,
              bench::verdict(c <= 1.5 * d));
  return 0;
}

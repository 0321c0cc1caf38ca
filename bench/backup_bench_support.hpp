#pragma once
// The library the backup benchmarks back up and restore: a catalog of
// 10,000 maps, 2,000 pictures in the data folder (1 GiB, incompressible
// after their signature) on the maps' screenshot rows, and 1.5 GiB of map
// files in the UGC folder and its status folders.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench_support.hpp"
#include "collection_bench_support.hpp"
#include "db/db.hpp"
#include "db/screenshots.hpp"

namespace bench {

inline constexpr std::size_t kBackupMaps = 10'000, kBackupPictures = 2'000;
inline constexpr std::size_t kPictureBytes = (1ull << 30) / kBackupPictures;     // 512 KiB
inline constexpr std::size_t kMapFileBytes = (3ull << 29) / kBackupMaps;         // ~157 KiB

struct BackupLibrary {
  fs::path data, ugc;
  std::unique_ptr<vantrel::db::Db> db;
};

inline BackupLibrary make_backup_library(const fs::path& dir) {
  BackupLibrary lib{dir / "data", dir / "UGC", nullptr};
  const char* subs[] = {"", "_Archive", "_Standby", "_Trash"};
  for (const char* s : subs) fs::create_directories(lib.ugc / s);
  fs::create_directories(lib.data / "screenshots");
  lib.db = must(vantrel::db::Db::open(lib.data / "catalog.db"));
  auto guard = must(lib.db->lock());
  auto& c = guard.conn();
  auto tx = must(c.begin());
  for (std::size_t i = 0; i < kBackupMaps; ++i) {
    const std::string name = "Map " + std::to_string(i) + ".pugc";
    const char* sub = subs[i % 10 == 0 ? 1 + (i / 10) % 3 : 0];
    write_random_file(lib.ugc / sub / name, kMapFileBytes, i + 1);
    must(c.run("INSERT INTO maps (filename, display_name, status) VALUES (?1, ?1, 'installed')", name));
    if (i < kBackupPictures) {
      const int64_t id = c.last_insert_rowid();
      const fs::path shot = lib.data / "screenshots" / std::to_string(id) / "shot.png";
      fs::create_directories(shot.parent_path());
      std::ofstream(shot, std::ios::binary) << picture_bytes(kPictureBytes, i + 7, false);
      must(vantrel::db::insert_screenshot(c, id, shot.string(), vantrel::db::ScreenshotOrigin::Own));
    }
  }
  must(tx.commit());
  return lib;
}

// Runs `body` in a child process: its wall time and its peak resident memory.
template <class F>
std::pair<double, double> timed_in_child(F&& body) {
  const auto t = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) std::_Exit(body() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const double seconds = seconds_since(t);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the timed run failed");
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

}  // namespace bench

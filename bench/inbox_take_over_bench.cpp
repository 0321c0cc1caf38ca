// Taking inbox files into the library as new maps, measured in one run:
//   (a) 20 files of 200 MiB within one file system, next to `mv` of the same
//       files plus `sha256sum` over them (goal: within 1.2x);
//   (b) the same from an inbox on tmpfs (/dev/shm) into a UGC folder on disk,
//       next to `cp` of the files plus `sha256sum` over the sources and over
//       the copies (goal: within 1.3x).
// Each take-over is the real one: path check, move (across file systems a
// copy fsynced and verified by SHA-256), the file's hash, the catalog rows in
// one transaction. The page cache is warmed the same way before each side.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "db/db.hpp"
#include "inbox/take_over.hpp"

using namespace bench;
namespace inbox = vantrel::inbox;

namespace {

constexpr int kFiles = 20;
constexpr std::size_t kFileSize = 200u << 20;

std::vector<fs::path> make_files(const fs::path& folder, uint64_t seed) {
  std::vector<fs::path> out;
  for (int i = 0; i < kFiles; ++i) {
    out.push_back(folder / ("Map " + std::to_string(i) + ".pugc"));
    write_random_file(out.back(), kFileSize, seed + static_cast<uint64_t>(i));
  }
  return out;
}

std::string quoted(const std::vector<fs::path>& paths) {
  std::string out;
  for (const auto& p : paths) out += " '" + p.string() + "'";
  return out;
}

// Every file of `inbox_dir` taken in; the seconds it took.
double take_all(const fs::path& catalog, const fs::path& ugc, const fs::path& inbox_dir,
                const std::vector<fs::path>& files) {
  auto db = must(vantrel::db::Db::open(catalog));
  const std::vector<inbox::InboxFolder> folders{{inbox::FolderKind::Downloads, inbox_dir}};
  auto t = Clock::now();
  for (const auto& f : files) {
    inbox::TakeOverRequest r;
    r.source_path = f.string();
    r.target_filename = f.filename().string();
    must(inbox::take_over_file(*db, r, ugc, folders));
  }
  return seconds_since(t);
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-take-over-bench", 3ull * kFiles * kFileSize);
  const fs::path in = dir / "inbox", ugc = dir / "UGC", moved = dir / "moved", data = dir / "data";
  for (const auto& d : {in, ugc, moved, data}) fs::create_directories(d);

  // (a) One file system: the reference moves the files away and hashes them,
  // then they go back (untimed) for the take-over.
  auto files = make_files(in, 1);
  time_command("cat" + quoted(files) + " > /dev/null");
  double mv = time_command("mv" + quoted(files) + " '" + moved.string() + "'");
  std::vector<fs::path> away;
  for (const auto& f : files) away.push_back(moved / f.filename());
  double sum = time_command("sha256sum" + quoted(away) + " > /dev/null");
  time_command("mv" + quoted(away) + " '" + in.string() + "'");
  time_command("cat" + quoted(files) + " > /dev/null");
  double take = take_all(data / "catalog.db", ugc, in, files);
  double ref = mv + sum;
  std::printf("(a) one file system: take-over of %d x 200 MiB %7.3f s   mv + sha256sum %7.3f s (%.2fx, goal <= 1.2x: %s)\n",
              kFiles, take, ref, take / ref, verdict(take / ref <= 1.2));
  fs::remove_all(ugc);
  fs::remove_all(moved);
  fs::remove_all(data);
  for (const auto& d : {ugc, moved, data}) fs::create_directories(d);

  // (b) From tmpfs to the disk.
  const fs::path shm = fs::path("/dev/shm") / ("vantrel-take-over-bench-" + std::to_string(::getpid()));
  if (!fs::is_directory("/dev/shm")) {
    std::printf("(b) skipped: no tmpfs at /dev/shm\n");
    return 0;
  }
  fs::create_directories(shm);
  struct RemoveShm {
    fs::path p;
    ~RemoveShm() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } remove_shm{shm};
  files = make_files(shm, 100);
  std::vector<fs::path> copies;
  for (const auto& f : files) copies.push_back(moved / f.filename());
  time_command("cat" + quoted(files) + " > /dev/null");
  double cp = time_command("cp" + quoted(files) + " '" + moved.string() + "'");
  double sums = time_command("sha256sum" + quoted(files) + " > /dev/null") +
                time_command("sha256sum" + quoted(copies) + " > /dev/null");
  fs::remove_all(moved);
  time_command("sync");
  take = take_all(data / "catalog.db", ugc, shm, files);
  ref = cp + sums;
  std::printf("(b) tmpfs to disk:   take-over of %d x 200 MiB %7.3f s   cp + 2 x sha256sum %7.3f s (%.2fx, goal <= 1.3x: %s)\n",
              kFiles, take, ref, take / ref, verdict(take / ref <= 1.3));
  return 0;
}

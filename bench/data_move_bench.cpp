// Taking over an earlier release's data as the user meets it: a fresh
// `vantrel --serve` finds an earlier folder with 1 GiB of pictures in 5,000
// files and a 200 MB catalog and takes it over before it serves (as the
// window would appear only after it). Timed from the start of the process
// to its printed address, next to `cp -r` of the same folder followed by
// `sync`, alternated, five runs each; each run checks that the data folder
// then holds the maps, every picture and the note. Goal: within 1.5x.
//
// Run by hand: data_move_bench [path to vantrel]
// (VT_BENCH_DIR chooses the scratch folder's file system).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "db/db.hpp"
#include "serve_start.hpp"

namespace fs = std::filesystem;
namespace db = vantrel::db;

namespace {

constexpr int kPictures = 5000;
constexpr std::size_t kPictureBytes = (std::size_t{1} << 30) / kPictures;
constexpr int kNoteBytes = 40000;  // per map: 5,000 maps make the catalog about 200 MB

fs::path earlier(const fs::path& root) { return root / "data" / "de.kestrawn.quorvik"; }
fs::path data_dir(const fs::path& root) { return root / "data" / "de.kestrawn.vantrel"; }

void make_earlier_folder(const fs::path& root) {
  const fs::path e = earlier(root);
  const fs::path catalog = e / "catalog.db";
  auto catalog_db = bench::must(db::Db::open(catalog));
  std::string sql = "BEGIN;";
  for (int i = 1; i <= kPictures; ++i) {
    const fs::path pic = e / "screenshots" / std::to_string(i % 100) / (std::to_string(i) + ".png");
    fs::create_directories(pic.parent_path());
    bench::write_random_file(pic, kPictureBytes, static_cast<uint64_t>(i));
    const std::string id = std::to_string(i);
    sql += "INSERT INTO maps (id, filename, status, thumbnail_path, notes) VALUES (" + id + ", 'map-" + id +
           ".pugc', 'installed', '" + pic.string() + "', hex(randomblob(" + std::to_string(kNoteBytes / 2) + ")));";
    sql += "INSERT INTO screenshots (map_id, path, is_primary) VALUES (" + id + ", '" + pic.string() + "', 1);";
  }
  bench::must(catalog_db->with([&](db::Conn& c) { return c.exec(sql + "COMMIT;"); }));
  catalog_db.reset();  // closed: the WAL is merged into the file
  std::printf("earlier folder: %d pictures of %zu bytes, catalog %.0f MB\n", kPictures, kPictureBytes,
              static_cast<double>(fs::file_size(catalog)) / 1e6);
}

// A fresh start on the bench's folders, timed until it prints its address.
double start_and_serve(const std::string& bin, const fs::path& root) {
  auto t = bench::Clock::now();
  const auto spawned = bench::spawn_serve(bin, root);
  std::string text;
  char buf[512];
  while (text.find("Vantrel listening on") == std::string::npos) {
    ssize_t got = read(spawned.out, buf, sizeof buf);
    if (got <= 0) bench::fail("vantrel printed no address: " + text);
    text.append(buf, static_cast<std::size_t>(got));
  }
  double s = bench::seconds_since(t);
  close(spawned.out);
  kill(spawned.pid, SIGTERM);
  waitpid(spawned.pid, nullptr, 0);
  return s;
}

// The work the timed start must have done.
void check_taken_over(const fs::path& root) {
  const fs::path d = data_dir(root);
  auto catalog_db = bench::must(db::Db::open(d / "catalog.db"));
  const int64_t maps =
      bench::must(catalog_db->with([](db::Conn& c) { return c.query_int("SELECT COUNT(*) FROM maps"); }));
  const int64_t outside = bench::must(catalog_db->with([&](db::Conn& c) {
    return c.query_int("SELECT COUNT(*) FROM screenshots WHERE substr(path, 1, ?1) <> ?2",
                       static_cast<int64_t>(d.string().size() + 1), d.string() + "/");
  }));
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(d / "screenshots"))
    if (e.is_regular_file() && e.file_size() == kPictureBytes) ++pictures;
  if (maps != kPictures || outside != 0 || pictures != kPictures || !fs::exists(d / "MOVED-FROM.txt"))
    bench::fail("the take-over was not done");
}

void remove_take_over(const fs::path& root) {
  for (const char* name : {"de.kestrawn.vantrel", "de.kestrawn.vantrel.moving", "de.kestrawn.vantrel.moving.lock"})
    fs::remove_all(root / "data" / name);
  fs::remove_all(root / "state");
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin =
      argc > 1 ? argv[1] : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "vantrel").string();
  if (!fs::exists(bin)) bench::fail("no vantrel at " + bin);
  const fs::path root = bench::make_scratch("data_move_bench", uint64_t{4} << 30);
  make_earlier_folder(root);
  const std::string copy = (root / "copy").string();
  // Nothing of the set-up is waiting to be written when the runs begin.
  bench::time_command("sync");

  std::vector<double> ours, reference;
  for (int run = 0; run < 5; ++run) {
    remove_take_over(root);
    ours.push_back(start_and_serve(bin, root));
    check_taken_over(root);
    fs::remove_all(copy);
    reference.push_back(bench::time_command("cp -r '" + earlier(root).string() + "' '" + copy + "' && sync"));
    std::printf("run %d: take-over and start %.2f s, cp -r + sync %.2f s\n", run + 1, ours.back(), reference.back());
  }
  const double ratio = median(ours) / median(reference);
  std::printf("median: take-over and start %.2f s, cp -r + sync %.2f s, ratio %.2fx (goal within 1.5x: %s)\n",
              median(ours), median(reference), ratio, bench::verdict(ratio <= 1.5));
  return 0;
}

// Completing a prepared restore at start: the data folder holds a library
// with 1.5 GiB of pictures, the staging folder the backup's with as much
// (3 GiB in all, 3,000 files), and `restore_pending_before_start` sets the
// one aside and moves the other in. Next to it, alternated, `mv` of the same
// top-level entries (the data folder's into the aside folder, the staged
// ones into the data folder), five runs each; every run checks where the
// pictures ended up and is undone by renames for the next. The same on a
// hundredth of the bytes shows that the time does not grow with them.
// Goal: within 3x of `mv`.
//
// Run by hand: restore_completion_bench (VT_BENCH_DIR chooses the scratch
// folder's file system).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/restore_at_start.hpp"
#include "bench_support.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"

namespace fs = std::filesystem;
namespace db = vantrel::db;

namespace {

constexpr std::size_t kPictureBytes = std::size_t{1} << 20;
constexpr const char* kAside = "Before-Restore-2026-12-25";

struct Folders {
  fs::path data, staging, aside;
  explicit Folders(const fs::path& root)
      : data(root / "data" / "de.kestrawn.vantrel"),
        staging(vantrel::folders::restoring_dir(data)),
        aside(data / kAside) {}
};

// A library of `pictures` pictures of 1 MiB in `folder`, the first ones
// named from `seed` so that the two libraries differ.
void make_library(const fs::path& folder, int pictures, uint64_t seed) {
  auto catalog = bench::must(db::Db::open(folder / "catalog.db"));
  std::string sql = "BEGIN;";
  for (int i = 1; i <= pictures; ++i) {
    const fs::path pic = folder / "screenshots" / std::to_string(i % 100) / (std::to_string(i) + ".png");
    fs::create_directories(pic.parent_path());
    bench::write_random_file(pic, kPictureBytes, seed + static_cast<uint64_t>(i));
    const std::string id = std::to_string(i);
    sql += "INSERT INTO maps (id, filename, status) VALUES (" + id + ", 'map-" + id + ".pugc', 'installed');";
    sql += "INSERT INTO screenshots (map_id, path, is_primary) VALUES (" + id + ", '" + pic.string() + "', 1);";
  }
  bench::must(catalog->with([&](db::Conn& c) { return c.exec(sql + "COMMIT;"); }));
}

void write(const fs::path& p, const std::string& text) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    bench::fail("write " + p.string());
}

void prepare(const Folders& f, int pictures) {
  make_library(f.data, pictures, 0);
  make_library(f.staging, pictures, 1u << 30);
  write(f.staging / "previous-ui.json", "{}");
  write(f.staging / "ASIDE", kAside);
  write(f.staging / "READY", "");
}

std::vector<std::string> names_in(const fs::path& folder, const std::string& except = "") {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != except) out.push_back(e.path().filename().string());
  return out;
}

// Back to the prepared state: the backup's entries into S, the set-aside
// ones into D, the markers again.
void undo(const Folders& f) {
  fs::create_directories(f.staging);
  for (const auto& n : names_in(f.data, kAside)) fs::rename(f.data / n, f.staging / n);
  if (fs::exists(f.aside / "ui.json")) fs::rename(f.aside / "ui.json", f.staging / "previous-ui.json");
  for (const auto& n : names_in(f.aside)) fs::rename(f.aside / n, f.data / n);
  fs::remove(f.aside);
  write(f.staging / "ASIDE", kAside);
  write(f.staging / "READY", "");
}

int count_pictures(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".png") ++n;
  return n;
}

void check_completed(const Folders& f, int pictures) {
  if (fs::exists(f.staging) || count_pictures(f.aside) != pictures ||
      count_pictures(f.data) != 2 * pictures || !fs::exists(f.aside / "ui.json"))
    bench::fail("the restore was not completed");
}

// `mv` of the same top-level entries, in two commands as the two phases.
double move_by_hand(const Folders& f) {
  auto quoted = [](const fs::path& folder, const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += " '" + (folder / n).string() + "'";
    return out;
  };
  fs::create_directories(f.aside);
  const std::string phase1 = "mv" + quoted(f.data, names_in(f.data, kAside)) + " '" + f.aside.string() + "'";
  std::vector<std::string> payload;
  for (const auto& n : names_in(f.staging))
    if (n != "ASIDE" && n != "READY" && n != "previous-ui.json") payload.push_back(n);
  const std::string phase2 = "mv" + quoted(f.staging, payload) + " '" + f.data.string() + "'";
  const double s = bench::time_command(phase1 + " && " + phase2 + " && mv '" + (f.staging / "previous-ui.json").string() +
                                       "' '" + (f.aside / "ui.json").string() + "' && rm -r '" + f.staging.string() + "'");
  check_completed(f, count_pictures(f.aside));
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Five runs of each, alternated; the two medians.
std::pair<double, double> measure(const fs::path& root, int pictures) {
  const Folders f(root);
  prepare(f, pictures);
  bench::time_command("sync");
  std::vector<double> ours, reference;
  for (int run = 0; run < 5; ++run) {
    auto t = bench::Clock::now();
    auto done = vantrel::backup::restore_pending_before_start(f.data);
    ours.push_back(bench::seconds_since(t));
    if (!done || !*done) bench::fail("no restore completed");
    check_completed(f, pictures);
    undo(f);
    reference.push_back(move_by_hand(f));
    undo(f);
  }
  fs::remove_all(root / "data");
  return {median(ours), median(reference)};
}

}  // namespace

int main() {
  const fs::path root = bench::make_scratch("restore_completion_bench", uint64_t{4} << 30);
  const int large = 1536, small = 16;
  const auto [ours, mv] = measure(root, large);
  const auto [ours_small, mv_small] = measure(root, small);
  const double ratio = ours / mv;
  std::printf("%d MiB of pictures: completion %.1f ms, mv %.1f ms, ratio %.2fx (goal within 3x: %s)\n", 2 * large,
              ours * 1e3, mv * 1e3, ratio, bench::verdict(ratio <= 3.0));
  std::printf("%d MiB of pictures: completion %.1f ms, mv %.1f ms (the time does not grow with the bytes: %.2fx)\n",
              2 * small, ours_small * 1e3, mv_small * 1e3, ours / ours_small);
  return 0;
}

// Listing the Steam screenshots of the game: 10,000 pictures with their
// thumbnails over three accounts under a Steam folder found through HOME,
// `list_steam_screenshots` for a map with 20 pictures (the handler with its
// JSON text), next to `find <tree> -type f -printf '%s %T@ %p\n' | sort -r`
// over the same tree, in the same run. Goal: within 3x (median of the runs).
// Both read the same tree in turn, its metadata cached alike since it was
// written; the listing keeps nothing from one run to the next.
// The data live under VT_BENCH_DIR (else the system's temporary folder),
// removed at the end, also on failure or Ctrl-C.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/args.hpp"
#include "core/app_state.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "pictures/commands.hpp"
#include "pictures/screenshots.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using ::bench::Clock;
using ::bench::must;
using ::bench::seconds_since;

namespace {

constexpr int kShots = 10'000;
constexpr int kAccounts = 3;
constexpr int kRuns = 15;

// A Steam-like name: the time stamp, "_", a counter.
std::string stamped_name(int i) {
  char buf[40];
  const int day = 1 + i / 1440 % 28, hour = i / 60 % 24, minute = i % 60;
  std::snprintf(buf, sizeof buf, "202403%02d%02d%02d%02d_%d.jpg", day, hour, minute, i % 60, 1 + i % 3);
  return buf;
}

void write_small(const fs::path& p, const std::string& head, std::size_t size) {
  std::string bytes = head;
  bytes.resize(size, 'x');
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const fs::path dir = ::bench::make_scratch("vantrel-steam-bench", 256u << 20);
  const fs::path home = dir / "home", data = dir / "data";
  const fs::path steam = home / ".local/share/Steam";
  ::setenv("HOME", home.c_str(), 1);

  // Three accounts, a thumbnail per picture, the names Steam gives, a few
  // names without a stamp (their file time counts).
  const std::string jpeg = "\xff\xd8\xff";
  for (int i = 0; i < kShots; ++i) {
    const fs::path shots = steam / "userdata" / std::to_string(1000 + i % kAccounts) / "760/remote/578080/screenshots";
    if (i < kAccounts) fs::create_directories(shots / "thumbnails");
    const std::string name = i % 50 == 0 ? "IMG_" + std::to_string(i) + ".png" : stamped_name(i);
    write_small(shots / name, jpeg, 2000 + static_cast<std::size_t>(i % 500));
    write_small(shots / "thumbnails" / name, jpeg, 300);
  }

  fs::create_directories(data);
  auto db = std::shared_ptr<db::Db>(must(db::Db::open(data / "catalog.db")));
  const int64_t map = must(db->with([&](db::Conn& c) {
    return db::upsert_map_by_filename(c, "Map.pugc", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt);
  }));
  for (int i = 0; i < 20; ++i)
    must(screenshots::add_screenshot(*db, data / "screenshots", map, jpeg + std::string(100 + i, 'p'),
                                     db::ScreenshotOrigin::External));

  AppState state;
  state.db = db;
  state.data_dir = data;
  const command::Args args("list_steam_screenshots", nlohmann::json{{"mapId", map}});
  const std::string find =
      "find '" + (steam / "userdata").string() + "' -type f -printf '%s %T@ %p\\n' | sort -r > /dev/null";

  std::vector<double> ours, reference;
  std::size_t listed = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto t = Clock::now();
    auto answer = must(pictures::commands::list_steam_screenshots(state, args));
    listed = answer["shots"].size();
    if (answer.dump().empty()) ::bench::fail("empty answer");
    ours.push_back(seconds_since(t));

    t = Clock::now();
    if (std::system(find.c_str()) != 0) ::bench::fail("failed: " + find);
    reference.push_back(seconds_since(t));
  }
  const double a = median(ours), r = median(reference);
  std::printf(
      "%d pictures (+%d thumbnails), %zu listed: list_steam_screenshots %7.2f ms   find | sort -r %7.2f ms   "
      "ratio %.2fx (goal <= 3x: %s)\n",
      kShots, kShots, listed, a * 1e3, r * 1e3, a / r, a / r <= 3 ? "met" : "missed");
  return 0;
}

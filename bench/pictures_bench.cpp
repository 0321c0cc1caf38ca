// A map's pictures. Measured in one run:
//   (a) adding 100 pictures of 5 MiB from files (each hashed, written under
//       a temporary name, fsynced and renamed, its row committed) next to
//       `cp` of the same files plus `sha256sum` over them (goal: within 1.5x);
//   (b) `list_screenshots` of a map with 500 pictures, the handler with the
//       JSON text the bridge answers, next to the raw SELECT of the
//       same rows (goal: within 2x).
// The data live in a temporary folder beside the system's temporary files
// (VT_BENCH_DIR overrides it), removed at the end, also on failure or Ctrl-C.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/app_state.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "pictures/commands.hpp"
#include "pictures/screenshots.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 100;
constexpr std::size_t kFileSize = 5u << 20;
constexpr int kListed = 500;
constexpr int kListRuns = 200;

fs::path g_dir;

void remove_data() {
  std::error_code ec;
  if (!g_dir.empty()) fs::remove_all(g_dir, ec);
}

extern "C" void on_signal(int sig) {
  remove_data();
  std::_Exit(128 + sig);
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

template <class T>
T value_of(Result<T> r) {
  if (!r) die(r.error().debug());
  return std::move(r).value();
}

void value_of(Status s) {
  if (!s) die(s.error().debug());
}

double elapsed(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A PNG signature and distinct filler per file.
void make_picture(const fs::path& p, int n) {
  std::string bytes(kFileSize, '\0');
  bytes.replace(0, 8, std::string("\x89PNG\r\n\x1a\n", 8));
  uint32_t x = 2463534242u + static_cast<uint32_t>(n) * 7919u;
  for (std::size_t i = 8; i < bytes.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x);
  }
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double shell(const std::string& cmd) {
  auto t = Clock::now();
  if (std::system(cmd.c_str()) != 0) die("failed: " + cmd);
  return elapsed(t);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

}  // namespace

int main() {
  const char* env = std::getenv("VT_BENCH_DIR");
  g_dir = (env ? fs::path(env) : fs::temp_directory_path()) / ("vantrel-pictures-bench-" + std::to_string(::getpid()));
  std::atexit(remove_data);
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  const fs::path source = g_dir / "source", copies = g_dir / "cp", data = g_dir / "data";
  fs::create_directories(source);
  fs::create_directories(copies);
  fs::create_directories(data);
  std::vector<fs::path> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(source / ("shot " + std::to_string(i) + ".png"));
    make_picture(files.back(), i);
  }
  const std::string q_source = "'" + source.string() + "'";
  shell("sync; cat " + q_source + "/*.png > /dev/null");

  auto db = std::shared_ptr<db::Db>(value_of(db::Db::open(data / "catalog.db")));
  auto new_map = [&](const std::string& name) {
    return value_of(db->with([&](db::Conn& c) {
      return db::upsert_map_by_filename(c, name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }));
  };

  // (a) The reference copies and hashes; ours also syncs every picture.
  double reference = shell("cp " + q_source + "/*.png '" + copies.string() + "'/ && sha256sum " + q_source +
                           "/*.png > /dev/null");
  shell("sync");
  const int64_t map = new_map("Added.pugc");
  auto t = Clock::now();
  for (const auto& f : files) {
    value_of(screenshots::add_screenshot_from_file(*db, data / "screenshots", map, f, db::ScreenshotOrigin::External));
  }
  double added = elapsed(t);
  std::printf("(a) %d pictures of 5 MiB added %7.3f s   cp + sha256sum %7.3f s   ratio %.2fx (goal <= 1.5x: %s)\n",
              kFiles, added, reference, added / reference, verdict(added / reference <= 1.5));

  // (b) 500 rows of one map, listed as the command answers them.
  const int64_t listed = new_map("Listed.pugc");
  value_of(db->with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(auto tx, c.begin());
    for (int i = 0; i < kListed; ++i) {
      VT_TRY(c.run("INSERT INTO screenshots (map_id, path, is_primary, position, fit) VALUES (?1, ?2, ?3, ?4, ?5)",
                   listed, (data / "screenshots" / std::to_string(listed) / (std::to_string(i) + ".png")).string(),
                   i == 0, i, i % 3 == 0 ? std::optional<std::string_view>("fill") : std::nullopt));
    }
    return tx.commit();
  }));
  AppState state;
  state.db = db;
  state.data_dir = data;
  const command::Args args("list_screenshots", nlohmann::json{{"mapId", listed}});
  std::vector<double> command_runs, select_runs;
  std::size_t sink = 0;
  for (int run = 0; run < kListRuns; ++run) {
    t = Clock::now();
    auto answer = value_of(pictures::commands::list_screenshots(state, args));
    sink += answer.data.size();
    command_runs.push_back(elapsed(t));

    t = Clock::now();
    value_of(db->with([&](db::Conn& c) -> Status {
      VT_TRY_ASSIGN(auto st, c.prepare("SELECT id, map_id, path, is_primary, origin, added_at, fit FROM screenshots "
                                       "WHERE map_id = ?1 ORDER BY position, id",
                                       listed));
      return st.each([&](db::Stmt& r) { sink += r.col_text(2).size() + r.col_text(5).size(); });
    }));
    select_runs.push_back(elapsed(t));
  }
  const double cmd = median(command_runs), raw = median(select_runs);
  std::printf("(b) list_screenshots of %d pictures %8.3f ms   raw SELECT %8.3f ms   ratio %.2fx (goal <= 2x: %s)\n",
              kListed, cmd * 1e3, raw * 1e3, cmd / raw, verdict(cmd / raw <= 2));
  return sink == 0;
}

// `analyze_cleanup` (the analysis and its JSON text) next to `list_local_maps`
// (the library query and its JSON text) of the same catalog, on generated
// libraries of 1,000 and 10,000 maps: realistic names, half of the maps
// without a category, a fifth with an untidy file name, and one map in twenty
// a version, a duplicate, a fix or a variant of another. The two commands are
// called alternately, through their handlers, nine times each.
// Goals: within 3x of the listing at 10,000 maps; at most 12x the time for
// ten times the maps.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "catalog_bench_support.hpp"
#include "cleanup/commands.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "db/db.hpp"
#include "maps/commands.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using bench::must;

namespace {

struct Figures {
  double listing = 0, analysis = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures measure(const fs::path& dir, int n) {
  AppState state;
  state.db = std::shared_ptr<db::Db>(must(db::Db::open(dir / ("catalog-" + std::to_string(n) + ".db"))));
  bench::fill_library(*state.db, n, bench::LibraryShape::cleanup(20));
  const command::Args none("bench", nlohmann::json::object());

  std::vector<double> listing, analysis;
  std::size_t listing_bytes = 0;
  std::string answer;
  for (int run = 0; run < 9; ++run) {
    listing.push_back(bench::median_ms(1, [&](int) { listing_bytes = must(maps::commands::list_local_maps(state, none)).data.size(); }));
    analysis.push_back(bench::median_ms(1, [&](int) { answer = must(cleanup::commands::analyze_cleanup(state, none)).data; }));
  }
  // The work was done: the answer holds rows of every list.
  const auto a = nlohmann::json::parse(answer);
  std::map<std::string, int> kinds;
  for (const auto& g : a["groups"]) ++kinds[g["kind"].get<std::string>()];
  std::printf("%6d maps: %zu installed, %zu name rows, %zu category rows (%zu suggested), %zu group rows "
              "(%d version, %d duplicate, %d fix, %d variant)\n",
              n, a["mapCount"].get<std::size_t>(), a["names"].size(), a["categories"].size(),
              static_cast<std::size_t>(std::count_if(a["categories"].begin(), a["categories"].end(),
                                                     [](const auto& r) { return !r["suggested"].is_null(); })),
              a["groups"].size(), kinds["version"], kinds["duplicate"], kinds["fix"], kinds["variant"]);
  if (a["names"].empty() || a["categories"].empty() || kinds.size() < 4) {
    std::fprintf(stderr, "the analysis found nothing: the generated library is wrong\n");
    std::exit(1);
  }
  Figures f{median(listing), median(analysis)};
  std::printf("%6d maps: list_local_maps %7.1f ms (%zu bytes)   analyze_cleanup %7.1f ms (%zu bytes)   ratio %.2fx\n", n,
              f.listing, listing_bytes, f.analysis, answer.size(), f.analysis / f.listing);
  return f;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("vantrel-cleanup-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::printf("medians of 9 alternated runs (shared machine: figures vary with its load)\n");
  const Figures small = measure(dir, 1000);
  const Figures large = measure(dir, 10000);
  const double ratio = large.analysis / large.listing, growth = large.analysis / small.analysis;
  std::printf("growth 1,000 → 10,000 maps: analyze_cleanup %.1fx, list_local_maps %.1fx\n", growth,
              large.listing / small.listing);
  std::printf("goals: within 3x of the listing at 10,000 maps (%.2fx, %s), growth ≤ 12x (%s)\n", ratio,
              ratio <= 3 ? "met" : "missed", growth <= 12 ? "met" : "missed");
  fs::remove_all(dir);
  return 0;
}

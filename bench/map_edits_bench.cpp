// `preview_map_name` and `update_map_metadata` on a catalog of 10,000 maps,
// next to one `list_local_maps` (the library query and its JSON) of the same
// catalog, in the same run. Goal: each under a tenth of the listing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalog_bench_support.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "maps/map_edits.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using bench::median_ms;
using bench::must;

int main() {
  fs::path root = fs::temp_directory_path() / ("vantrel-map-edits-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  auto d = must(db::Db::open(root / "catalog.db"));
  const int n = 10000;
  bench::fill_plain_catalog(*d, n);
  auto update = [](int i) {
    db::MapMetadataUpdate u;
    u.display_name = "Edited Name " + std::to_string(i);
    u.creator = "Bob";
    u.tags = {"Fun", "Coop"};
    u.rating = 4;
    u.category = db::CategoryChoice::set("race");
    return u;
  };

  const int runs = 7;
  double list = median_ms(runs, [&](int) {
    auto maps = must(db::list_maps(*d));
    volatile std::size_t size = db::maps_json(maps).size();
    (void)size;
  });
  double preview = median_ms(runs, [&](int i) { must(edits::preview_map_name(*d, 1, update(i))); });
  double save = median_ms(runs, [&](int i) { must(edits::update_map_metadata(*d, 1, update(i))); });

  std::printf("catalog of %d maps, median of %d runs (shared machine: figures vary with its load)\n", n, runs);
  std::printf("list_local_maps          %8.2f ms (reference)\n", list);
  std::printf("preview_map_name         %8.2f ms  ratio %.3f  goal < 0.1\n", preview, preview / list);
  std::printf("update_map_metadata      %8.2f ms  ratio %.3f  goal < 0.1\n", save, save / list);
  fs::remove_all(root);
  return 0;
}

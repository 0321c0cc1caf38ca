// `rename_many` and `empty_trash` over 50 and over 500 maps of a 5,000-map
// library, in the same run. Goals: ten times the maps costs at most twelve
// times the time, and `rename_many` of 500 maps within 3x of the same 500
// renames done by a plain rename(2) loop plus one `list_local_maps`.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "catalog_bench_support.hpp"
#include "cleanup/rename_by_scheme.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "maps/trash.hpp"

using namespace vantrel;
namespace fs = std::filesystem;
using bench::median_ms;
using bench::must;

namespace {

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Maps ids `first`..`first + n - 1` get a display name that asks for a new file name.
void ask_rename(db::Db& d, int first, int n) {
  must(d.with([&](db::Conn& c) {
    return c.run("UPDATE maps SET display_name = 'Renamed ' || id WHERE id >= ?1 AND id < ?2", first, first + n);
  }));
}

// Maps `first`..: their files into _Trash and their rows marked trashed.
void put_in_trash(db::Db& d, const fs::path& ugc, int first, int n) {
  auto g = must(d.lock());
  for (int id = first; id < first + n; ++id) {
    std::string name = must(g->query_text("SELECT filename FROM maps WHERE id = ?1", id));
    fs::rename(ugc / name, ugc / "_Trash" / name);
    must(g->run("UPDATE maps SET status = 'trashed', trashed_at = '2020-01-01T00:00:00Z' WHERE id = ?1", id));
  }
}

}  // namespace

int main() {
  fs::path root = fs::temp_directory_path() / ("vantrel-trash-bench-" + std::to_string(::getpid()));
  fs::path ugc = root / "UGC";
  fs::create_directories(ugc / "_Trash");
  ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);  // the desktop Trash of this run
  auto d = must(db::Db::open(root / "catalog.db"));
  const int n = 5000;
  bench::fill_plain_catalog(*d, n);
  {
    auto g = must(d->lock());
    auto st = must(g->prepare("SELECT filename FROM maps"));
    must(st.each([&](db::Stmt& s) { write(ugc / s.col_text(0), "map " + s.col_text(0)); }));
  }

  auto rename_many = [&](int first, int count) {
    ask_rename(*d, first, count);
    std::vector<int64_t> ids;
    for (int id = first; id < first + count; ++id) ids.push_back(id);
    return median_ms(1, [&](int) { must(cleanup::rename_maps_by_scheme(*d, ugc, ids)); });
  };
  double r50 = rename_many(1, 50);
  double r500 = rename_many(51, 500);
  // The reference: 500 other files renamed by a plain loop, and one listing.
  double plain = median_ms(1, [&](int) {
    auto g = must(d->lock());
    for (int id = 1001; id < 1501; ++id) {
      std::string name = must(g->query_text("SELECT filename FROM maps WHERE id = ?1", id));
      fs::rename(ugc / name, ugc / ("plain " + name));
    }
  });
  double list = median_ms(1, [&](int) {
    auto maps = must(db::list_maps(*d));
    volatile std::size_t size = db::maps_json(maps).size();
    (void)size;
  });

  put_in_trash(*d, ugc, 2001, 50);
  double t50 = median_ms(1, [&](int) { must(trash::empty_trash(*d, ugc, root / "screenshots")); });
  put_in_trash(*d, ugc, 2101, 500);
  double t500 = median_ms(1, [&](int) { must(trash::empty_trash(*d, ugc, root / "screenshots")); });

  std::printf("library of %d maps, one run each (shared machine: figures vary with its load)\n", n);
  std::printf("rename_many   50 maps %8.1f ms, 500 maps %8.1f ms  growth %.1fx  goal <= 12x\n", r50, r500, r500 / r50);
  std::printf("empty_trash   50 maps %8.1f ms, 500 maps %8.1f ms  growth %.1fx  goal <= 12x\n", t50, t500, t500 / t50);
  std::printf("rename_many 500 against 500 plain renames (%.1f ms) + one listing (%.1f ms): %.2fx  goal <= 3x\n", plain,
              list, r500 / (plain + list));
  fs::remove_all(root);
  return 0;
}

// A single rename and a version activation on a catalog of 10,000 maps, next
// to one `list_local_maps` (the library query and its JSON) of the same
// catalog, in the same run. Goal: each under a tenth of the listing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalog_bench_support.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "library/hash.hpp"
#include "maps/rename.hpp"
#include "maps/version_files.hpp"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

using bench::median_ms;
using bench::must;

// Creates the parent folders first, since an ofstream only creates the file itself. The stream is
// a temporary, so it is flushed and closed at the end of the statement, before the bytes are
// needed on disk.
void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

int main() {
  fs::path root = fs::temp_directory_path() / ("vantrel-map-files-bench-" + std::to_string(::getpid()));
  fs::path ugc = root / "UGC";
  fs::create_directories(ugc);
  auto d = must(db::Db::open(root / "catalog.db"));
  const int n = 10000;
  bench::fill_plain_catalog(*d, n);

  // Map 1 gets a real file and a kept older version.
  std::string current = must(d->with([](db::Conn& c) { return c.query_text("SELECT filename FROM maps WHERE id = 1"); }));
  // The name comes from the catalog row, so the file on disk and the row for map 1 agree.
  write(ugc / current, "CURRENT BYTES");
  write(ugc / "_Archive" / "Old [0.9].pugc", "OLD BYTES");
  // The hash of the bytes just written goes into both the version row and, below, the map row, so
  // catalog and disk describe the same content.
  must(d->with([&](db::Conn& c) {
    return c.run("UPDATE map_versions SET file_hash = ?1 WHERE map_id = 1; ", hash::sha256_hex("CURRENT BYTES"));
  }));
  must(d->with([&](db::Conn& c) -> Status {
    VT_TRY(c.run("UPDATE maps SET file_hash = ?1 WHERE id = 1", hash::sha256_hex("CURRENT BYTES")));
    // This row has a `stored_filename`, which is how the activation loop finds its version. The
    // name matches the file written to `_Archive` above.
    return c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, stored_filename) "
                 "VALUES (1, ?1, '0.9', 'filename', 'Old [0.9].pugc')",
                 hash::sha256_hex("OLD BYTES"));
  }));

  const int runs = 7;
  double list = median_ms(runs, [&](int) {
    auto maps = must(db::list_maps(*d));
    volatile std::size_t size = db::maps_json(maps).size();
    (void)size;
  });
  double rename = median_ms(runs, [&](int) {
    std::string from = must(d->with([](db::Conn& c) { return c.query_text("SELECT filename FROM maps WHERE id = 1"); }));
    // Flips between two names so that source and target always differ: the first run goes from the
    // generated name to "Bench A.pugc", the next from A to B, then back to A. The name lookup is
    // part of the measured time.
    std::string to = from == "Bench A.pugc" ? "Bench B.pugc" : "Bench A.pugc";
    must(rename::rename_map_file(*d, ugc, 1, from, to, db::RenameSource::SmartRename));
  });
  double activate = median_ms(runs, [&](int) {
    // Looked up anew in each run, because an activation can change which version row has a stored
    // file. The query counts towards the time.
    int64_t kept = must(d->with([](db::Conn& c) {
      return c.query_int("SELECT id FROM map_versions WHERE map_id = 1 AND stored_filename IS NOT NULL LIMIT 1");
    }));
    must(versions::activate_map_version(*d, ugc, kept));
  });

  std::printf("catalog of %d maps, median of %d runs (shared machine: figures vary with its load)\n", n, runs);
  std::printf("list_local_maps          %8.2f ms (reference)\n", list);
  std::printf("rename one map           %8.2f ms  ratio %.3f  goal < 0.1\n", rename, rename / list);
  std::printf("activate one version     %8.2f ms  ratio %.3f  goal < 0.1\n", activate, activate / list);
  fs::remove_all(root);
  return 0;
}

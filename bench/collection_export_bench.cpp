// Exporting a collection. On a catalog of 2,000 realistic maps with 1,500
// own pictures of ~64 KiB (~95 MiB), measured in one run, alternated,
// medians of 5:
//   (a) `export_collection` of the whole library (build, writing, fsync,
//       read-back, rename) next to `zip -0` of the same pictures and the
//       same manifest (goal: within 2x); each export must hold every map and
//       picture;
//   (b) `preview_collection` of the same choice next to `sha256sum` over the
//       same pictures (goal: within 1.5x; the dialog asks for one on every
//       change of the choice).
// The data live in a temporary folder (VT_BENCH_DIR overrides it).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "collection_bench_support.hpp"
#include "collections/collection.hpp"
#include "collections/collection_read.hpp"
#include "db/db.hpp"
#include "db/screenshots.hpp"

namespace fs = std::filesystem;
namespace collection = vantrel::collection;
using vantrel::bench::must;

namespace {

constexpr std::size_t kMaps = 2000, kPictures = 1500;
constexpr int kRuns = 5;

// The catalog: every map with the members a collection carries, two
// pictures on each of the first 750.
std::vector<fs::path> fill_catalog(vantrel::db::Db& db, const fs::path& pictures) {
  std::vector<fs::path> files;
  auto guard = must(db.lock());
  auto& c = guard.conn();
  auto tx = must(c.begin());
  for (std::size_t i = 0; i < kMaps; ++i) {
    const auto m = bench::realistic_map(i);
    must(c.run("INSERT INTO maps (filename, display_name, creator, version, status, notes, rating, tags, file_hash, "
               "file_size, source_url) VALUES (?1, ?2, ?3, ?4, 'installed', ?5, ?6, ?7, ?8, ?9, ?10)",
               *m.original_filename, m.name, m.creator, m.version, m.notes, m.rating,
               std::string(R"(["fun","night","squad"])"), m.versions[0].sha256, m.file_size, m.source_url));
    const int64_t id = c.last_insert_rowid();
    for (std::size_t k = 0; k < 2 && files.size() < kPictures; ++k) {
      const std::size_t n = files.size();
      const bool jpeg = n % 3 == 0;
      files.push_back(pictures / ("shot-" + std::to_string(n) + (jpeg ? ".jpg" : ".png")));
      std::ofstream(files.back(), std::ios::binary) << bench::picture_bytes(bench::picture_size(n), n + 1, jpeg);
      must(vantrel::db::insert_screenshot(c, id, files.back().string(), vantrel::db::ScreenshotOrigin::Own));
    }
  }
  must(tx.commit());
  return files;
}

}  // namespace

int main() {
  const fs::path dir = bench::make_scratch("collection-export-bench", 800u << 20);
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  auto db = must(vantrel::db::Db::open(dir / "catalog.db"));
  const std::vector<fs::path> files = fill_catalog(*db, pictures);
  const collection::Selection library{collection::Selection::Kind::Library, {}};

  // The reference zips what the export writes: the manifest and the pictures.
  const auto built = must(collection::preview_collection(*db, library));
  std::ofstream(pictures / "manifest.json") << built.manifest_text;
  {
    std::ofstream list(dir / "files.txt");
    list << "manifest.json\n";
    for (const auto& f : files) list << f.filename().string() << "\n";
  }
  const std::string zip_cmd = "cd '" + pictures.string() + "' && rm -f '" + (dir / "ref.zip").string() +
                              "' && zip -0 -q '" + (dir / "ref.zip").string() + "' -@ < '" +
                              (dir / "files.txt").string() + "'";
  const std::string sum_cmd = "cd '" + pictures.string() + "' && grep -v manifest.json '" +
                              (dir / "files.txt").string() + "' | xargs sha256sum > /dev/null";

  std::vector<double> ours, zip, preview, sums;
  for (int i = 0; i < kRuns; ++i) {
    auto t = bench::Clock::now();
    auto exported = must(collection::export_collection(*db, library, "Everything", "Ann", dir / "out.vantrel"));
    ours.push_back(bench::seconds_since(t));
    if (exported.manifest.maps.size() != kMaps || exported.pictures.size() != kPictures || exported.missing_images)
      bench::fail("the export left something out");
    zip.push_back(bench::time_command(zip_cmd));

    t = bench::Clock::now();
    auto previewed = must(collection::preview_collection(*db, library));
    preview.push_back(bench::seconds_since(t));
    if (previewed.pictures.size() != kPictures) bench::fail("the preview left pictures out");
    sums.push_back(bench::time_command(sum_cmd));
  }
  std::printf("library: %zu maps, %zu pictures, file %.1f MiB\n", kMaps, kPictures,
              static_cast<double>(fs::file_size(dir / "out.vantrel")) / (1 << 20));
  const double a = bench::median(ours), b = bench::median(zip), c = bench::median(preview), d = bench::median(sums);
  std::printf("(a) export_collection %.3f s, zip -0 %.3f s: %.2fx (goal within 2x: %s)\n", a, b, a / b,
              bench::verdict(a <= 2 * b));
  std::printf("(b) preview_collection %.3f s, sha256sum %.3f s: %.2fx (goal within 1.5x: %s)\n", c, d, c / d,
              bench::verdict(c <= 1.5 * d));
  return 0;
}

// Reading a collection file. Measured in one run:
//   (a) `read_collection` of a realistic collection of ~95 MiB (2,000 maps,
//       1,500 pictures stored, the manifest deflated, as the export writes
//       it) next to `unzip -t` of the same file, alternated, medians of 7
//       (goal: within 1.5x); each read must give every map and picture;
//   (b) the peak memory above the resting size while refusing the hostile
//       files deep-json, manifest-bomb and total-bomb (goal: under 64 MiB
//       each), with picture-bomb and a manifest full of empty tags beside them.
// The data live in a temporary folder (VT_BENCH_DIR overrides it).
#include <cstdio>
#include <string>
#include <vector>

#include "collection_bench_support.hpp"
#include "collections/collection_read.hpp"
#include "core/language.hpp"

using vantrel::Lang;
namespace collection_read = vantrel::collection_read;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaps = 2000, kPictures = 1500;
constexpr int kRuns = 7;

fs::path source_dir() {
  const char* root = std::getenv("VANTREL_SOURCE_DIR");
  return root ? fs::path(root) : fs::path(VANTREL_BENCH_SOURCE_DIR);
}

double time_read(const fs::path& file) {
  auto t = bench::Clock::now();
  auto read = bench::must(collection_read::read_collection(file));
  const double s = bench::seconds_since(t);
  if (read.manifest.maps.size() != kMaps || read.images.size() != kPictures || !read.warnings.empty())
    bench::fail("the read did not give the whole collection");
  return s;
}

// A manifest that is one map with as many empty tags as 4 MiB hold.
std::string tag_bomb() {
  std::string tags = "[\"\"";
  while (tags.size() < (4u << 20) - 400) tags += ",\"\"";
  tags += "]";
  std::string text = R"({"format":"vantrel-collection","formatVersion":1,"id":"x","title":"t","createdAt":"","appVersion":"",)"
                     R"("scope":"library","categories":[],"playlists":[],"maps":[{"key":"m1","name":"n","versions":[],)"
                     R"("images":[],"tags":)" +
                     tags + "}]}";
  return text;
}

}  // namespace

// In a fresh process (`--refuse <file>` or `--tags`): the peak above rest.
int measure(int argc, char** argv) {
  double mib = 0;
  if (std::string(argv[1]) == "--tags") {
    const std::string bomb = tag_bomb();
    mib = bench::peak_mib_above_rest([&] { (void)collection_read::parse_manifest(bomb); });
  } else if (argc == 3) {
    mib = bench::peak_mib_above_rest([&] {
      if (collection_read::read_collection(argv[2])) std::_Exit(3);
    });
  }
  std::printf("%.2f\n", mib);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1) return measure(argc, argv);
  vantrel::set_lang(Lang::En);
  const fs::path dir = bench::make_scratch("collection-read-bench", 400u << 20);
  const fs::path file = dir / "realistic.vantrel";
  bench::write_realistic_collection(file, kMaps, kPictures);
  std::printf("collection: %.1f MiB, %zu maps, %zu pictures\n", static_cast<double>(fs::file_size(file)) / (1 << 20),
              kMaps, kPictures);

  std::vector<double> ours, unzip;
  time_read(file);  // both sides read a file in the page cache
  for (int i = 0; i < kRuns; ++i) {
    ours.push_back(time_read(file));
    unzip.push_back(bench::time_command("unzip -tqq '" + file.string() + "' >/dev/null"));
  }
  const double a = bench::median(ours), b = bench::median(unzip);
  std::printf("(a) read_collection %.3f s, unzip -t %.3f s: %.2fx (goal within 1.5x: %s)\n", a, b, a / b,
              bench::verdict(a <= 1.5 * b));

  std::printf("(b) peak memory above rest while refusing:\n");
  bool met = true;
  for (const char* name : {"deep-json", "manifest-bomb", "total-bomb", "picture-bomb"}) {
    const fs::path p = source_dir() / "tests/collections/hostile" / (std::string(name) + ".vantrel");
    const double mib = bench::peak_in_fresh_process("--refuse '" + p.string() + "'");
    const bool goal = std::string(name) != "picture-bomb";
    if (goal) met = met && mib < 64;
    std::printf("    %-14s %6.1f MiB%s\n", name, mib, goal ? "" : "  (for comparison)");
  }
  const double tags = bench::peak_in_fresh_process("--tags");
  std::printf("    %-14s %6.1f MiB  (for comparison: the mapping of a 4 MiB manifest of empty tags)\n", "tag-bomb", tags);
  std::printf("    goal under 64 MiB each: %s\n", bench::verdict(met));
  return 0;
}

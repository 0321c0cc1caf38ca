// The names step of the tidy-up as the wizard applies it: `apply_cleanup_names`
// with 500 choices (new display names, so 500 files get new names) through a
// fresh `vantrel --serve` on libraries of 1,000 and 10,000 scanned maps, in
// one run. Reference, alternated in the same run: the same number of plain
// rename(2) calls on files of the same file system plus one
// `list_local_maps` of the same process. Medians of 5; each round's results
// are checked (every choice ok, its file under its new name).
// Goals: within 3× of the reference; the larger library at most 1.5× the
// smaller.
//
// Run by hand: cleanup_apply_bench [path to vantrel] (default build/src/vantrel).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "serve_support.hpp"

using nlohmann::json;
using vantrel::bench::Folders;
using vantrel::bench::Serving;

namespace {

namespace fs = std::filesystem;
constexpr int kChoices = 500, kRounds = 5;

std::string num(int i) {
  std::string s = std::to_string(i);
  return std::string(5 - s.size(), '0') + s;
}

struct Run {
  double apply_ms = 0, reference_ms = 0;
};

// The chosen maps spread over the library, with this round's names.
json choices_of(const std::vector<int64_t>& ids, int round) {
  json out = json::array();
  for (std::size_t k = 0; k < ids.size(); ++k)
    out.push_back({{"mapId", ids[k]},
                   {"displayName", "Clean " + std::to_string(round) + " " + num(static_cast<int>(k))},
                   {"version", nullptr},
                   {"creator", "Bob"}});
  return out;
}

std::vector<Run> measure(const std::string& bin, const fs::path& root, int maps) {
  Folders f{root / ("lib-" + std::to_string(maps))};
  f.make();
  for (int i = 1; i <= maps; ++i) bench::write_random_file(f.ugc() / ("Map " + num(i) + ".pugc"), 64, i);
  // The reference's files: as many, beside the library on the same file system.
  const fs::path plain = f.root / "plain";
  fs::create_directories(plain);
  for (int i = 0; i < kChoices; ++i) bench::write_random_file(plain / ("a " + num(i) + ".pugc"), 64, 900000 + i);

  Serving s(bin, f);
  s.call("rescan_library");
  std::vector<int64_t> ids;
  {
    json listed = s.call_json("list_local_maps");
    if (static_cast<int>(listed.size()) != maps) bench::fail("scan found " + std::to_string(listed.size()));
    const std::size_t step = listed.size() / kChoices;
    for (int k = 0; k < kChoices; ++k) ids.push_back(listed[k * step]["id"].get<int64_t>());
  }

  std::vector<Run> runs;
  for (int round = 0; round < kRounds; ++round) {
    Run r;
    std::string answer;
    r.apply_ms = s.timed("apply_cleanup_names", {{"choices", choices_of(ids, round)}, {"newPass", true}}, &answer);
    json results = json::parse(answer);
    if (static_cast<int>(results.size()) != kChoices) bench::fail("results: " + std::to_string(results.size()));
    for (std::size_t k = 0; k < results.size(); ++k) {
      const std::string want = "Clean " + std::to_string(round) + " " + num(static_cast<int>(k)) + " - Bob.pugc";
      if (!results[k]["ok"].get<bool>() || results[k]["filename"] != want || !fs::exists(f.ugc() / want))
        bench::fail("not applied: " + results[k].dump());
    }

    const char* from = round % 2 == 0 ? "a " : "b ";
    const char* to = round % 2 == 0 ? "b " : "a ";
    auto t = vantrel::bench::Clock::now();
    for (int i = 0; i < kChoices; ++i)
      if (::rename((plain / (from + num(i) + ".pugc")).c_str(), (plain / (to + num(i) + ".pugc")).c_str()) != 0)
        bench::fail("rename in the reference");
    s.call("list_local_maps");
    r.reference_ms = vantrel::bench::ms_since(t);
    runs.push_back(r);
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : "build/src/vantrel";
  const fs::path root = bench::make_scratch("vantrel-cleanup-apply-bench", 256u << 20);
  std::printf("load average at start %.1f (the machine is shared)\n", vantrel::bench::load_average());
  std::vector<double> medians;
  for (int maps : {1000, 10000}) {
    std::vector<Run> runs = measure(bin, root, maps);
    std::vector<double> ours, plain;
    for (const Run& r : runs) {
      ours.push_back(r.apply_ms);
      plain.push_back(r.reference_ms);
    }
    const double a = vantrel::bench::median(ours), ref = vantrel::bench::median(plain);
    medians.push_back(a);
    std::printf("%5d maps: apply_cleanup_names of %d choices %8.1f ms   %d renames + list_local_maps %7.1f ms "
                "(%.2fx, goal <= 3x: %s)\n",
                maps, kChoices, a, kChoices, ref, a / ref, bench::verdict(a / ref <= 3));
  }
  const double growth = medians[1] / medians[0];
  std::printf("10,000 maps against 1,000: %.2fx (goal <= 1.5x: %s)\n", growth, bench::verdict(growth <= 1.5));
  std::printf("load average at end %.1f\n", vantrel::bench::load_average());
  return 0;
}

// The inbox dialog's listing as the interface meets it: `list_inbox_files`
// through a fresh `vantrel --serve` on the rich catalog of 10,000 maps
// (rich_catalog.hpp) with 200 downloads of 20 MiB in the inbox.
//   (a) the first call of a fresh process (every file hashed), 5 runs, each
//       alternated with `openssl dgst -sha256` over the same files on as many
//       processes as the program hashes on threads (`xargs -P`); medians.
//       Goal: within 1.5× of openssl.
//   (b) repeated calls with nothing changed (the hashes and the library's
//       names kept), each followed by a `list_local_maps` of the same
//       process; medians. Goal: under 0.1 of a listing.
// The page cache holds the files for both sides (they were just written and
// read once before the first run). Each answer is checked: 200 files, each
// with its hash.
//
// Run by hand: inbox_listing_bench [path to vantrel] [maps]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "library/hash.hpp"
#include "rich_catalog.hpp"

using namespace vantrel::bench;
using nlohmann::json;

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : "build/src/vantrel";
  const int n = argc > 2 ? std::atoi(argv[2]) : 10000;
  constexpr int kFiles = 200;
  constexpr std::size_t kFileSize = 20u << 20;
  std::printf("load average at start %.1f (the machine is shared)\n", load_average());
  const fs::path root = bench_base() / ("vantrel-inbox-listing-" + std::to_string(getpid()));
  Folders f = rich_catalog(bin, n, root);
  std::string quoted;
  for (int i = 0; i < kFiles; ++i) {
    const fs::path p = f.inbox() / bench_map_name(100000 + i);
    ::bench::write_random_file(p, kFileSize, static_cast<uint64_t>(i) + 1);
    quoted += " '" + p.string() + "'";
  }
  ::bench::time_command("cat" + quoted + " > /dev/null");
  const unsigned threads = vantrel::hash::hashing_threads();
  const std::string openssl = "printf '%s\\0'" + quoted + " | xargs -0 -n 4 -P " + std::to_string(threads) +
                              " openssl dgst -sha256 > /dev/null";

  auto check = [&](const std::string& answer) {
    const json files = json::parse(answer);
    if (files.size() != kFiles) ::bench::fail("listed " + std::to_string(files.size()));
    for (const auto& file : files)
      if (!file["fileHash"].is_string()) ::bench::fail("a file without hash");
  };
  std::vector<double> first, reference;
  for (int run = 0; run < 5; ++run) {
    reference.push_back(::bench::time_command(openssl) * 1000);
    Serving s(bin, f);
    std::string answer;
    first.push_back(s.timed("list_inbox_files", json::object(), &answer));
    check(answer);
  }
  const double a = median(first), r = median(reference);
  std::printf("(a) first list_inbox_files median %.0f ms (%.0f–%.0f); openssl on %u processes %.0f ms; ratio %.2fx "
              "(goal ≤ 1.5×: %s)\n",
              a, *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()), threads,
              r, a / r, met(a / r <= 1.5));

  Serving s(bin, f);
  s.call("list_local_maps");
  s.call("list_inbox_files");
  std::vector<double> again, listings;
  for (int run = 0; run < 9; ++run) {
    std::string answer;
    again.push_back(s.timed("list_inbox_files", json::object(), &answer));
    check(answer);
    listings.push_back(s.timed("list_local_maps"));
  }
  const double b = median(again), l = median(listings);
  std::printf("(b) repeated list_inbox_files median %.1f ms; list_local_maps %.1f ms; %.3f of a listing "
              "(goal < 0.1: %s)\n",
              b, l, b / l, met(b / l < 0.1));
  std::printf("load average at end %.1f\n", load_average());
  fs::remove_all(root);
  return 0;
}

// Copying into the inbox, measured in one run:
//   (a) import_into_inbox of 20 files of 100 MiB next to `cp` of the same
//       files into another folder (goal: within 1.5x);
//   (b) the same-content check of two equal 1 GiB files (a file dropped
//       again) next to `cmp` of the same pair (goal: within 1.5x).
// The page cache is warmed the same way before each side. The import fsyncs
// every copy (nothing half-written survives a crash) and `cp` does not, so
// `cp` followed by `sync` is printed as well.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "inbox/import.hpp"

using namespace bench;

int main() {
  constexpr int kFiles = 20;
  constexpr std::size_t kFileSize = 100u << 20;
  constexpr std::size_t kBigSize = 1u << 30;
  const fs::path dir = make_scratch("vantrel-import-bench", 6ull * kFiles * kFileSize / 2 + 3ull * kBigSize);
  const fs::path drop = dir / "drop", inbox = dir / "inbox", cp_dir = dir / "cp";
  for (const auto& d : {drop, inbox, cp_dir}) fs::create_directories(d);

  std::vector<fs::path> paths;
  std::string quoted;
  for (int i = 0; i < kFiles; ++i) {
    paths.push_back(drop / ("Map " + std::to_string(i) + ".pugc"));
    write_random_file(paths.back(), kFileSize, static_cast<uint64_t>(i) + 1);
    quoted += " '" + paths.back().string() + "'";
  }
  const std::string warm = "cat" + quoted + " > /dev/null";

  time_command(warm);
  double cp = time_command("cp" + quoted + " '" + cp_dir.string() + "'");
  time_command("sync");
  fs::remove_all(cp_dir);
  fs::create_directories(cp_dir);
  time_command(warm);
  double cp_sync = time_command("cp" + quoted + " '" + cp_dir.string() + "' && sync");

  time_command(warm);
  auto t = Clock::now();
  auto r = must(vantrel::inbox::import_into_inbox(inbox, paths));
  double import = seconds_since(t);
  if (r.copied.size() != paths.size()) fail("import copied " + std::to_string(r.copied.size()) + " files");
  std::printf("(a) import of %d x 100 MiB %7.3f s   cp %7.3f s (%.2fx, goal <= 1.5x: %s)   cp + sync %7.3f s (%.2fx)\n",
              kFiles, import, cp, import / cp, verdict(import / cp <= 1.5), cp_sync, import / cp_sync);
  fs::remove_all(cp_dir);
  fs::remove_all(inbox);
  fs::create_directories(inbox);

  // (b) The file dropped again: equal sizes, so every byte is compared.
  const fs::path a = drop / "big.pugc", b = inbox / "big.pugc";
  write_random_file(a, kBigSize, 99);
  fs::copy_file(a, b);
  const std::string pair = " '" + a.string() + "' '" + b.string() + "'";
  time_command("cat" + pair + " > /dev/null");
  double cmp = time_command("cmp" + pair);
  t = Clock::now();
  bool same = must(vantrel::inbox::same_content(a, b));
  double check = seconds_since(t);
  if (!same) fail("the equal files compared as different");
  std::printf("(b) same-content check of 1 GiB %7.3f s   cmp %7.3f s (%.2fx, goal <= 1.5x: %s)\n", check, cmp,
              check / cmp, verdict(check / cmp <= 1.5));
  return 0;
}

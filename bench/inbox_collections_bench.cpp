// The inbox's collection files as the inbox tab polls them every 5 s: the
// listing over a folder of 30 unchanged collection files (~2.5 MiB each, beside
// 200 map files) with its summary cache warm, next to a plain listing of the
// same folder with one lstat per entry, alternated, medians of 31
// (goal: within 3x). It checks that no file was read again.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_must.hpp"
#include "collection_bench_support.hpp"
#include "collections/inbox_collections.hpp"
#include "db/db.hpp"

using namespace bench;
using vantrel::bench::must;

namespace {

// readdir and one lstat per entry: what any listing of the folder costs.
std::size_t plain_listing(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) fail("cannot list " + folder.string());
  std::size_t regular = 0;
  while (const dirent* e = ::readdir(dir)) {
    struct stat st {};
    if (::lstat((folder / e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++regular;
  }
  ::closedir(dir);
  return regular;
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-inbox-collections-bench", 200u << 20);
  const fs::path inbox = dir / "inbox";
  fs::create_directories(inbox);
  for (int i = 0; i < 30; ++i)
    write_realistic_collection(inbox / ("shared " + std::to_string(i) + ".vantrel"), 60, 40);
  for (int i = 0; i < 200; ++i) write_random_file(inbox / ("Map " + std::to_string(i) + ".pugc"), 4096, i);
  auto db = must(vantrel::db::Db::open(dir / "catalog.db"));
  const std::vector<vantrel::inbox::InboxFolder> folders{{vantrel::inbox::FolderKind::Downloads, inbox}};

  vantrel::collection::SummaryCache cache;
  auto first_start = Clock::now();
  auto first = must(vantrel::collection::list_inbox_collections(*db, folders, cache));
  const double first_s = seconds_since(first_start);
  if (first.size() != 30 || cache.reads() != 30) fail("the first listing did not read the 30 files");
  for (const auto& c : first)
    if (c.error || c.maps != 60) fail("a collection was not read: " + c.filename);

  std::vector<double> listing, plain;
  for (int r = 0; r < 31; ++r) {
    auto t = Clock::now();
    auto again = must(vantrel::collection::list_inbox_collections(*db, folders, cache));
    listing.push_back(seconds_since(t));
    if (again.size() != 30) fail("a repeated listing lost files");
    t = Clock::now();
    if (plain_listing(inbox) != 230) fail("the plain listing miscounted");
    plain.push_back(seconds_since(t));
  }
  if (cache.reads() != 30) fail("an unchanged file was read again");
  const double l = median(listing), p = median(plain), ratio = l / p;
  std::printf("first listing (30 files read): %.1f ms\n", first_s * 1e3);
  std::printf("repeated listing: %.3f ms, plain readdir + lstat: %.3f ms, ratio %.2f (goal within 3x: %s); "
              "files read again: 0\n",
              l * 1e3, p * 1e3, ratio, verdict(ratio <= 3.0));
  remove_scratch();
  return 0;
}

// The inbox listing and the name proposal on a catalog of 10,000 maps and an
// inbox of 200 files of 20 MiB, measured in one run:
//   (a) the first listing (every file hashed) next to `sha256sum` and
//       `openssl dgst -sha256` over the same files (goal: no slower than
//       openssl);
//   (b) a repeated listing, every hash from the cache (goal: reads no map
//       file, within 1.5x of list_local_maps on the same catalog);
//   (c) parse_inbox_filename, which the dialog calls after each pause in
//       typing (goal: within 1.5x of list_local_maps).
// The page cache is warmed before (a), so both sides read from memory.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"
#include "inbox/listing.hpp"
#include "inbox/name_proposal.hpp"

using namespace bench;
using namespace vantrel;

namespace {

const char* kModes[] = {"TDM", "RACE", "ZOMBIE", "GUNGAME", "FFA", "BR", "KNOCKOUT", ""};
const char* kWords[] = {"Sky",    "Arena",  "Desert", "Castle", "Harbor", "Neon",    "Frost",  "Jungle",
                        "Temple", "Canyon", "Metro",  "Island", "Bunker", "Summit",  "Lava",   "Storm",
                        "Ghost",  "Valley", "Factory", "Prison", "Mirage", "Orbit", "Reef",   "Dust"};
const char* kCreators[] = {"Bob", "MapBauer", "xXSniperXx", "Lena", "Kuro", "TheBuilder", "Anna_K", "Dragon"};

std::string map_name(std::mt19937& rng, int i) {
  std::string mode = kModes[rng() % 8];
  std::string name = std::string(kWords[rng() % 24]) + " " + kWords[rng() % 24] + " " + std::to_string(i);
  std::string file = (mode.empty() ? "" : mode + " - ") + name + " v1." + std::to_string(rng() % 9) + " - " +
                     kCreators[rng() % 8] + ".pugc";
  return file;
}

// 10,000 maps, each with its current version row and every third with an
// older one.
void fill(db::Db& d) {
  std::mt19937 rng(7);
  auto g = must(d.lock());
  db::Conn& c = g.conn();
  auto tx = must(c.begin());
  for (int i = 1; i <= 10000; ++i) {
    std::string file = map_name(rng, i);
    std::string hash = std::string(64 - std::to_string(i).size(), 'a') + std::to_string(i);
    must(c.run("INSERT INTO maps (filename, file_hash, file_size, status) VALUES (?1, ?2, 1000, 'installed')", file,
               hash));
    int64_t id = c.last_insert_rowid();
    must(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current, "
               "original_filename) VALUES (?1, ?2, '1.0', 'filename', 1, ?3)",
               id, hash, file));
    if (i % 3 == 0)
      must(c.run("INSERT INTO map_versions (map_id, file_hash, version_label, label_source, is_current) "
                 "VALUES (?1, ?2, '0.9', 'filename', 0)",
                 id, std::string(64 - std::to_string(i).size(), 'b') + std::to_string(i)));
  }
  must(tx.commit());
}

}  // namespace

int main() {
  constexpr int kFiles = 200;
  constexpr std::size_t kFileSize = 20u << 20;
  const fs::path dir = make_scratch("vantrel-listing-bench", uint64_t{kFiles} * kFileSize + (512u << 20));
  const fs::path inbox = dir / "inbox", ugc = dir / "ugc";
  fs::create_directories(inbox);
  fs::create_directories(ugc / "_Archive");
  auto d = must(db::Db::open(dir / "catalog.db"));
  fill(*d);

  std::mt19937 rng(11);
  std::string quoted;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = map_name(rng, 20000 + i);
    write_random_file(inbox / name, kFileSize, static_cast<uint64_t>(i) + 1);
    quoted += " '" + (inbox / name).string() + "'";
  }
  time_command("cat" + quoted + " > /dev/null");
  double sha256sum = time_command("sha256sum" + quoted + " > /dev/null");
  double openssl = time_command("openssl dgst -sha256" + quoted + " > /dev/null");

  const std::vector<inbox::InboxFolder> folders{inbox::InboxFolder{inbox::FolderKind::Downloads, inbox}};
  InboxHashCache cache;
  auto t = Clock::now();
  auto files = must(inbox::list_inbox_files(*d, cache, folders));
  double first = seconds_since(t);
  if (files.size() != kFiles) fail("listed " + std::to_string(files.size()));
  std::printf("(a) first listing %7.3f s   sha256sum %7.3f s (%.2fx)   openssl dgst %7.3f s (%.2fx, goal >= 1x: %s)\n",
              first, sha256sum, sha256sum / first, openssl, openssl / first, verdict(openssl / first >= 1));

  auto best_of = [](int rounds, auto&& f) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      f();
      best = std::min(best, seconds_since(t0));
    }
    return best;
  };
  double local = best_of(5, [&] {
    auto maps = must(db::list_maps(*d));
    if (db::maps_json(maps).empty()) fail("no JSON");
  });
  double repeated = best_of(5, [&] {
    auto again = must(inbox::list_inbox_files(*d, cache, folders));
    if (inbox::inbox_files_json(again).dump().empty()) fail("no JSON");
  });
  std::printf("(b) repeated listing %7.1f ms   list_local_maps %7.1f ms (%.2fx, goal <= 1.5x: %s)\n", repeated * 1e3,
              local * 1e3, repeated / local, verdict(repeated / local <= 1.5));
  double proposal = best_of(5, [&] {
    auto p = must(inbox::parse_inbox_filename(*d, ugc, "TDM - Sky Arena v2 - Bob.pugc", {}));
    if (p.proposed_filename.empty()) fail("no proposal");
  });
  std::printf("(c) parse_inbox_filename %7.1f ms   list_local_maps %7.1f ms (%.2fx, goal <= 1.5x: %s)\n",
              proposal * 1e3, local * 1e3, proposal / local, verdict(proposal / local <= 1.5));
  return 0;
}

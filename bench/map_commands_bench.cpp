// Commands on one map as the interface makes them: through a fresh
// `vantrel --serve` on the rich catalog (rich_catalog.hpp), after the
// listing the page asks for when it opens.
//  (a) `get_local_map`, `preview_map_name`, `update_map_metadata`,
//      `apply_rename_map`, `trash_map`, `restore_map` and
//      `activate_map_version`, each on 7 maps spread over the list, every call
//      followed by a `list_local_maps` of the same process as the reference;
//      medians. Goal: each at most 0.1 of a listing, and at the larger
//      catalog within 2× of its time at the smaller.
//  (b) `empty_trash` of 1,000 maps trashed through `trash_map`, 5 rounds
//      (1,000 new files scanned in after each), against `gio trash` of the
//      same number of files of the same size plus an indexed DELETE of
//      their rows in a copy of the catalog (`sqlite3`), alternated; medians.
//      Goal: within 3× of the reference.
// The work is checked: each command's effect is read back.
//
// Run by hand: map_commands_bench [path to vantrel] [maps …] (default 10000 50000);
// map_commands_bench --generate <path to vantrel> <maps> only makes the catalog.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "rich_catalog.hpp"

using namespace vantrel::bench;
using nlohmann::json;

namespace {

const char* kCommands[] = {"get_local_map", "preview_map_name", "update_map_metadata", "apply_rename_map",
                           "trash_map",     "restore_map",      "activate_map_version"};

struct Figures {
  std::map<std::string, double> median_ms;
  double listing_ms = 0;
};

void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "not done: %s\n", what.c_str());
  std::exit(1);
}

json map_of(Serving& s, int64_t id) { return s.call_json("get_local_map", {{"id", id}}); }

Figures one_map_commands(const std::string& bin, int n) {
  const fs::path root = bench_base() / ("vantrel-map-commands-" + std::to_string(getpid()));
  Folders f = rich_catalog(bin, n, root);
  Serving s(bin, f);
  const json listing = s.call_json("list_local_maps");  // the page's first call
  std::vector<int64_t> installed, with_versions;
  for (const auto& m : listing)
    if (m["status"] == "installed") installed.push_back(m["id"].get<int64_t>());
  std::vector<double> listings;
  std::map<std::string, std::vector<double>> times;
  auto reference = [&] { listings.push_back(s.timed("list_local_maps")); };
  int round = 0;
  for (std::size_t k = 0; round < 7 && k < installed.size(); k += installed.size() / 9 + 1, ++round) {
    const int64_t id = installed[k];
    const json before = map_of(s, id);
    times["get_local_map"].push_back(s.timed("get_local_map", {{"id", id}}));
    reference();
    json update = {{"displayName", "Renamed " + std::to_string(id)},
                   {"creator", before["creator"]},
                   {"version", before["version"]},
                   {"notes", before["notes"]},
                   {"sourceUrl", before["sourceUrl"]},
                   {"summary", before["summary"]},
                   {"description", "Edited in round " + std::to_string(round)},
                   {"rating", 4},
                   {"tags", before["tags"]}};
    std::string proposed;
    times["preview_map_name"].push_back(s.timed("preview_map_name", {{"id", id}, {"update", update}}, &proposed));
    check(proposed.find("Renamed") != std::string::npos, "preview_map_name");
    reference();
    times["update_map_metadata"].push_back(s.timed("update_map_metadata", {{"id", id}, {"update", update}}));
    check(map_of(s, id)["description"] == update["description"], "update_map_metadata");
    reference();
    std::string name;
    times["apply_rename_map"].push_back(s.timed("apply_rename_map", {{"id", id}}, &name));
    check(map_of(s, id)["filename"] == json::parse(name), "apply_rename_map");
    reference();
    times["trash_map"].push_back(s.timed("trash_map", {{"id", id}}));
    check(map_of(s, id)["status"] == "trashed", "trash_map");
    reference();
    times["restore_map"].push_back(s.timed("restore_map", {{"id", id}}));
    check(map_of(s, id)["status"] == "installed", "restore_map");
    reference();
  }
  // Activation: maps with an older version from the merges.
  for (const auto& m : listing) {
    if (times["activate_map_version"].size() >= 7) break;
    const int64_t id = m["id"].get<int64_t>();
    if (m["status"] != "installed") continue;
    const json versions = s.call_json("list_map_versions", {{"mapId", id}});
    if (!versions.is_array() || versions.size() < 2) continue;
    int64_t older = 0;
    for (const auto& v : versions)
      if (!v["isCurrent"].get<bool>()) older = v["id"].get<int64_t>();
    times["activate_map_version"].push_back(s.timed("activate_map_version", {{"versionId", older}}));
    bool now_current = false;
    for (const auto& v : s.call_json("list_map_versions", {{"mapId", id}}))
      if (v["id"].get<int64_t>() == older) now_current = v["isCurrent"].get<bool>();
    check(now_current, "activate_map_version");
    reference();
  }
  Figures out;
  for (const char* c : kCommands) out.median_ms[c] = median(times[c]);
  out.listing_ms = median(listings);
  fs::remove_all(root);
  return out;
}

// (b) one round: 1,000 maps trashed, then emptied; the reference on as many
// files of the same size and a copy of the catalog.
void empty_trash_rounds(const std::string& bin, int n) {
  const fs::path root = bench_base() / ("vantrel-empty-trash-" + std::to_string(getpid()));
  Folders f = rich_catalog(bin, n, root);
  std::vector<double> program, reference;
  int next_file = n;
  for (int round = 0; round < 5; ++round) {
    std::vector<int64_t> ids;
    {
      Serving s(bin, f);
      for (const auto& m : s.call_json("list_local_maps")) {
        if (m["status"] == "installed" && ids.size() < 1000 && m["id"].get<int64_t>() % 3 == round % 3)
          ids.push_back(m["id"].get<int64_t>());
      }
      for (int64_t id : ids) s.call("trash_map", {{"id", id}});
    }
    // The reference first, on copies: files of the same size and the catalog.
    const fs::path copies = root / "reference";
    fs::create_directories(copies);
    std::string files;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const fs::path p = copies / ("copy " + std::to_string(i) + ".pugc");
      std::ofstream(p, std::ios::binary) << "PUGC map " << i;
      files += " '" + p.string() + "'";
    }
    const fs::path db_copy = root / "reference.db";
    const std::string copy_cmd = "sqlite3 '" + f.catalog().string() + "' \"VACUUM INTO '" + db_copy.string() + "'\"";
    if (std::system(copy_cmd.c_str()) != 0) std::exit(1);
    std::string id_list;
    for (int64_t id : ids) id_list += (id_list.empty() ? "" : ",") + std::to_string(id);
    const std::string ref_cmd = "XDG_DATA_HOME='" + (f.root / "data").string() + "' gio trash" + files +
                                " && sqlite3 '" + db_copy.string() + "' 'PRAGMA foreign_keys=ON; DELETE FROM maps WHERE id IN (" +
                                id_list + ")'";
    auto t = Clock::now();
    if (std::system(ref_cmd.c_str()) != 0) std::exit(1);
    reference.push_back(ms_since(t));
    fs::remove(db_copy);
    {
      Serving s(bin, f);
      s.call("list_local_maps");
      std::string out;
      program.push_back(s.timed("empty_trash", json::object(), &out));
      check(json::parse(out)["deleted"].get<uint64_t>() == ids.size(), "empty_trash");
      make_map_files(f.ugc(), next_file, next_file + 1000);
      next_file += 1000;
      s.call("rescan_library");
    }
  }
  const double p = median(program), r = median(reference);
  std::printf("(b) %d maps: empty_trash of 1,000 median %.0f ms (%.0f–%.0f); gio trash + indexed DELETE %.0f ms; "
              "ratio %.2fx (goal ≤ 3×: %s)\n",
              n, p, *std::min_element(program.begin(), program.end()), *std::max_element(program.begin(), program.end()),
              r, p / r, met(p / r <= 3));
  fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : "build/src/vantrel";
  // `--generate <vantrel> <maps>`: only makes the kept rich catalog.
  if (argc == 4 && std::string(argv[1]) == "--generate") {
    const fs::path root = bench_base() / ("vantrel-generate-" + std::to_string(getpid()));
    rich_catalog(argv[2], std::atoi(argv[3]), root);
    fs::remove_all(root);
    return 0;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 50000};
  std::printf("load average at start %.1f (the machine is shared)\n", load_average());
  std::vector<Figures> all;
  for (int n : sizes) {
    Figures fig = one_map_commands(bin, n);
    std::printf("(a) %d maps: list_local_maps median %.1f ms\n", n, fig.listing_ms);
    for (const char* c : kCommands) {
      const double ms = fig.median_ms[c];
      std::printf("    %-22s median %7.2f ms = %.3f of a listing (goal ≤ 0.1: %s)", c, ms, ms / fig.listing_ms,
                  met(ms / fig.listing_ms <= 0.1));
      if (!all.empty())
        std::printf("; %.2f× its time at %d maps (goal ≤ 2×: %s)", ms / all.front().median_ms[c], sizes.front(),
                    met(ms / all.front().median_ms[c] <= 2));
      std::printf("\n");
    }
    all.push_back(fig);
  }
  empty_trash_rounds(bin, sizes.front());
  std::printf("load average at end %.1f\n", load_average());
  return 0;
}

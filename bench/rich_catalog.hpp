#pragma once
// The one catalog the command benchmarks measure on: N tiny map files with
// realistic names scanned by a real `rescan_library`, then given the content
// a user's library has, all through the commands of a `vantrel --serve`:
//   40% of the maps a description (about 600 characters), a summary, a
//       source and a rating, through `update_map_metadata`;
//   25% a picture, through `add_screenshot_bytes` (the first is the thumbnail);
//   a tag on half the maps (`add_map_tag`), 40 favourites (`set_favorite`;
//       the game lists them numbered, so every favourite is a file renamed
//       when the numbering moves),
//   20 playlists of 200 maps (`create_playlist`, `add_to_playlist`);
//   2% of the maps merged into another as its older version
//   (`merge_as_version`), so version rows and archived files exist.
// Generating 50,000 maps takes minutes, so the generated folders are kept
// under VT_BENCH_DIR (default /var/tmp) as rich-<N>/ and copied for each run:
// a run never sees what another run's process cached, only the same files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serve_support.hpp"

namespace vantrel::bench {

inline const char* kBenchModes[] = {"TDM", "RACE", "ZOMBIE", "GUNGAME", "FFA"};
inline const char* kBenchWords[] = {"Sky", "Arena", "Desert", "Castle", "Harbor", "Neon", "Frost", "Jungle",
                                    "Temple", "Canyon", "Metro", "Island", "Bunker", "Summit", "Lava", "Storm"};
inline const char* kBenchCreators[] = {"Bob", "MapBauer", "Lena", "Kuro", "TheBuilder", "Anna_K"};

// The name of map file i: half carry category, version and creator, every
// fiftieth a variant marker, the others only a name.
inline std::string bench_map_name(int i) {
  std::string name = std::string(kBenchWords[i % 16]) + " " + kBenchWords[(i / 16) % 16] + " " + std::to_string(i);
  if (i % 2 == 0)
    name = std::string(kBenchModes[i % 5]) + " - " + name + " v1." + std::to_string(i % 7) + " - " +
           kBenchCreators[i % 6];
  if (i % 50 == 7) name += " [Night]";
  return name + ".pugc";
}

inline void make_map_files(const fs::path& folder, int from, int to) {
  for (int i = from; i < to; ++i) std::ofstream(folder / bench_map_name(i), std::ios::binary) << "PUGC map " << i;
}

// A 1×1 PNG.
inline std::string tiny_png() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
      0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

inline std::string description_of(int i) {
  std::string d = "## " + std::string(kBenchWords[i % 16]) + "\n\n";
  while (d.size() < 600)
    d += "A map for " + std::to_string(2 + i % 14) + " players with " + kBenchWords[(i + d.size()) % 16] +
         " routes, **hidden** spots and a final circle near the " + kBenchWords[(i / 3) % 16] + ". ";
  return d;
}

// Ids of the listing, in list order.
inline std::vector<int64_t> listed_ids(Serving& s) {
  std::vector<int64_t> ids;
  for (const auto& m : s.call_json("list_local_maps")) ids.push_back(m["id"].get<int64_t>());
  return ids;
}

inline void give_content(Serving& s) {
  std::vector<int64_t> ids = listed_ids(s);
  std::sort(ids.begin(), ids.end());
  const std::string png = tiny_png();
  std::vector<int64_t> tagged;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const int64_t id = ids[k];
    if (k % 10 < 4) {
      nlohmann::json update = {{"displayName", nullptr},
                               {"creator", nullptr},
                               {"version", nullptr},
                               {"notes", k % 3 == 0 ? nlohmann::json("Played on " + std::to_string(k % 28 + 1) + " May")
                                                    : nlohmann::json()},
                               {"sourceUrl", "https://example.org/maps/" + std::to_string(id)},
                               {"summary", "A " + std::string(kBenchWords[k % 16]) + " map"},
                               {"description", description_of(static_cast<int>(k))},
                               {"rating", static_cast<int>(k % 6)},
                               {"tags", nlohmann::json::array({"Fun", kBenchWords[k % 16]})}};
      // The record's own names stay: the dialog sends what it shows.
      s.call("update_map_metadata", {{"id", id}, {"update", update}});
    }
    if (k % 4 == 1) s.call_bytes("add_screenshot_bytes", png, {{"Map-Id", std::to_string(id)}});
    if (k % 2 == 0) tagged.push_back(id);
    if (k % (ids.size() / 40 + 1) == 3) s.call("set_favorite", {{"mapId", id}, {"on", true}});
  }
  for (std::size_t at = 0; at < tagged.size(); at += 2000) {
    std::vector<int64_t> part(tagged.begin() + at, tagged.begin() + std::min(tagged.size(), at + 2000));
    s.call("add_map_tag", {{"ids", part}, {"tag", "Squad"}});
  }
  for (int p = 0; p < 20; ++p) {
    const int64_t pid = s.call_json("create_playlist", {{"name", "Playlist " + std::to_string(p + 1)}}).get<int64_t>();
    std::vector<int64_t> members;
    for (std::size_t k = p * 37; k < ids.size() && members.size() < 200; k += 41) members.push_back(ids[k]);
    s.call("add_to_playlist", {{"playlistId", pid}, {"mapIds", members}});
  }
  for (std::size_t k = 11; k + 1 < ids.size(); k += 50) s.call("merge_as_version", {{"keepId", ids[k]}, {"goneId", ids[k + 1]}});
}

inline fs::path bench_base() {
  const char* dir = std::getenv("VT_BENCH_DIR");
  return dir ? fs::path(dir) : fs::path("/var/tmp");
}

// A fresh copy of the rich catalog of `n` maps (made first when missing)
// under `root`.
inline Folders rich_catalog(const std::string& bin, int n, const fs::path& root) {
  const fs::path kept = bench_base() / ("vantrel-rich-" + std::to_string(n));
  if (!fs::exists(kept / "done")) {
    fs::remove_all(kept);
    Folders g{kept};
    g.make();
    make_map_files(g.ugc(), 0, n);
    std::fprintf(stderr, "generating the rich catalog of %d maps in %s …\n", n, kept.c_str());
    auto t = Clock::now();
    {
      Serving s(bin, g);
      s.call("rescan_library");
      give_content(s);
    }
    std::ofstream(kept / "done") << "generated in " << ms_since(t) / 1000 << " s\n";
  }
  fs::remove_all(root);
  fs::create_directories(root.parent_path());
  const std::string cmd = "cp -a '" + kept.string() + "' '" + root.string() + "'";
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  return Folders{root};
}

}  // namespace vantrel::bench

// Reading the bookmarklet's info files, measured in one run:
//   (a) scan_info_files over 500 realistic info files (every tenth near the
//       256 KiB cap) next to reading the same files and running nlohmann's
//       plain `parse` on each (goal: within 3x);
//   (b) one poll of the info list over 50 typical files, as the fill-infos
//       dialog sends every 1.5 s: the scan with the command's cache (the
//       files unchanged since the poll before) and the JSON answer (goal:
//       under 10 ms); the first poll, which reads them all, is printed beside.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.hpp"
#include "inbox/info_files.hpp"

using namespace bench;
using vantrel::inbox::FolderKind;
using vantrel::inbox::InboxFolder;

namespace {

// Makes one info whose address, title and ids follow from n, so the files differ from one another.
// ordered_json keeps the keys in the order they are set here, where plain json would sort them.
std::string info_text(int n, std::size_t description_bytes) {
  nlohmann::ordered_json d;
  d["pugcInfo"] = 1;
  d["site"] = "curseforge";
  d["url"] = "https://www.curseforge.com/pubg-battlegrounds/custom-maps/map-" + std::to_string(n);
  d["title"] = "Map number " + std::to_string(n) + " – Zombie Survival";
  d["creator"] = "Creator " + std::to_string(n % 37);
  d["categories"] = {"Zombie", "Survival", "Team Deathmatch"};
  d["fileIds"] = {5000000 + n, 4000000 + n, 3000000 + n};
  d["fileNames"] = {"Map " + std::to_string(n) + " v1.2.pugc", "Map " + std::to_string(n) + " v1.1.pugc"};
  d["summary"] = "A short text about map " + std::to_string(n) + ".";
  std::string description;
  // One paragraph is 91 bytes, and whole ones are added until the wanted size is reached, so 3,000
  // gives 33 paragraphs or 3,003 bytes. JSON writes each of the 6 line breaks as two bytes:
  // 235,000 gives 2,583 paragraphs, 235,053 bytes in memory but 250,551 in the file, which leaves
  // about 11 KB below the cap for the other fields.
  const std::string para = "## Rules\n\nRun, hide and **survive** until the last circle closes.  \n- item one\n- item two\n\n";
  while (description.size() < description_bytes) description += para;
  d["description"] = description;
  d["mainFile"] = {{"id", 5000000 + n}, {"label", "v1.2"}, {"name", "Map " + std::to_string(n) + " v1.2.pugc"}};
  d["savedAt"] = "2026-01-02T03:04:05.678Z";
  d["images"] = nlohmann::ordered_json::array();
  for (int i = 0; i < 8; ++i)
    d["images"].push_back("https://media.forgecdn.net/attachments/" + std::to_string(900 + n) + "/" +
                          std::to_string(i) + "/shot.png");
  // The cap is held against the finished text, indentation and escapes included, so it can be
  // checked only after the dump.
  std::string text = d.dump(2);
  if (text.size() > vantrel::pugc_info::kMaxInfoBytes) fail("an info of " + std::to_string(text.size()) + " bytes");
  return text;
}

void write_infos(const fs::path& folder, int count, bool with_large) {
  fs::create_directories(folder);
  for (int n = 0; n < count; ++n) {
    // With 500 files, n = 0, 10, ... 490 give 50 large infos beside 450 typical ones.
    std::size_t description = with_large && n % 10 == 0 ? 235000 : 3000;
    // The unnamed stream closes at the end of this statement, so its buffer is written out before
    // a scan reads the folder.
    std::ofstream(folder / ("pugc-info-map-" + std::to_string(n) + ".json")) << info_text(n, description);
  }
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-infos-bench", 200u << 20);
  const fs::path many = dir / "many", poll = dir / "poll";
  write_infos(many, 500, true);
  write_infos(poll, 50, false);
  const std::vector<InboxFolder> many_folders{InboxFolder{FolderKind::Downloads, many}};
  const std::vector<InboxFolder> poll_folders{InboxFolder{FolderKind::Downloads, poll}};

  constexpr int kRounds = 5;
  // Start values far above a real round, so the first round replaces them. The best round is kept
  // because other work on the machine can only add time.
  double scan_best = 1e9, ref_best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    auto t = Clock::now();
    auto entries = vantrel::inbox::scan_info_files(many_folders);
    scan_best = std::min(scan_best, seconds_since(t));
    if (entries.size() != 500) fail("scan found " + std::to_string(entries.size()) + " infos");

    t = Clock::now();
    std::size_t parsed = 0;
    for (const auto& f : fs::directory_iterator(many)) {
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      // Using the result's size keeps the parse from being unused work; each non-empty value
      // counts as one, and broken JSON throws.
      parsed += nlohmann::json::parse(ss.str()).size() > 0;
    }
    ref_best = std::min(ref_best, seconds_since(t));
    if (parsed != 500) fail("reference parsed " + std::to_string(parsed));
  }
  std::printf("(a) scan of 500 infos %7.2f ms   read + plain parse %7.2f ms (%.2fx, goal <= 3x: %s)\n",
              scan_best * 1e3, ref_best * 1e3, scan_best / ref_best, verdict(scan_best / ref_best <= 3));

  double poll_best = 1e9, poll_sum = 0, first = 0;
  constexpr int kPolls = 50;
  // Lives outside the loop so that a poll finds what the one before kept; made inside, it would
  // turn each poll into a first one.
  vantrel::inbox::InfoFileCache cache;
  // Runs 51 polls: round 0 fills the cache and goes only into `first`, and the other 50 make up
  // the sum that is divided by kPolls.
  for (int r = 0; r <= kPolls; ++r) {
    auto t = Clock::now();
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& e : vantrel::inbox::scan_info_files(poll_folders, &cache))
      out.push_back(vantrel::inbox::info_entry_json(e));
    std::string body = out.dump();
    double s = seconds_since(t);
    if (out.size() != 50 || body.empty()) fail("poll listed " + std::to_string(out.size()));
    if (r == 0) {
      first = s;
      continue;
    }
    poll_best = std::min(poll_best, s);
    poll_sum += s;
  }
  double poll_mean = poll_sum / kPolls;
  std::printf("(b) one poll over 50 infos: mean %6.2f ms, best %6.2f ms, first %6.2f ms (goal < 10 ms: %s)\n",
              poll_mean * 1e3, poll_best * 1e3, first * 1e3, verdict(poll_mean < 0.010));
  return 0;
}

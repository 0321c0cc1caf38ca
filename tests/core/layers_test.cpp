// The layers of src/ have no loops: a file includes only from its own layer
// or a lower one, so the foundation never learns of the features it serves
// and no subsystem's handlers (its commands.hpp) reach up into src/app.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Lowest first; the features share one layer and may call each other.
const std::map<std::string, int> kLayer = {
    {"platform", 1}, {"core", 2},     {"naming", 3},      {"db", 4},        {"library", 5},
    {"maps", 5},     {"inbox", 5},    {"pictures", 5},    {"collections", 5}, {"cleanup", 5},
    {"backup", 5},   {"app", 6},      {"shell", 7},
};

struct Include {
  fs::path file;
  std::string target;  // the included path, e.g. "db/db.hpp"
};

// Every `#include "..."` of the source files below `folder`.
std::vector<Include> includes_in(const fs::path& folder) {
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string prefix = "#include \"";
      if (line.rfind(prefix, 0) != 0) continue;
      const auto end = line.find('"', prefix.size());
      if (end != std::string::npos) out.push_back({entry.path(), line.substr(prefix.size(), end - prefix.size())});
    }
  }
  return out;
}

// The top folder of an included path, or "" for an include beside the file.
std::string top_folder(const std::string& target) {
  const auto slash = target.find('/');
  return slash == std::string::npos ? "" : target.substr(0, slash);
}

fs::path source_root() {
  const char* root = std::getenv("VANTREL_SOURCE_DIR");
  return root ? fs::path(root) / "src" : fs::path();
}

}  // namespace

TEST(Layers, NoFileIncludesFromAHigherLayer) {
  const fs::path src = source_root();
  if (src.empty()) GTEST_SKIP() << "VANTREL_SOURCE_DIR not set";
  for (const auto& [folder, layer] : kLayer) {
    if (!fs::exists(src / folder)) continue;
    for (const auto& inc : includes_in(src / folder)) {
      const auto it = kLayer.find(top_folder(inc.target));
      if (it == kLayer.end()) continue;
      EXPECT_LE(it->second, layer) << fs::relative(inc.file, src) << " includes " << inc.target;
    }
  }
}

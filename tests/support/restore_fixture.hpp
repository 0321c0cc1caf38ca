#pragma once
// What the tests of a restore's completion share: a data folder D with a
// library of its own, and a staging folder S beside it laid out as a
// prepared restore leaves it (a catalog with pictures, the interface
// states, ASIDE and READY).
#include <filesystem>
#include <map>
#include <string>

#include "core/folders.hpp"
#include "support/take_over_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

class RestoreFolders {
 public:
  static constexpr const char* kAside = "Before-Restore-2026-12-25";

  explicit RestoreFolders(const fs::path& base = {}) : temp_(base) {}

  fs::path data_home() const { return temp_.path() / "data"; }
  fs::path data_dir() const { return data_home() / std::string(folders::kAppId); }
  fs::path staging() const { return folders::restoring_dir(data_dir()); }
  fs::path aside(const std::string& name = kAside) const { return data_dir() / name; }
  const TempDir& temp() const { return temp_; }

  // D: the library A of `maps` maps with a picture each, its interface
  // state and a file of its own.
  void make_current(int maps = 3) const {
    make_library(data_dir(), maps, 1);
    write_file(data_dir() / "own-notes.txt", "mine");
  }

  // S: the library B of `maps` maps (pictures staged beside the catalog),
  // both interface states, then ASIDE and, with `ready`, READY.
  void stage(int maps = 2, const std::string& aside_text = kAside, bool ready = true) const {
    make_library(staging(), maps, 2);
    write_file(staging() / "restored-ui.json", R"({"pugc-palette":"vikendi"})");
    write_file(staging() / "previous-ui.json", R"({"pugc-palette":"erangel"})");
    write_file(staging() / "ASIDE", aside_text);
    if (ready) write_file(staging() / "READY", "");
  }

 private:
  TempDir temp_;
};

}  // namespace vantrel::test

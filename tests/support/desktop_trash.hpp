#pragma once
// The desktop Trash of a test process: a temporary XDG_DATA_HOME, set once
// before GLib reads it (it reads it only once per process), so that files
// "deleted for good" never reach the real home's Trash.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vantrel::test {

inline const std::filesystem::path& desktop_trash_home() {
  static const std::filesystem::path home = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-trash-home-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    ::setenv("XDG_DATA_HOME", tmpl.c_str(), 1);
    return std::filesystem::path(tmpl);
  }();
  return home;
}

}  // namespace vantrel::test

#pragma once
// The desktop Trash of a test process: a temporary XDG_DATA_HOME, set once
// before GLib reads it (it reads it only once per process), so that files
// "deleted for good" never reach the real home's Trash. Removed when the
// process ends.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vantrel::test {

inline const std::filesystem::path& desktop_trash_home() {
  struct Home {
    std::filesystem::path path;
    Home() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-trash-home-XXXXXX").string();
      if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
      ::setenv("XDG_DATA_HOME", tmpl.c_str(), 1);
      path = tmpl;
    }
    ~Home() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Home home;
  return home.path;
}

}  // namespace vantrel::test

#pragma once
// A fresh temporary folder per test, removed at the end.
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating parent folders.
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);
// The names of the regular files directly in `folder`, sorted; none when it is missing.
std::vector<std::string> file_names_in(const std::filesystem::path& folder);

}  // namespace vantrel::test

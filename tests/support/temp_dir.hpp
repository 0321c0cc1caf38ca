#pragma once
// A fresh temporary folder per test, removed at the end.
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::test {

class TempDir {
 public:
  // Under the system's temporary folder, or under `base` (say /dev/shm for
  // a test whose many fsyncs would only measure the disk).
  explicit TempDir(const std::filesystem::path& base = {});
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
// Bytes that begin as a picture of that type does, then `rest`.
inline std::string png_bytes(const std::string& rest = "") { return std::string("\x89PNG\r\n\x1a\n", 8) + rest; }
inline std::string webp_bytes(const std::string& rest = "") { return std::string("RIFF\0\0\0\0WEBP", 12) + rest; }
// The names of the regular files directly in `folder`, sorted; none when it is missing.
std::vector<std::string> file_names_in(const std::filesystem::path& folder);

}  // namespace vantrel::test

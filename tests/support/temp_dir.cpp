/*
 * Gives tests a uniquely named folder that lives as long as its TempDir, plus whole-file helpers
 * to fill, read back and list it.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>

namespace vantrel::test {

TempDir::TempDir(const std::filesystem::path& base) {
  const auto root = base.empty() ? std::filesystem::temp_directory_path() : base;
  std::string tmpl = (root / "vantrel-test-XXXXXX").string();
  // Replaces the six X's in tmpl in place, so path_ must be taken afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec, a failed removal is ignored rather than thrown out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // An unopenable file yields "", just like an empty one.
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> file_names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  // Directory iteration order is unspecified.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vantrel::test

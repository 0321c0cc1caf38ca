/*
 * Wraps the file calls so that a failed listing or folder creation becomes an Io error carrying
 * the path, while the stat tests turn a failure into false.
 */
#include "library/fs.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/io.hpp"
#include "platform/files.hpp"

namespace vantrel::libfs {
namespace fs = std::filesystem;

Result<std::vector<std::string>> try_list_names(const fs::path& folder) {
  auto entries = platform::list_folder(folder);
  if (!entries) return Error::io(entries.error().code, folder.string());
  std::vector<std::string> out;
  out.reserve(entries.value().size());
  for (auto& e : entries.value()) out.push_back(std::move(e.name));
  return out;
}

std::vector<std::string> list_names(const fs::path& folder) {
  auto r = try_list_names(folder);
  // The error is dropped here, so an empty result does not prove that the folder is empty.
  return r ? std::move(r).value() : std::vector<std::string>{};
}

bool is_file_following(const fs::path& p) {
  struct stat st {};
  // A broken link makes stat fail and so counts as no file.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir_following(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool same_file(const fs::path& a, const fs::path& b) { return platform::same_file(a, b); }

Status create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder leaves `ec` clear, so repeated calls succeed.
  if (ec) return Error::io(ec.value(), folder.string());
  return {};
}

Status move_noreplace(const fs::path& from, const fs::path& to) {
  return io::move_noreplace(from, to);
}

}  // namespace vantrel::libfs

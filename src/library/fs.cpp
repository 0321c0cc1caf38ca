#include "library/fs.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/io.hpp"
#include "platform/files.hpp"

namespace vantrel::libfs {
namespace fs = std::filesystem;

Result<std::vector<std::string>> try_list_names(const fs::path& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return Error::io(errno, folder.string());
  std::vector<std::string> out;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    out.emplace_back(e->d_name);
  }
  int err = errno;
  ::closedir(d);
  if (err != 0) return Error::io(err, folder.string());
  return out;
}

std::vector<std::string> list_names(const fs::path& folder) {
  auto r = try_list_names(folder);
  return r ? std::move(r).value() : std::vector<std::string>{};
}

bool is_file_following(const fs::path& p) {
  struct stat st {};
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
  if (ec) return Error::io(ec.value(), folder.string());
  return {};
}

Status move_noreplace(const fs::path& from, const fs::path& to) {
  return io::move_noreplace(from, to);
}

}  // namespace vantrel::libfs

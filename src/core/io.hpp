#pragma once
// The file layer for the core and above: the platform's calls with their
// failures as Error values (Error::io with the errno, the context as its
// description), and the checked join of a file name to its folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/files.hpp"
#include "platform/os_error.hpp"

namespace vantrel::io {

namespace fs = std::filesystem;

inline Error from_platform(platform::OsError e) { return Error::io(e.code, std::move(e.context)); }

inline Status from_platform(platform::OsStatus s) {
  if (s) return {};
  return from_platform(std::move(s).error());
}

template <class T>
Result<T> from_platform(platform::OsResult<T> r) {
  if (r) return std::move(r).value();
  return from_platform(std::move(r).error());
}

// `folder / name` for a name from the catalog, a collection, a backup or
// the page. Refuses, with a user error, an empty name, "." and "..", and any
// name holding "/" or NUL (so also an absolute one).
Result<fs::path> child_path(const fs::path& folder, std::string_view name);
// The same check without a folder, for names stored before they are joined.
Status check_plain_name(std::string_view name);

inline Status move_noreplace(const fs::path& from, const fs::path& to) {
  return from_platform(platform::move_noreplace(from, to));
}
inline Status copy_file_noreplace(const fs::path& from, const fs::path& to) {
  return from_platform(platform::copy_file_noreplace(from, to));
}
inline Status write_file_atomic(const fs::path& path, std::string_view bytes,
                                platform::Replace replace = platform::Replace::Yes) {
  return from_platform(platform::write_file_atomic(path, bytes, replace));
}
inline Status remove_file(const fs::path& path) { return from_platform(platform::remove_file(path)); }
inline Status fsync_dir(const fs::path& dir) { return from_platform(platform::fsync_dir(dir)); }
inline Result<platform::BoundedRead> read_regular_file(const fs::path& path, std::size_t limit,
                                                       platform::Links links = platform::Links::Follow) {
  return from_platform(platform::read_regular_file(path, limit, links));
}
inline Result<std::optional<std::string>> find_case_insensitive(const fs::path& folder, std::string_view name) {
  return from_platform(platform::find_case_insensitive(folder, name));
}
inline Result<std::vector<std::string>> list_names(const fs::path& folder) {
  return from_platform(platform::list_names(folder));
}
inline Status create_folders(const fs::path& folder) { return from_platform(platform::create_folders(folder)); }
Result<std::string> sha256_file(const fs::path& path);
Status move_to_trash(const fs::path& path);

}  // namespace vantrel::io

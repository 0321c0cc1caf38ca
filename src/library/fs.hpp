#pragma once
// The few file operations of the library, on the file layer, with the core's
// error type.
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::libfs {

// Names of a folder's entries in listing order; a folder that cannot be read
// gives none.
std::vector<std::string> list_names(const std::filesystem::path& folder);
// Names of a folder's entries, or the listing error.
Result<std::vector<std::string>> try_list_names(const std::filesystem::path& folder);
// stat (following links) names a regular file.
bool is_file_following(const std::filesystem::path& p);
// stat (following links) names a folder.
bool is_dir_following(const std::filesystem::path& p);
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);
Status create_folders(const std::filesystem::path& folder);
// Never replaces an existing target (an Io error of kind AlreadyExists then).
Status move_noreplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vantrel::libfs

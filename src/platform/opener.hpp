#pragma once
// Hands files, folders and links to the desktop: the file manager over
// D-Bus, else the default application of the URI. Never through a shell.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace vantrel::platform {

// Links go out only with these schemes: http, https, mailto, tel (in any
// letter case), and without control characters or blanks.
bool is_openable_url(std::string_view url);
// The file: URI of an absolute path (percent-encoded); empty when the path
// is relative.
std::string file_uri(const std::filesystem::path& path);
// The argument tuple of org.freedesktop.FileManager1.ShowItems for one
// file, in GVariant text form (for tests and logs).
std::string show_items_arguments(const std::filesystem::path& path);

// Shows the file selected in the file manager; without one, opens its folder.
OsStatus reveal_file(const std::filesystem::path& path);
OsStatus open_folder(const std::filesystem::path& path);
// EINVAL for a link that fails is_openable_url.
OsStatus open_url(std::string_view url);

}  // namespace vantrel::platform

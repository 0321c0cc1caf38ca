#pragma once
// The operating system's own notion of a user's folders: the XDG downloads
// folder (through GLib), the Steam installation and its libraries.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel::platform {

namespace fs = std::filesystem;

// XDG_DOWNLOAD_DIR from user-dirs.dirs, as GLib reads it; nothing when it is
// not configured. GLib reads the process's own environment once.
std::optional<fs::path> xdg_download_dir();

// The home folder from the password database (for a process without HOME).
std::optional<fs::path> passwd_home();

// Where Steam may be installed under `home`, in the order they are tried:
// ~/.steam/root, ~/.steam/steam, ~/.local/share/Steam and the Flatpak
// location. The first two are links as a rule.
std::vector<fs::path> steam_root_candidates(const fs::path& home);
// Steam's installation under `home`: the first candidate that is a folder.
std::optional<fs::path> steam_root(const fs::path& home);

// The library folders listed in a libraryfolders.vdf text: the "path"
// values of its entries (and the bare values of the older format), in file
// order. Malformed text gives what was read up to the fault.
std::vector<fs::path> parse_library_folders(std::string_view vdf);

// Every Steam library under `home`: the installation itself first, then the
// libraries of its steamapps/libraryfolders.vdf, each once.
std::vector<fs::path> steam_libraries(const fs::path& home);

}  // namespace vantrel::platform

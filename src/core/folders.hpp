#pragma once
// The folders every subsystem uses: the data folder, the local data folder,
// the game's UGC folder, the Downloads folder and the restore folder. Each is
// computed from the system and the environment at every call; nothing is
// stored. Tests pass fake Lookups; the overloads without them read the
// process's own environment.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/env.hpp"

namespace vantrel::folders {

namespace fs = std::filesystem;

// Names the program's per-user folders.
inline constexpr std::string_view kAppId = "de.kestrawn.vantrel";
// The identifiers under which earlier releases kept their data, in the order
// the take-over tries them.
inline constexpr std::string_view kFormerAppIds[2] = {"de.kestrawn.quorvik", "de.kestrawn.pugc-toolkit"};

inline constexpr const char* kUgcFolderVar = "QUORVIK_UGC_FOLDER";
inline constexpr std::string_view kDevUgcFolder = ".quorvik-dev-ugc";
inline constexpr std::string_view kCatalogFile = "catalog.db";
// The web view's profile folder inside the local data folder.
inline constexpr std::string_view kWebviewProfileDir = "webview";

// What the rules read of the system.
struct Lookups {
  platform::EnvLookup env;
  // XDG_DOWNLOAD_DIR as configured in user-dirs.dirs.
  std::function<std::optional<fs::path>()> downloads_dir;
  // The Steam libraries under a home folder, the installation first.
  std::function<std::vector<fs::path>(const fs::path& home)> steam_libraries;
  // The home folder of the password database, for a process without HOME.
  std::function<std::optional<fs::path>()> passwd_home;
};
Lookups system_lookups();

// $XDG_DATA_HOME, else ~/.local/share (relative XDG values are ignored).
std::optional<fs::path> roaming_app_data(const Lookups& sys);
// $XDG_STATE_HOME, else ~/.local/state.
std::optional<fs::path> local_app_data(const Lookups& sys);

// The roaming application data joined with the identifier; a Config error
// when no home folder is known.
Result<fs::path> resolve_data_dir(const Lookups& sys);
Result<fs::path> resolve_data_dir();
// The local application data joined with the identifier (the web view's
// profile lives there, never in the data folder).
std::optional<fs::path> resolve_local_data_dir(const Lookups& sys);
std::optional<fs::path> resolve_local_data_dir();

// The game's UGC folder; never fails, need not exist, is never created.
// QUORVIK_UGC_FOLDER (unchanged; empty or not UTF-8 counts as unset); else
// $LOCALAPPDATA/TslGame/Saved/UGC; else the game's folder inside the Proton
// prefix of the first Steam library that has one; else ~/.quorvik-dev-ugc;
// else .quorvik-dev-ugc in the working folder.
fs::path resolve_ugc_folder(const Lookups& sys);
fs::path resolve_ugc_folder();

// XDG_DOWNLOAD_DIR; else $USERPROFILE/Downloads; else $HOME/Downloads; else
// "Downloads" relative to the working folder. Never fails.
fs::path resolve_downloads_dir(const Lookups& sys);
fs::path resolve_downloads_dir();

// The last component of the data folder as text (ill-formed UTF-8 replaced);
// the identifier when the path has none.
std::string data_dir_name(const fs::path& data_dir);
// The sibling named after the data folder with `suffix` appended.
fs::path sibling_with_suffix(const fs::path& data_dir, std::string_view suffix);
// Where a prepared restore waits: the data folder's name + ".restoring".
fs::path restoring_dir(const fs::path& data_dir);
// The lock that lets one start at a time complete a prepared restore: the
// restore folder's name + ".lock" (removed after each completion).
fs::path restore_lock_path(const fs::path& data_dir);
// The lock every running program holds shared on its data folder (the data
// folder's name + ".lock"; the file stays): a restore is completed only
// while nobody holds it.
fs::path data_lock_path(const fs::path& data_dir);
fs::path catalog_path(const fs::path& data_dir);

}  // namespace vantrel::folders

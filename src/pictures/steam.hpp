#pragma once
// Finding the game's Steam screenshots: where to look (a folder the user
// chose, kept in `steam.folder`, else the Steam installation under the home
// folder), which files count as pictures, and the listing for one map,
// newest first, that the picker shows and the preview and import take their
// files from (through the Steam shot table, by id).
//
// Nothing here writes into the folders it reads, and no link is followed
// below a folder that was chosen or found: a link in place of an account
// folder, a picture or a thumbnail counts as nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::steam {

namespace fs = std::filesystem;

// At most this many shots per listing, the newest.
inline constexpr std::size_t kMaxShots = 5'000;

// What a folder holds for the screenshot search.
struct FolderKind {
  enum Kind { SteamFolder, PictureFolder, Neither };
  Kind kind = Neither;
  fs::path folder;  // SteamFolder: the folder; PictureFolder: the one holding the pictures
};

// A PNG or JPEG by its name: the extension after the last dot ("png",
// "jpg", "jpeg", any case of A to Z); a name whose only dot leads has none.
bool is_picture_name(std::string_view name);
// Whether the folder itself holds a picture file (by name; a regular file by
// its own metadata, whatever its size).
bool folder_has_images(const fs::path& folder);
// Steam folder (a real `userdata` folder), else a picture folder (the folder
// itself, then its real `screenshots` folder), else neither. A path that is
// no folder (links followed) is neither.
FolderKind classify_folder(const fs::path& folder);
// userdata/<account>/760/remote/578080/screenshots of each account, each
// step a real folder, in byte order of the account names.
std::vector<fs::path> screenshot_folders(const fs::path& steam_folder);

enum class SteamSource { Chosen, Auto };
// The folders one listing searches.
struct SearchFolders {
  SteamSource source = SteamSource::Auto;
  bool found = false;
  std::vector<fs::path> folders;
};
// From the chosen folder when there is one, else from the first candidate
// that is a folder with a real `userdata` folder; each candidate is tried
// once (one folder reached through two candidates counts once).
SearchFolders choose_folders(const std::optional<std::string>& chosen, const std::vector<fs::path>& candidates);

// The 16 hex digits that stand for a picture in the interface: the start of
// the SHA-256 of its path as text. The same path always gives the same id.
std::string shot_id(const fs::path& picture);

// Every picture of the folders (1 B to 20 MiB, a regular file by its own
// metadata), with its thumbnail and taken time, in the order found.
std::vector<SteamShot> collect_shots(const std::vector<fs::path>& folders);
// Newest first, then greater file name first; equal ones keep their order.
void sort_shots(std::vector<SteamShot>& shots);

struct ListedShot {
  std::string id;
  std::string name;      // the file name as text
  std::string taken_at;  // "%Y-%m-%dT%H:%M:%S"
  bool already_added = false;
};
struct SteamListing {
  SteamSource source = SteamSource::Auto;
  bool found = false;
  bool truncated = false;
  std::vector<ListedShot> shots;
};

// The listing for `map_id` over the chosen folder or the first of the Steam
// `candidates`; on success the table is replaced by its shots. A catalog
// error leaves the table as it was; unreadable files are left out.
Result<SteamListing> list_screenshots(db::Db& db, SteamShots& table, int64_t map_id,
                                      const std::vector<fs::path>& candidates);

// Stores the chosen folder (the text as given) after checking that it is an
// absolute path of a Steam or picture folder; none removes the choice.
Status set_steam_folder(db::Db& db, const std::optional<std::string>& path);

}  // namespace vantrel::steam

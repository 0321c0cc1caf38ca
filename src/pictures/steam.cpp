/*
 * Finds Steam screenshots and builds the listing for one map. In list_screenshots the data runs
 * from the stored folder setting through choose_folders, collect_shots and sort_shots to a cut at
 * kMaxShots, and then each shot left is compared by content with the map's stored pictures. The
 * shots end up in the shared table under their shot_id, swapped in under its mutex, so that an id
 * is enough to find the file later. A folder or file that can't be read is left out, while a
 * catalog error ends the listing before the table is touched.
 */
#include "pictures/steam.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "core/ordering.hpp"
#include "db/db.hpp"
#include "db/screenshots.hpp"
#include "library/hash.hpp"
#include "pictures/screenshots.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::steam {

namespace {

constexpr std::string_view kSteamFolderKey = "steam.folder";

// Below the Steam folder: userdata/<account>/ then these, each a real folder.
constexpr const char* kScreenshotChain[] = {"760", "remote", "578080", "screenshots"};

// A path with a NUL byte is refused first, because c_str() would end there and another file would
// be looked up: "a\0b" would ask about "a".
std::optional<struct stat> lstat_of(const fs::path& p) {
  struct stat st {};
  if (p.native().find('\0') != std::string::npos || ::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// A folder, links followed (where the user or a Steam root points).
bool is_folder(const fs::path& p) {
  struct stat st {};
  return p.native().find('\0') == std::string::npos && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder by its own metadata: a link to one does not count.
bool is_real_folder(const fs::path& p) {
  auto st = lstat_of(p);
  return st && S_ISDIR(st->st_mode);
}

// The names in a folder in the file system's order; none when it can't be read.
std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> out;
  auto listed = platform::list_folder(folder);
  if (!listed) return out;
  out.reserve(listed.value().size());
  for (auto& e : listed.value()) out.push_back(std::move(e.name));
  return out;
}

std::string text_of(const fs::path& p) { return text::to_valid_utf8(p.native()); }

// The modification time, for shots whose name carries no time; the nanoseconds are cut to the
// clock's own tick.
ordering::ShotTime file_time(const struct stat& st) {
  using namespace std::chrono;
  const auto since = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
  return ordering::shot_time_from_local(system_clock::time_point(duration_cast<system_clock::duration>(since)));
}

// Year, month and day of a day count since 1970-01-01 (proleptic Gregorian).
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Counts from 1 March of year 0 instead, so that a leap day falls at the end of a counted year.
  // Day 0 becomes 719468: era 4, day 135080 of the era, year 369, day 306 of that year, month
  // index 10, which gives 1970-01-01.
  z += 719468;
  // Integer division cuts toward zero, so negative days are shifted to round down: -1 gives era -1
  // and day 146096 of it, not era 0 with a negative day.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term keeps the era's final day,
  // 146096, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index from March (0) to February (11); five months from March on have 153 days.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a counted year but belong to the next calendar year.
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// "%Y-%m-%dT%H:%M:%S", the fraction dropped.
std::string taken_text(const ordering::ShotTime& t) {
  int64_t y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(t.day, y, m, d);
  char buf[48];
  // The second of the day is split here: 45296 gives 12:34:56.
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d, t.second / 3600,
                t.second / 60 % 60, t.second % 60);
  return buf;
}

std::string file_name_text(const fs::path& p) { return text_of(p.filename()); }

// The hash of a shot's bytes, read without following a link; none when it
// can't be read whole.
std::optional<std::string> shot_hash(const fs::path& p) {
  // The file may have changed since it was listed; one that has grown past the limit or is no
  // longer a regular file gives no hash.
  auto read = platform::read_regular_file(p, screenshots::kMaxPictureBytes, platform::Links::Refuse);
  if (!read || read.value().outcome != platform::BoundedRead::Outcome::Read) return std::nullopt;
  return hash::sha256_hex(read.value().bytes);
}

// The map's stored pictures by size, each file hashed at most once and only
// when a shot of its size asks.
class StoredPictures {
 public:
  // Keeps the rows whose path is a regular file now, links followed; a row whose file is missing
  // can't mark a shot as already added.
  explicit StoredPictures(const std::vector<db::Screenshot>& rows) {
    for (const auto& row : rows) {
      struct stat st {};
      if (row.path.find('\0') != std::string::npos || ::stat(row.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        continue;
      // The index of the entry appended on the next line, so this has to come first. Indexes stay
      // valid when files_ grows, pointers would not.
      by_size_[static_cast<uint64_t>(st.st_size)].push_back(files_.size());
      files_.push_back({row.path, std::nullopt, false});
    }
  }

  // Equal size is only the filter, equal SHA-256 decides. A shot with no stored file of its size
  // is answered without being read.
  bool holds(const SteamShot& shot) {
    auto group = by_size_.find(shot.size);
    if (group == by_size_.end()) return false;
    auto hash = shot_hash(shot.path);
    if (!hash) return false;
    for (std::size_t i : group->second) {
      File& f = files_[i];
      if (!f.hashed) {
        // Set before the attempt, so that a file that can't be hashed is not tried again for each
        // further shot.
        f.hashed = true;
        if (auto h = hash::hash_file(f.path)) f.hash = std::move(h).value();
      }
      // A failed hash is an empty optional and equals no text.
      if (f.hash == *hash) return true;
    }
    return false;
  }

 private:
  struct File {
    std::string path;
    std::optional<std::string> hash;  // none: not hashed yet, or it failed
    bool hashed;
  };
  std::vector<File> files_;
  std::map<uint64_t, std::vector<std::size_t>> by_size_;
};

}  // namespace

bool is_picture_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  // Just the last extension counts: "a.png.txt" gives "txt", and "shot." gives an empty one; both
  // are refused.
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == "png" || ext == "jpg" || ext == "jpeg";
}

bool folder_has_images(const fs::path& folder) {
  for (const auto& name : entry_names(folder)) {
    if (!is_picture_name(name)) continue;
    auto st = lstat_of(folder / name);
    if (st && S_ISREG(st->st_mode)) return true;
  }
  return false;
}

// The order decides for a folder that fits twice: with a real `userdata` folder it is a Steam
// folder even if pictures lie beside it. The folder returned can be the `screenshots` folder below
// the one asked about.
FolderKind classify_folder(const fs::path& folder) {
  if (!is_folder(folder)) return {};
  if (is_real_folder(folder / "userdata")) return {FolderKind::SteamFolder, folder};
  if (folder_has_images(folder)) return {FolderKind::PictureFolder, folder};
  const fs::path shots = folder / "screenshots";
  if (is_real_folder(shots) && folder_has_images(shots)) return {FolderKind::PictureFolder, shots};
  return {};
}

std::vector<fs::path> screenshot_folders(const fs::path& steam_folder) {
  std::vector<fs::path> out;
  const fs::path userdata = steam_folder / "userdata";
  if (!is_real_folder(userdata)) return out;
  for (const auto& account : entry_names(userdata)) {
    fs::path p = userdata / account;
    bool real = is_real_folder(p);
    for (const char* step : kScreenshotChain) {
      // One missing or linked step drops the account; the half-built path is not used.
      if (!real) break;
      p /= step;
      real = is_real_folder(p);
    }
    if (real) out.push_back(std::move(p));
  }
  ordering::stable_sort(
      out, [](const fs::path& a, const fs::path& b) { return ordering::path_less(a.native(), b.native()); });
  return out;
}

// A chosen folder is final: if it is gone, the result is Chosen with found false, and the
// candidates are not tried instead.
SearchFolders choose_folders(const std::optional<std::string>& chosen, const std::vector<fs::path>& candidates) {
  SearchFolders out;
  if (chosen) {
    out.source = SteamSource::Chosen;
    const fs::path c = *chosen;
    const FolderKind kind = classify_folder(c);
    switch (kind.kind) {
      case FolderKind::SteamFolder: out.folders = screenshot_folders(kind.folder); break;
      case FolderKind::PictureFolder: out.folders = {kind.folder}; break;
      case FolderKind::Neither:
        // A chosen folder that holds no pictures yet is still searched.
        if (!is_folder(c)) return out;
        out.folders = {is_real_folder(c / "screenshots") ? c / "screenshots" : c};
        break;
    }
    // Also set when a Steam folder has no screenshot folders yet: found tells about the place, not
    // about pictures.
    out.found = true;
    return out;
  }
  // Device and inode identify a folder whatever path or link leads to it.
  std::set<std::pair<dev_t, ino_t>> tried;
  for (const auto& root : candidates) {
    struct stat st {};
    if (root.native().find('\0') != std::string::npos || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      continue;
    if (!tried.insert({st.st_dev, st.st_ino}).second) continue;
    if (!is_real_folder(root / "userdata")) continue;
    // The first match ends the search, even if it yields no screenshot folders.
    out.found = true;
    out.folders = screenshot_folders(root);
    return out;
  }
  return out;
}

// Made from the path and not the content, so a picture keeps its id when its bytes change.
std::string shot_id(const fs::path& picture) { return hash::sha256_hex(text_of(picture)).substr(0, 16); }

std::vector<SteamShot> collect_shots(const std::vector<fs::path>& folders) {
  std::vector<SteamShot> out;
  for (const auto& folder : folders) {
    auto listed = platform::list_folder(folder);
    if (!listed) continue;
    const fs::path thumbs = folder / "thumbnails";
    const bool has_thumbs = is_real_folder(thumbs);
    for (const auto& entry : listed.value()) {
      if (!is_picture_name(entry.name)) continue;
      fs::path path = folder / entry.name;
      auto st = lstat_of(path);
      if (!st || !S_ISREG(st->st_mode)) continue;
      const auto size = static_cast<uint64_t>(st->st_size);
      // Empty files are skipped, and the upper limit is the one for stored pictures, so the list
      // offers none that is already too large.
      if (size < 1 || size > screenshots::kMaxPictureBytes) continue;
      SteamShot shot;
      auto stamped = ordering::shot_time_from_name(entry.name);
      // A time in the name wins over the modification time, which copying a file can change.
      shot.taken = stamped ? *stamped : file_time(*st);
      if (has_thumbs) {
        // A thumbnail is matched by having the same file name as its picture.
        fs::path thumb = thumbs / entry.name;
        auto tst = lstat_of(thumb);
        if (tst && S_ISREG(tst->st_mode)) shot.thumbnail = std::move(thumb);
      }
      shot.path = std::move(path);
      shot.size = size;
      out.push_back(std::move(shot));
    }
  }
  return out;
}

void sort_shots(std::vector<SteamShot>& shots) {
  // The names are compared as the interface shows them.
  std::vector<std::pair<std::string, SteamShot>> keyed;
  keyed.reserve(shots.size());
  // The name is worked out once per shot, not in each comparison. Reading s.path beside
  // std::move(s) is fine: the move itself happens inside emplace_back, after the arguments are
  // evaluated.
  for (auto& s : shots) keyed.emplace_back(file_name_text(s.path), std::move(s));
  ordering::stable_sort(keyed, [](const auto& a, const auto& b) {
    return ordering::shot_less({a.second.taken, a.first}, {b.second.taken, b.first});
  });
  shots.clear();
  for (auto& k : keyed) shots.push_back(std::move(k.second));
}

Result<SteamListing> list_screenshots(db::Db& db, SteamShots& table, int64_t map_id,
                                      const std::vector<fs::path>& candidates) {
  VT_TRY_ASSIGN(auto chosen, db.get_setting(kSteamFolderKey));
  const SearchFolders search = choose_folders(chosen, candidates);

  std::vector<SteamShot> shots = collect_shots(search.folders);
  sort_shots(shots);
  // truncated has to be taken before the resize: 5001 shots set it, 5000 do not.
  SteamListing listing{search.source, search.found, shots.size() > kMaxShots, {}};
  if (listing.truncated) shots.resize(kMaxShots);

  // Done after the cut, so that shots beyond the limit are never hashed.
  VT_TRY_ASSIGN(auto rows, db::list_screenshots_of_map(db, map_id));
  StoredPictures stored(rows);

  std::map<std::string, SteamShot> fresh;
  listing.shots.reserve(shots.size());
  for (auto& shot : shots) {
    // Must come before the next statement, which moves the shot into the table and leaves its path
    // empty or unspecified.
    ListedShot item{shot_id(shot.path), file_name_text(shot.path), taken_text(shot.taken), stored.holds(shot)};
    fresh.insert_or_assign(item.id, std::move(shot));
    listing.shots.push_back(std::move(item));
  }
  {
    // The lock covers just the swap; the slow reading and hashing is over by now, so users of the
    // table hardly wait.
    std::lock_guard hold(table.mutex);
    table.by_id.swap(fresh);
  }
  return listing;  // the old table goes with `fresh`, outside the lock
}

Status set_steam_folder(db::Db& db, const std::optional<std::string>& path) {
  if (!path) return db.set_setting(kSteamFolderKey, std::nullopt);
  // Only a full path: a relative one would depend on the program's working folder.
  if (path->empty() || path->front() != '/' || !is_folder(*path))
    return Error::user("Diesen Ordner gibt es nicht.", "This folder does not exist.");
  // Stricter than choose_folders: a folder without pictures can't be newly chosen, but one that
  // was chosen and emptied later is still searched.
  if (classify_folder(*path).kind == FolderKind::Neither)
    return Error::user(
        "In diesem Ordner liegen weder Steam-Daten („userdata“) noch Bilder. Wähle den Steam-Ordner oder den Ordner "
        "mit deinen Screenshots.",
        "This folder contains neither Steam data (“userdata”) nor images. Choose the Steam folder or the folder with "
        "your screenshots.");
  return db.set_setting(kSteamFolderKey, *path);
}

}  // namespace vantrel::steam

#pragma once
// The orders of the lists the core sorts, in one place, and the one stable
// sort they all go through. Every ordering is stable: entries whose keys are
// equal keep the order they had when the list was built. Texts compare in
// byte order (no case folding, no natural numbers, no locale), paths in path
// order.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::ordering {

// Bottom-up merge sort that only ever calls less(a, b) and takes the right
// element only when less(right, left). It is stable, and even for a
// comparison that is not transitive it finishes and returns every element
// once (std::sort and std::stable_sort promise nothing then).
template <class T, class Less>
void stable_sort(std::vector<T>& v, Less less) {
  const std::size_t n = v.size();
  if (n < 2) return;
  std::vector<T> buf;
  buf.reserve(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    buf.clear();
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid;
      while (i < mid && j < hi) {
        if (less(v[j], v[i]))
          buf.push_back(std::move(v[j++]));
        else
          buf.push_back(std::move(v[i++]));
      }
      while (i < mid) buf.push_back(std::move(v[i++]));
      while (j < hi) buf.push_back(std::move(v[j++]));
    }
    v.swap(buf);
  }
}

// ---- Ways of comparing ----------------------------------------------------

// UTF-8 bytes as unsigned values; a leading part comes first.
int compare_bytes(std::string_view a, std::string_view b);
inline bool bytes_less(std::string_view a, std::string_view b) { return compare_bytes(a, b) < 0; }

// Path order: component by component, where only "/" separates (a backslash
// is part of a name), repeated and trailing separators are skipped and "."
// counts only at the start of a path without root. Kinds compare as root,
// ".", "..", name; names in byte order; a path whose components lead another
// comes first.
int compare_paths(std::string_view a, std::string_view b);
inline bool path_less(std::string_view a, std::string_view b) { return compare_paths(a, b) < 0; }

// ---- The orderings --------------------------------------------------------

// Inbox files and bookmarklet info files: name, then full path as plain
// text, both ascending in byte order.
struct NameAndPath {
  std::string_view name;
  std::string_view path;
};
bool name_then_path_less(const NameAndPath& a, const NameAndPath& b);

// Collection files in the inbox: `modified` descending (newest first).
// Milliseconds since 1970; 0 for a time at or before that moment.
int64_t modified_ms(std::chrono::system_clock::time_point t);
int64_t modified_ms(std::filesystem::file_time_type t);
inline bool newest_first_less(int64_t a, int64_t b) { return a > b; }

// Playlists of a collection (position), installed maps in place (id):
// signed numbers ascending.
inline bool number_less(int64_t a, int64_t b) { return a < b; }

// Active playlists: position, then id, both ascending.
struct PositionAndId {
  int64_t position;
  int64_t id;
};
bool position_then_id_less(const PositionAndId& a, const PositionAndId& b);

// Steam screenshot folders: path order ascending (path_less).

// The time of a Steam screenshot: a local date and time of day with a
// fraction in steps of 100 ns.
struct ShotTime {
  int64_t day = 0;       // days since 1970-01-01 of the local date
  int32_t second = 0;    // second of the day
  int32_t fraction = 0;  // 100 ns steps within the second
  friend bool operator==(const ShotTime&, const ShotTime&) = default;
};
int compare_shot_times(const ShotTime& a, const ShotTime& b);
// A name beginning with a valid 14-digit stamp (YYYYMMDDhhmmss) followed by
// "_" or "."; no fraction.
std::optional<ShotTime> shot_time_from_name(std::string_view file_name);
// A file's last-write time in local time.
ShotTime shot_time_from_local(std::chrono::system_clock::time_point t);
ShotTime shot_time_from_file_time(std::filesystem::file_time_type t);
// Steam screenshots: time, then file name, both descending.
struct ShotKey {
  ShotTime time;
  std::string_view name;
};
bool shot_less(const ShotKey& a, const ShotKey& b);

// Map files of a backup: the entry name ascending in byte order (bytes_less).
// "maps/<file>" for the UGC folder itself, "maps/<sub>/<file>" for a
// status sub-folder.
std::string backup_entry_name(std::string_view sub_folder, std::string_view file_name);

// Entries of a data move's staging folder: "catalog.db" (exactly) last, all
// other names equal.
bool catalog_last_less(std::string_view a, std::string_view b);

// Picture files of a map deleted for good: path order ascending, then every
// run of equal paths reduced to its first entry.
void sort_unique_paths(std::vector<std::string>& paths);

// Game modes proposed by the cleanup: sharing count and map count
// descending, then the game mode ascending in byte order.
struct GameModeCounts {
  int64_t sharing;
  int64_t maps;
  std::string_view mode;
};
bool game_mode_less(const GameModeCounts& a, const GameModeCounts& b);

// Maps to be merged as versions; the first entry is the map that remains.
// A text reads as version numbers when it is not empty and each part
// between "." is one or more decimal digits, optionally after one "+",
// fitting an unsigned 64-bit number.
using VersionNumbers = std::vector<uint64_t>;
// Whether a part may begin with one "+": the cleanup analysis reads "+2" as
// 2, the merge preview of two maps reads it as no number.
enum class PlusSign { Read, NotRead };
std::optional<VersionNumbers> parse_version_numbers(std::string_view text, PlusSign plus = PlusSign::Read);
// Number by number; where one leads the other, the longer is greater.
int compare_version_numbers(const VersionNumbers& a, const VersionNumbers& b);
struct VersionMergeKey {
  std::optional<VersionNumbers> numbers;  // of the version text, else of the label
  std::optional<int64_t> file_time;
  std::optional<std::string> label;
  int64_t id = 0;
};
VersionMergeKey version_merge_key(std::optional<std::string_view> version, std::optional<std::string_view> label,
                                  std::optional<int64_t> file_time, int64_t id, PlusSign plus = PlusSign::Read);
// All four keys descending; numbers count only when both have them, an
// entry with a time or a label comes before one without. Not transitive for
// mixed groups: sort with ordering::stable_sort only.
bool version_merge_less(const VersionMergeKey& a, const VersionMergeKey& b);

// Interface state entries: the key ascending in byte order (bytes_less).

// Numbered maps of a placement preview: number text, then file name, both
// ascending in byte order.
struct NumberedName {
  std::string_view number;
  std::string_view file_name;
};
bool numbered_less(const NumberedName& a, const NumberedName& b);
// The number text of the `n`-th numbered map (from 1): two digits, three
// when more than 99 maps are numbered.
std::string number_text(int64_t n, int64_t numbered_count);

}  // namespace vantrel::ordering

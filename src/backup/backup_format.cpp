/*
 * Supplies what writing and reading a backup share: the description's JSON and timestamp, the
 * refusal messages in German and English, the checks on names inside the archive, and the listing
 * and moving of map files. A BackupInfo passes through info_json, which fixes the key order, into
 * info_pretty, which lays out the text. A path cut by split_path can be judged by is_picture_path,
 * which applies is_safe_name to its parts. The functions keep no state between calls, and failures
 * come back as an Error or inside a Result.
 */
#include "backup/backup_format.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <algorithm>

#include "core/io.hpp"
#include "core/ordering.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::backup {

namespace {

// Counted in characters, not bytes: 200 umlauts pass although they take 400 bytes in UTF-8.
constexpr std::size_t kMaxSafeNameChars = 200;

// The limit as whole units of 2^shift, for the messages ("GB", "MB").
std::string in_units(uint64_t bytes, int shift) { return std::to_string(bytes >> shift); }

// Puts values[n] where the pattern has the digit n in braces. A group whose index has no value
// stays as written; a character below '0' wraps to a huge number in the cast and fails the same
// size test. Inserted values are not scanned again, so a file name that itself contains {0}
// appears literally.
std::string formatted(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (n < values.size()) {
        out += values[n];
        // The loop's own increment takes the third character, so the scan goes on right after the
        // closing brace.
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace

// The ordered type keeps insertion order, so the order of these assignments is the order in the
// output; the plain json type would sort the keys by name. parse_info looks for the same
// spellings, so a renamed key must change in both places.
nlohmann::ordered_json info_json(const BackupInfo& info) {
  nlohmann::ordered_json j;
  j["format"] = info.format;
  j["formatVersion"] = info.format_version;
  j["createdAt"] = info.created_at;
  j["appVersion"] = info.app_version;
  j["schemaVersion"] = info.schema_version;
  j["maps"] = info.maps;
  j["playlists"] = info.playlists;
  j["images"] = info.images;
  j["mapFiles"] = info.map_files;
  j["mapBytes"] = info.map_bytes;
  return j;
}

std::string info_pretty(const BackupInfo& info) {
  std::string out = "{";
  bool first = true;
  // Held in a named variable because items() only refers to the object; a temporary could be
  // destroyed before the loop body runs.
  const nlohmann::ordered_json members = info_json(info);
  for (const auto& [key, value] : members.items()) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += nlohmann::json(key).dump();
    out += ": ";
    // dump() throws on a string that is not valid UTF-8, so created_at and app_version must be
    // UTF-8.
    out += value.dump();
  }
  out += "\n}";
  return out;
}

std::string local_rfc3339(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto since = t.time_since_epoch();
  // Rounding down, not towards zero, keeps the fraction non-negative before 1970 too: -0.25 s
  // becomes second -1 plus 750000000 ns.
  const auto secs = floor<seconds>(since);
  const int64_t nanos = duration_cast<nanoseconds>(since - secs).count();
  const std::time_t whole = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&whole, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out = date;
  if (nanos != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, "%09lld", static_cast<long long>(nanos));
    // The shortest of the three lengths that loses nothing: 120000000 ns gives ".120", 250000 ns
    // gives ".000250" and 1500 ns gives ".000001500".
    std::size_t digits = nanos % 1000000 == 0 ? 3 : nanos % 1000 == 0 ? 6 : 9;
    out += '.';
    out.append(frac, digits);
  }
  const long offset = local.tm_gmtoff;
  // The sign is taken off before dividing, so hours and minutes both print without one: -12600 s
  // becomes 210 minutes and then "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return out + zone;
}

// Takes no arguments, which lets open_backup pass it on as a callback; the Error is then built
// when the refusal happens.
Error not_a_backup() {
  return Error::user("Das ist keine Vantrel-Sicherung, oder die Datei ist beschädigt.",
                     "This is not a Vantrel backup, or the file is damaged.");
}
Error backup_too_large() {
  return Error::user("Die Sicherung ist zu groß, Vantrel öffnet sie nicht.",
                     "The backup is too large; Vantrel won't open it.");
}
Error backup_from_newer() {
  return Error::user(
      "Diese Sicherung stammt aus einem neueren Vantrel. Bitte aktualisiere Vantrel, dann klappt das "
      "Wiederherstellen.",
      "This backup comes from a newer Vantrel. Please update Vantrel, then restoring will work.");
}
Error backup_foreign_files() {
  return Error::user(
      "Die Sicherung enthält Dateien, die nicht hineingehören. Vantrel öffnet sie zur Sicherheit nicht.",
      "The backup contains files that don't belong there. For safety, Vantrel won't open it.");
}

// The shift by 30 bits drops any remainder: the default limit reads as 2, one below 1 GB as 0.
Error maps_too_large(const BackupLimits& limits) {
  const std::vector<std::string> v = {in_units(limits.max_maps_total, 30)};
  return Error::user(
      formatted("Die Map-Dateien sind zusammen größer als {0} GB. Sichere ohne Map-Dateien oder räume vorher auf.", v),
      formatted("The map files add up to more than {0} GB. Back up without map files or clean up first.", v));
}

Error too_large_to_restore(const BackupLimits& limits) {
  // The positions match {0}, {1} and {2} in both texts, so reordering them would swap the figures.
  // The default limits give 3 GB, 512 MB and 20000 files.
  const std::vector<std::string> v = {in_units(limits.max_pictures_total, 30), in_units(limits.max_catalog_bytes, 20),
                                      std::to_string(limits.max_entries)};
  return Error::user(formatted("Diese Sicherung ließe sich nicht wiederherstellen, sie wäre zu groß (Bilder höchstens "
                               "{0} GB, Datenbank höchstens {1} MB, höchstens {2} Dateien). Räume Bilder auf oder "
                               "sichere ohne Map-Dateien.",
                               v),
                     formatted("This backup couldn't be restored because it would be too large (images at most {0} "
                               "GB, database at most {1} MB, at most {2} files). Clean up images or back up without "
                               "map files.",
                               v));
}

Error map_name_refused(std::string_view file_name) {
  const std::vector<std::string> v = {text::to_valid_utf8(file_name)};
  return Error::user(formatted("„{0}“ lässt sich nicht sichern: Der Name ist zu lang, oder eine andere Map-Datei "
                               "heißt bis auf Groß- und Kleinschreibung genauso. Bitte benenne die Datei um.",
                               v),
                     formatted("“{0}” can't be backed up: the name is too long, or another map file has the same "
                               "name apart from letter case. Please rename the file.",
                               v));
}

bool is_safe_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Validity is tested first, so that char_count only sees well-formed text.
  if (!text::is_valid_utf8(name) || text::char_count(name) > kMaxSafeNameChars) return false;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters,
    // which would refuse every name with an umlaut.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) return false;
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return false;
  }
  if (name.back() == ' ' || name.back() == '.') return false;
  return !naming::is_reserved_name(name);
}

bool is_picture_path(const std::vector<std::string_view>& parts) {
  if (parts.empty()) return false;
  // An unknown first part wants 0 parts, which a non-empty list cannot have, so the size test
  // refuses it. "screenshots/a/b.png" has the 3 parts it needs, "external/a/b.png" has one too
  // many.
  const std::size_t want = parts[0] == "external" ? 2 : (parts[0] == "screenshots" || parts[0] == "collections") ? 3 : 0;
  if (parts.size() != want) return false;
  for (auto p : parts)
    if (!is_safe_name(p)) return false;
  return true;
}

// Empty parts are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty part.
// is_safe_name then refuses them. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split_path(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto slash = text.find('/');
    parts.push_back(text.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    text.remove_prefix(slash + 1);
  }
}

std::optional<std::string_view> picture_extension(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return "jpg";
  // Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file, so they are not
  // compared.
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return "webp";
  return std::nullopt;
}

Result<std::vector<MapFileEntry>> list_map_files(const fs::path& ugc) {
  std::vector<MapFileEntry> out;
  // The empty name stands for the UGC folder itself, whose files get no folder in their entry
  // name.
  const std::string_view folders[] = {"", kStatusFolders[0], kStatusFolders[1], kStatusFolders[2]};
  for (std::string_view sub : folders) {
    const fs::path folder = sub.empty() ? ugc : ugc / sub;
    // A status folder that is a link is no status folder of this UGC folder.
    if (!sub.empty() && !platform::is_dir_nofollow(folder)) continue;
    auto listed = platform::list_folder(folder);
    if (!listed) {
      if (listed.error().code == ENOENT) continue;
      return io::from_platform(std::move(listed).error());
    }
    for (const auto& e : *listed) {
      // Only an early sieve; the lstat below decides what is a regular file, and because it does
      // not follow links, a symbolic link is left out.
      if (e.kind == platform::EntryKind::Folder || e.kind == platform::EntryKind::Other) continue;
      if (!text::is_valid_utf8(e.name) || !naming::validate_file_name(e.name)) continue;
      const fs::path path = folder / e.name;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) continue;  // gone since the listing
        return Error::io(errno, "stat " + path.string());
      }
      if (!S_ISREG(st.st_mode)) continue;
      out.push_back(MapFileEntry{ordering::backup_entry_name(sub, e.name), path, static_cast<uint64_t>(st.st_size)});
    }
  }
  // Sorted over all folders together, so the result does not depend on the order in which they
  // were read.
  std::sort(out.begin(), out.end(),
            [](const MapFileEntry& a, const MapFileEntry& b) { return ordering::bytes_less(a.entry_name, b.entry_name); });
  return out;
}

// A taken target is a normal outcome, not an error, so a caller must look at the bool as well as
// at the Result.
Result<bool> move_without_overwrite(const fs::path& source, const fs::path& target) {
  auto moved = platform::rename_noreplace(source, target);
  if (moved) return true;
  if (moved.error().code == EEXIST) return false;
  return io::from_platform(std::move(moved).error());
}

}  // namespace vantrel::backup

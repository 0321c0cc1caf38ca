// The manifest check: three refusals, then only repairs, each reported as a
// warning where the format says so. Linear in the manifest: hash sets for
// every "once" rule, and the tag scan ends at the 31st distinct tag.
#include <unordered_set>

#include "collections/collection_read.hpp"
#include "inbox/source.hpp"
#include "naming/scan.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_read {
namespace {

using collection::ManifestCategory;
using collection::ManifestMap;
using collection::ManifestPlaylist;
using collection::ManifestVariant;
using collection::ManifestVersion;
using MapName = std::shared_ptr<const std::string>;

constexpr std::size_t kTitleChars = 200, kSenderChars = 60, kStampChars = 40, kNameChars = 200;
// Ids and icons are measured with size(), which equals their characters because their checks admit
// ASCII only. Keys may hold other text, so their bound is in bytes.
constexpr std::size_t kMaxIdChars = 64, kMaxKeyBytes = 40, kMaxIconChars = 40;
constexpr std::size_t kVersionChars = 100, kNotesChars = 10'000, kTagChars = 50, kMaxTags = 30;
constexpr std::size_t kLabelChars = 100, kMaxVersions = 50;

// Control characters, invisible ones and those that change the direction
// of the text around them.
bool removed(char32_t c, bool keep_line_feeds) {
  // Tabs and carriage returns go in either mode: "a\r\nb" becomes "a\nb" when line feeds are kept,
  // otherwise "ab".
  if (c < 0x20) return !(keep_line_feeds && c == 0x0A);
  return (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void warn(std::vector<ReadWarning>& warnings, WarningKind kind, const MapName& map = nullptr) {
  // The name is held by shared pointer, so many warnings about one map share a single string; null
  // means the warning names no map.
  warnings.push_back(ReadWarning{kind, map});
}

// Cleans `text` in place; warns `shortened` (for `map`) when it was cut.
void clean(std::string& text, std::size_t max_chars, std::vector<ReadWarning>& warnings, const MapName& map,
           bool keep_line_feeds = false) {
  // A text that cleaning empties stays "" here; the caller decides whether a fallback or removal
  // follows.
  Sanitized s = sanitize_text(text, max_chars, keep_line_feeds);
  if (s.shortened) warn(warnings, WarningKind::Shortened, map);
  text = std::move(s.text);
}
// Cleans without a warning; none when empty afterwards.
void clean_quietly(std::optional<std::string>& text, std::size_t max_chars) {
  if (!text) return;
  *text = sanitize_text(*text, max_chars, false).text;
  if (text->empty()) text.reset();
}

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
std::string ascii_lowered(std::string s) {
  for (char& c : s) c = naming::scan::ascii_lower(c);
  return s;
}

bool valid_icon(std::string_view icon) {
  if (icon.empty() || icon.size() > kMaxIconChars) return false;
  for (char c : icon)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// Both cases of hex digits pass, and check_versions lowers them afterwards so that equal hashes
// compare equal as text.
bool valid_hash(std::string_view h) {
  if (h.size() != 64) return false;
  for (char c : h)
    if (!is_hex(c)) return false;
  return true;
}

void check_categories(std::vector<ManifestCategory>& categories, std::vector<ReadWarning>& warnings) {
  for (auto& c : categories) {
    clean(c.name, kNameChars, warnings, nullptr);
    if (c.color) {
      const std::string& v = *c.color;
      // The length is tested first, which keeps the indexing below within the string. "#1A2B3C" is
      // kept as "#1a2b3c"; "#fff" has four characters and is dropped, while its category stays.
      bool ok = v.size() == 7 && v[0] == '#';
      for (std::size_t i = 1; ok && i < 7; ++i) ok = is_hex(v[i]);
      if (ok) {
        c.color = ascii_lowered(v);
      } else {
        c.color.reset();
        warn(warnings, WarningKind::Dropped);
      }
    }
    if (c.icon && !valid_icon(*c.icon)) {
      c.icon.reset();
      warn(warnings, WarningKind::Dropped);
    }
  }
  // Runs after the cleaning, so a name made only of invisible characters removes its category as
  // well, without a Dropped warning.
  std::erase_if(categories, [](const ManifestCategory& c) { return c.name.empty(); });
}

void check_tags(std::vector<std::string>& tags, std::vector<ReadWarning>& warnings, const MapName& map) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const auto& tag : tags) {
    Sanitized s = sanitize_text(tag, kTagChars, false);
    if (s.shortened) warn(warnings, WarningKind::Shortened, map);
    // Tags are compared in ASCII lower case but kept as first written: "Hard" then "hard" leaves
    // "Hard". Empty and repeated tags do not count towards the limit.
    if (s.text.empty() || !seen.insert(ascii_lowered(s.text)).second) continue;
    kept.push_back(std::move(s.text));
    // The 31st distinct tag is added and taken out again because only its presence proves that
    // something is cut. Thirty distinct tags followed by repeats give no warning for the count.
    if (kept.size() > kMaxTags) {
      kept.pop_back();
      warn(warnings, WarningKind::Shortened, map);
      break;
    }
  }
  tags = std::move(kept);
}

void check_versions(std::vector<ManifestVersion>& versions, std::vector<ReadWarning>& warnings, const MapName& map) {
  // Taken before both reductions, so bad hashes and surplus versions share one warning.
  const std::size_t before = versions.size();
  std::erase_if(versions, [](const ManifestVersion& v) { return !valid_hash(v.sha256); });
  // Cut after the bad hashes are gone, so they use up no places: 55 versions with 5 bad ones keep
  // all 50 good ones.
  if (versions.size() > kMaxVersions) versions.resize(kMaxVersions);
  for (auto& v : versions) {
    v.sha256 = ascii_lowered(std::move(v.sha256));
    v.label = sanitize_text(v.label, kLabelChars, false).text;
  }
  if (versions.size() != before) warn(warnings, WarningKind::Dropped, map);
}

void check_images(std::vector<std::string>& images, const std::unordered_set<std::string_view>& good,
                  uint64_t max_images, std::vector<ReadWarning>& warnings, const MapName& map) {
  std::vector<std::string> kept;
  // Holds the views found in `good`, not views of `image`: the image string is moved away right
  // after the insert, and a view of it could be left pointing at nothing valid.
  std::unordered_set<std::string_view> seen;
  for (auto& image : images) {
    auto known = good.find(image);
    if (known == good.end()) {
      // Each unknown name warns, even when repeated; a repeated known picture is skipped quietly.
      warn(warnings, WarningKind::BrokenImage, map);
    } else if (seen.insert(*known).second) {
      kept.push_back(std::move(image));
    }
  }
  // The limit counts distinct known pictures. With a limit of 20, 23 of them leave the first 20
  // and one warning.
  if (kept.size() > max_images) {
    kept.resize(static_cast<std::size_t>(max_images));
    warn(warnings, WarningKind::Dropped, map);
  }
  images = std::move(kept);
}

void check_map(ManifestMap& m, const std::unordered_set<std::string>& keys,
               const std::unordered_set<std::string_view>& good, const ReadLimits& limits,
               std::vector<ReadWarning>& warnings) {
  clean(m.name, kNameChars, warnings, nullptr);
  // The map is kept under a placeholder because playlists and variants refer to it by key, not by
  // name.
  if (m.name.empty()) m.name = "?";
  // Made only once the name is cleaned, so the warnings below never carry the raw text. A cut of
  // the name itself is therefore warned without a map.
  const MapName map = std::make_shared<const std::string>(m.name);

  m.creator = sanitize_optional(m.creator, kNameChars, warnings, map);
  m.version = sanitize_optional(m.version, kVersionChars, warnings, map);
  m.category = sanitize_optional(m.category, kNameChars, warnings, map);
  m.original_filename = sanitize_optional(m.original_filename, kNameChars, warnings, map);
  // Notes keep their line feeds, which sanitize_optional would remove, so the step from empty to
  // none is done by hand.
  if (m.notes) {
    clean(*m.notes, kNotesChars, warnings, map, /*keep_line_feeds=*/true);
    if (m.notes->empty()) m.notes.reset();
  }
  check_tags(m.tags, warnings, map);
  // Out of range means no rating, not the nearest one: 7 becomes none rather than 5.
  if (m.rating && (*m.rating < 0 || *m.rating > 5)) {
    m.rating.reset();
    warn(warnings, WarningKind::Dropped, map);
  }
  if (m.file_size && *m.file_size < 0) m.file_size.reset();
  if (m.source_url) {
    auto link = source::validate_source_link(*m.source_url);
    // The outer test is for a failed check, the inner for a check that yields no link; both end as
    // InvalidLink. On success the validated form replaces the text.
    if (link && *link) {
      m.source_url = std::move(**link);
    } else {
      m.source_url.reset();
      warn(warnings, WarningKind::InvalidLink, map);
    }
  }
  check_versions(m.versions, warnings, map);
  if (m.variant) {
    ManifestVariant& v = *m.variant;
    clean_quietly(v.label, kLabelChars);
    clean_quietly(v.of_name, kNameChars);
    // `keys` contains the map's own key too, so a reference to itself needs its own test. Only the
    // reference is cleared; label, `fix` and `of_name` stay.
    if (v.of && (*v.of == m.key || !keys.contains(*v.of))) {
      v.of.reset();
      warn(warnings, WarningKind::Dropped, map);
    }
  }
  check_images(m.images, good, limits.max_images_per_map, warnings, map);
}

void check_playlists(std::vector<ManifestPlaylist>& playlists, const std::unordered_set<std::string>& keys,
                     std::vector<ReadWarning>& warnings) {
  for (auto& p : playlists) {
    clean(p.name, kNameChars, warnings, nullptr);
    if (p.name.empty()) p.name = "Playlist";
    clean_quietly(p.theme_category, kNameChars);
    const std::size_t before = p.maps.size();
    std::unordered_set<std::string> seen;
    // An unknown key ends the test before the insert, and a known one survives its first
    // appearance: a, b, a, x with keys a and b leaves a, b and one warning. `seen` is captured by
    // reference, so copies of the predicate share it.
    std::erase_if(p.maps, [&](const std::string& k) { return !keys.contains(k) || !seen.insert(k).second; });
    if (p.maps.size() != before) warn(warnings, WarningKind::Dropped);
  }
}

}  // namespace

bool valid_collection_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdChars) return false;
  for (char c : id)
    if (!is_ascii_alnum(c) && c != '-') return false;
  return true;
}

Sanitized sanitize_text(std::string_view text, std::size_t max_chars, bool keep_line_feeds) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = text::decode(text, pos);
    if (!removed(c, keep_line_feeds)) kept.append(text.substr(start, pos - start));
  }
  // Trimming follows the removal because a removed character can expose blanks at the ends. The
  // length is measured after that, so outer blanks never cause a cut.
  std::string_view trimmed = text::trim(kept);
  if (text::char_count(trimmed) <= max_chars) return {std::string(trimmed), false};
  // Cutting at a character's byte offset never splits a multi-byte character. The cut can end on a
  // blank, hence the second trim: "ab cd" with a limit of 3 gives "ab " and then "ab".
  trimmed = text::trim_end(trimmed.substr(0, text::byte_offset_of_char(trimmed, max_chars)));
  return {std::string(trimmed), true};
}

std::optional<std::string> sanitize_optional(const std::optional<std::string>& text, std::size_t max_chars,
                                             std::vector<ReadWarning>& warnings, const MapName& map) {
  if (!text) return std::nullopt;
  Sanitized s = sanitize_text(*text, max_chars, false);
  if (s.shortened) warn(warnings, WarningKind::Shortened, map);
  if (s.text.empty()) return std::nullopt;
  return std::move(s.text);
}

Result<Manifest> check_manifest(Manifest m, const std::vector<std::string>& good_pictures, const ReadLimits& limits,
                                std::vector<ReadWarning>& warnings) {
  // All refusals come before the first repair, so a refused manifest adds no warnings. Counts
  // equal to the limit pass.
  if (m.maps.size() > limits.max_maps || m.playlists.size() > limits.max_playlists ||
      m.categories.size() > limits.max_categories)
    return collection_too_large();
  if (!valid_collection_id(m.id)) return not_a_collection();
  std::unordered_set<std::string> keys;
  for (const auto& map : m.maps)
    if (map.key.empty() || map.key.size() > kMaxKeyBytes || !keys.insert(map.key).second) return not_a_collection();

  // An emptied title stays "", unlike the names of maps and playlists, which get a fallback.
  clean(m.title, kTitleChars, warnings, nullptr);
  m.sender = sanitize_optional(m.sender, kSenderChars, warnings, nullptr);
  m.created_at = sanitize_text(m.created_at, kStampChars, false).text;
  m.app_version = sanitize_text(m.app_version, kStampChars, false).text;
  check_categories(m.categories, warnings);

  const std::unordered_set<std::string_view> good(good_pictures.begin(), good_pictures.end());
  // The key set is complete by now, so a variant may refer to a map that comes later in the list.
  for (auto& map : m.maps) check_map(map, keys, good, limits, warnings);
  check_playlists(m.playlists, keys, warnings);
  return m;
}

}  // namespace vantrel::collection_read

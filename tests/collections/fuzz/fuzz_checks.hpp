/*
 * Feeds raw bytes to the collection reader and calls std::abort when something the reader accepted
 * breaks a rule, which libFuzzer and an ordinary test run both see as a failure.
 * check_manifest_bytes covers the mapping and the check alone, check_archive_bytes the whole
 * reader, and both hand the accepted manifest to within_rules. A refusal is a normal outcome and
 * simply returns. Nothing is kept between two calls, so inputs can run in any order.
 */
#pragma once
// What the collection fuzzers and the replay of their corpus check: any
// bytes are read without a crash or a hang, and whatever the reader accepts
// keeps every bound and cleaning rule of the format.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "collections/collection_read.hpp"
#include "platform/text.hpp"

namespace vantrel::fuzz {

using collection::Manifest;

// max_chars counts characters, not bytes. Validity is tested first, so the loop below decodes
// well-formed UTF-8 only; it has no increment because decode moves pos itself.
inline bool clean_text(std::string_view s, std::size_t max_chars, bool may_be_empty = true, bool line_feeds = false) {
  if (!text::is_valid_utf8(s) || text::char_count(s) > max_chars || (!may_be_empty && s.empty())) return false;
  if (text::trim(s) != s) return false;
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t c = text::decode(s, pos);
    // Refuses control characters, DEL to U+009F, zero-width and direction marks and the byte order
    // mark. line_feeds admits '\n' alone, so a tab fails even in notes.
    if ((c < 0x20 && !(line_feeds && c == '\n')) || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
      return false;
  }
  return true;
}
// A missing value passes but a present empty one fails: text that cleaning empties has to become
// nullopt.
inline bool clean_optional(const std::optional<std::string>& s, std::size_t max_chars) {
  return !s || (!s->empty() && clean_text(*s, max_chars));
}

// Upper case fails on purpose, since the check turns hashes into lower case.
inline bool is_lower_hex_hash(std::string_view h) {
  if (h.size() != 64) return false;
  for (char c : h)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Every rule a cleaned manifest keeps.
inline bool within_rules(const Manifest& m, const std::vector<std::string>& good) {
  const auto& limits = collection::kLimits;
  if (m.maps.size() > limits.max_maps || m.playlists.size() > limits.max_playlists ||
      m.categories.size() > limits.max_categories)
    return false;
  if (m.id.empty() || m.id.size() > 64) return false;
  if (!clean_text(m.title, 200) || !clean_optional(m.sender, 60) || !clean_text(m.created_at, 40) ||
      !clean_text(m.app_version, 40))
    return false;
  for (const auto& c : m.categories) {
    if (!clean_text(c.name, 200, false)) return false;
    if (c.color && (c.color->size() != 7 || (*c.color)[0] != '#')) return false;
    if (c.icon && (c.icon->empty() || c.icon->size() > 40)) return false;
  }
  // All keys are gathered before the maps are looked at one by one, because a variant may point to
  // a map further down the list.
  std::unordered_set<std::string> keys;
  for (const auto& map : m.maps)
    if (map.key.empty() || map.key.size() > 40 || !keys.insert(map.key).second) return false;
  const std::unordered_set<std::string> good_set(good.begin(), good.end());
  for (const auto& map : m.maps) {
    if (!clean_text(map.name, 200, false) || !clean_optional(map.creator, 200) || !clean_optional(map.version, 100) ||
        !clean_optional(map.category, 200) || !clean_optional(map.original_filename, 200))
      return false;
    if (map.notes && (map.notes->empty() || !clean_text(*map.notes, 10'000, true, true))) return false;
    if (map.tags.size() > 30) return false;
    for (const auto& t : map.tags)
      if (!clean_text(t, 50, false)) return false;
    if (map.rating && (*map.rating < 0 || *map.rating > 5)) return false;
    if (map.file_size && *map.file_size < 0) return false;
    if (map.source_url && map.source_url->empty()) return false;
    if (map.versions.size() > 50) return false;
    for (const auto& v : map.versions)
      if (!is_lower_hex_hash(v.sha256) || !clean_text(v.label, 100)) return false;
    if (map.variant && map.variant->of && (*map.variant->of == map.key || !keys.contains(*map.variant->of)))
      return false;
    if (map.images.size() > limits.max_images_per_map) return false;
    // Fresh for each map: two maps may share a picture, but one map may not list it twice.
    std::unordered_set<std::string> seen;
    for (const auto& i : map.images)
      if (!good_set.contains(i) || !seen.insert(i).second) return false;
  }
  for (const auto& p : m.playlists) {
    if (!clean_text(p.name, 200, false) || !clean_optional(p.theme_category, 200)) return false;
    std::unordered_set<std::string> seen;
    for (const auto& k : p.maps)
      if (!keys.contains(k) || !seen.insert(k).second) return false;
  }
  return true;
}

// The manifest bytes alone: the strict pass, the mapping and the check, with
// every picture name the maps give taken as a good picture.
inline void check_manifest_bytes(std::string_view bytes) {
  auto mapped = collection_read::parse_manifest(bytes);
  if (!mapped) return;
  std::vector<std::string> good;
  // The names are copied out here, before the manifest is moved into check_manifest.
  for (const auto& map : mapped->maps)
    for (const auto& image : map.images)
      if (collection_read::classify_entry(image).kind == collection_read::EntryClass::Picture) good.push_back(image);
  std::vector<collection_read::ReadWarning> warnings;
  auto checked = collection_read::check_manifest(std::move(*mapped), good, collection::kLimits, warnings);
  if (checked && !within_rules(*checked, good)) std::abort();
}

// The whole reader over an archive held in memory.
inline void check_archive_bytes(std::string_view bytes) {
  const int fd = ::memfd_create("collection", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  // A partial write aborts too, or the reader would be tested on other bytes than the input.
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  auto read = collection_read::read_collection(fd);
  ::close(fd);
  if (!read) return;
  if (!within_rules(read->manifest, read->images)) std::abort();
  std::unordered_set<std::string> used;
  for (const auto& map : read->manifest.maps) used.insert(map.images.begin(), map.images.end());
  // within_rules has shown that each used picture is in read->images, so equal counts mean that
  // the reader returned no picture twice and none that no map uses.
  if (used.size() != read->images.size()) std::abort();
}

}  // namespace vantrel::fuzz

#include <charconv>
#include <cstring>

#include "db/map_record.hpp"

namespace vantrel::db {

// ---- JSON ----
//
// The listing is the largest answer the program sends, so the records are
// written straight as text: each key with its punctuation is one literal,
// numbers go through to_chars, and a string is copied in runs between the
// bytes that need escaping.

void append_json_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  const std::size_t start = out.size();
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  bool checked = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Eight bytes at a time while none of them needs a look: no control
    // character, quote, backslash or byte of a multi-byte character.
    while (i + 8 <= s.size()) {
      uint64_t x;
      std::memcpy(&x, s.data() + i, 8);
      constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
      const uint64_t quote = x ^ (ones * '"'), slash = x ^ (ones * '\\');
      const uint64_t flagged = ((x - ones * 0x20) | (quote - ones) | (slash - ones) | x) & high;
      // A borrow can only raise false alarms, which the byte loop settles.
      if (flagged) break;
      i += 8;
    }
    if (i >= s.size()) break;
    unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u != '"' && u != '\\' && u < 0x80) continue;
    if (u >= 0x80) {
      // Everything before the first such byte is ASCII, so the rest decides
      // whether the text is well-formed; if not, write the repaired text.
      if (!checked && !text::is_valid_utf8(s.substr(i))) {
        out.resize(start);
        append_json_string(out, text::to_valid_utf8(s));
        return;
      }
      checked = true;
      continue;
    }
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (u) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[u >> 4];
        out += hex[u & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

namespace {

// `key` is the key with its punctuation, e.g. ",\"notes\":".
template <std::size_t N>
void put(std::string& out, const char (&key)[N]) {
  out.append(key, N - 1);
}
template <class I>
void put_int(std::string& out, I v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
template <std::size_t N>
void put_str(std::string& out, const char (&key)[N], std::string_view v) {
  put(out, key);
  append_json_string(out, v);
}
template <std::size_t N>
void put_opt_str(std::string& out, const char (&key)[N], const std::optional<std::string>& v) {
  put(out, key);
  if (v) append_json_string(out, *v);
  else out.append("null", 4);
}
template <std::size_t N>
void put_bool(std::string& out, const char (&key)[N], bool v) {
  put(out, key);
  if (v) out.append("true", 4);
  else out.append("false", 5);
}
template <std::size_t N>
void put_opt_str(std::string& out, const char (&key)[N], std::optional<std::string_view> v) {
  put(out, key);
  if (v) append_json_string(out, *v);
  else out.append("null", 4);
}
template <std::size_t N, class I>
void put_opt_int(std::string& out, const char (&key)[N], const std::optional<I>& v) {
  put(out, key);
  if (v) put_int(out, *v);
  else out.append("null", 4);
}

}  // namespace

void append_map_json(std::string& out, const MapRecord& m) {
  put(out, "{\"id\":");
  put_int(out, m.id);
  put_str(out, ",\"filename\":", m.filename);
  put_opt_str(out, ",\"displayName\":", m.display_name);
  put_opt_str(out, ",\"gameMode\":", m.game_mode);
  put_str(out, ",\"categorySource\":", m.category_source);
  put_opt_str(out, ",\"detectedCategory\":", m.detected_category);
  put_str(out, ",\"proposedFilename\":", m.proposed_filename);
  put_opt_str(out, ",\"downloadHost\":", m.download_host());
  put_opt_str(out, ",\"creator\":", m.creator);
  put_opt_str(out, ",\"version\":", m.version);
  put_str(out, ",\"status\":", status_text(m.status));
  put_opt_str(out, ",\"thumbnailPath\":", m.thumbnail_path());
  put_opt_str(out, ",\"thumbnailFit\":", m.thumbnail_fit);
  put_opt_str(out, ",\"notes\":", m.notes());
  put_opt_int(out, ",\"rating\":", m.rating);
  put(out, ",\"tags\":[");
  for (std::size_t i = 0; i < m.tags.size(); ++i) {
    if (i) out += ',';
    append_json_string(out, m.tags[i]);
  }
  out += ']';
  put_opt_str(out, ",\"fileHash\":", m.file_hash);
  put_opt_int(out, ",\"fileSize\":", m.file_size);
  put_opt_str(out, ",\"showroomId\":", m.showroom_id());
  put_opt_str(out, ",\"lastSyncedAt\":", m.last_synced_at());
  put_opt_str(out, ",\"sourceUrl\":", m.source_url());
  put_opt_str(out, ",\"summary\":", m.summary());
  put_opt_str(out, ",\"description\":", m.description());
  put_opt_str(out, ",\"originalFilename\":", m.original_filename());
  put_str(out, ",\"stemFilename\":", m.stem_filename);
  put_str(out, ",\"pubgFilename\":", m.pubg_filename);
  put_opt_str(out, ",\"variantLabel\":", m.variant_label);
  put_bool(out, ",\"variantFix\":", m.variant_fix);
  put_opt_int(out, ",\"variantOf\":", m.variant_of);
  put_opt_str(out, ",\"variantBaseLabel\":", m.variant_base_label);
  put_bool(out, ",\"variantOutdated\":", m.variant_outdated);
  put(out, ",\"variantCount\":");
  put_int(out, m.variant_count);
  if (m.variant_suggestion) {
    put_opt_int(out, ",\"variantSuggestion\":{\"of\":", m.variant_suggestion->of);
    put_str(out, ",\"label\":", m.variant_suggestion->label);
    put_bool(out, ",\"fix\":", m.variant_suggestion->fix);
    out += '}';
  } else {
    put(out, ",\"variantSuggestion\":null");
  }
  put_bool(out, ",\"standby\":", m.standby);
  put_opt_str(out, ",\"pubgPrefix\":", m.pubg_prefix);
  put_bool(out, ",\"favorite\":", m.favorite);
  put(out, ",\"playlistIds\":[");
  for (std::size_t i = 0; i < m.playlist_ids.size(); ++i) {
    if (i) out += ',';
    put_int(out, m.playlist_ids[i]);
  }
  out += ']';
  put_opt_str(out, ",\"trashedAt\":", m.trashed_at());
  put(out, ",\"trashedFrom\":");
  if (m.trashed_from) append_json_string(out, status_text(*m.trashed_from));
  else out.append("null", 4);
  put_str(out, ",\"addedAt\":", m.added_at());
  put_str(out, ",\"updatedAt\":", m.updated_at());
  out += '}';
}

namespace {
// The answer is written straight into one text sized up front: about 1 KiB
// of keys and short fields a record, plus its texts (a little more where
// they need escapes), so that the buffer grows at most once and the peak is
// the answer and little more.
template <class Record>
std::string array_json(std::size_t n, Record record) {
  std::size_t size = 2;
  for (std::size_t i = 0; i < n; ++i) size += 1280 + record(i).texts.bytes() + record(i).texts.bytes() / 16;
  std::string out;
  out.reserve(size);
  out += '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    append_map_json(out, record(i));
  }
  out += ']';
  return out;
}
}  // namespace

std::string maps_json(const std::vector<MapRecord>& maps) {
  return array_json(maps.size(), [&](std::size_t i) -> const MapRecord& { return maps[i]; });
}

std::string maps_json(const std::vector<const MapRecord*>& maps) {
  return array_json(maps.size(), [&](std::size_t i) -> const MapRecord& { return *maps[i]; });
}

}  // namespace vantrel::db

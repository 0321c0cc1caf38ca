/*
 * Turns a manifest's text into records and records back into text. Reading feeds the same text
 * through the strict reader twice with the same options: the first scan fills a small Header that
 * is judged before the second scan lets a Mapper build the records. The Mapper keeps a stack of
 * frames, one per open container, each pointing at the record or list inside the Manifest that the
 * next events fill. A member's position in the name tables is also its bit in the presence mask
 * and its case number in the switches, so these must change together. Writing goes through an
 * insertion-ordered JSON tree.
 */
#include "collections/manifest_json.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/strict_json.hpp"

namespace vantrel::collection {
namespace {

using json = nlohmann::json;
using strict_json::Event;

// Both passes must use these same options, so that a text the first pass accepts is read under the
// same rules by the second.
strict_json::Options reader_options(const ReadLimits& limits) {
  strict_json::Options o;
  o.max_bytes = static_cast<std::size_t>(limits.max_manifest_bytes);
  o.max_depth = 64;
  o.root_object = true;
  o.track_keys = false;  // the later of a repeated member counts
  return o;
}

// ---- The first pass: marker, version and the lengths of the lists.

struct Header {
  // Empty means the member was never given. A JSON null still fills the optional and then fails
  // the type tests in judge_header.
  std::optional<json> format, version;
  std::array<uint64_t, 3> lengths{};  // categories, playlists, maps: of the value given last
};

// The numbers index Header::lengths, and judge_header compares them with the limits in this order.
int list_index(std::string_view key) {
  if (key == "categories") return 0;
  if (key == "playlists") return 1;
  if (key == "maps") return 2;
  return -1;
}

// Follows only the root's members and counts list elements without looking inside them. For
// {"maps":[{"key":"a"},7]} the list opens at depth 2 and sets counting to 2, the object at depth 3
// makes the length 1, "a" at depth 3 is passed over, 7 at depth 2 makes the length 2, and the
// close at depth 2 ends the counting.
std::optional<Header> scan_header(std::string_view text, const ReadLimits& limits) {
  Header h;
  // Index of the root list now open, or -1 outside the three lists.
  int counting = -1;
  auto on_event = [&](const Event& e, strict_json::Failure*) {
    // A scalar carries the depth of the container around it, while an opening container already
    // counts itself. A direct member of the root is therefore depth 1 for a scalar but depth 2 for
    // a container.
    const bool member = e.kind == Event::Scalar ? e.depth == 1 : e.kind == Event::Open && e.depth == 2;
    if (member) {
      json given = e.kind == Event::Scalar ? *e.scalar : json::array();  // a container is of the wrong type
      if (e.key == "format") h.format = std::move(given);
      if (e.key == "formatVersion") h.version = std::move(given);
      if (int i = list_index(e.key); i >= 0) {
        // Starting again at zero keeps a repeated list from adding up: "maps" with 5 elements and
        // then "maps" with 2 gives 2.
        h.lengths[static_cast<std::size_t>(i)] = 0;
        // An object or scalar in a list's place is not counted and leaves the length at 0; the
        // second pass refuses it for its type.
        if (e.kind == Event::Open && !e.object) counting = i;
      }
    } else if (counting >= 0 && ((e.kind == Event::Scalar && e.depth == 2) || (e.kind == Event::Open && e.depth == 3))) {
      // Elements count whatever their type, since their content is left to the second pass.
      ++h.lengths[static_cast<std::size_t>(counting)];
    } else if (e.kind == Event::Close && e.depth == 2) {
      counting = -1;
    }
    return true;
  };
  if (!strict_json::scan(text, reader_options(limits), on_event)) return std::nullopt;
  return h;
}

// The order decides which refusal is reported: marker first, then version, then lengths. A newer
// file that is also over a limit is thus reported as FromNewer, not as TooLarge.
std::optional<ManifestRefusal> judge_header(const Header& h, const ReadLimits& limits) {
  if (!h.format || !h.format->is_string() || h.format->get_ref<const std::string&>() != kFormat)
    return ManifestRefusal::NotACollection;
  if (!h.version || !h.version->is_number_integer()) return ManifestRefusal::NotACollection;
  // is_number_integer is true for signed and unsigned values alike, so negative versions and zero
  // are sorted out here.
  if (!h.version->is_number_unsigned() || h.version->get<uint64_t>() == 0) return ManifestRefusal::NotACollection;
  if (h.version->get<uint64_t>() > kFormatVersion) return ManifestRefusal::FromNewer;
  // A length equal to its limit is still allowed. The check needs only the counts, so an oversized
  // manifest is refused before a single record is built.
  if (h.lengths[0] > limits.max_categories || h.lengths[1] > limits.max_playlists || h.lengths[2] > limits.max_maps)
    return ManifestRefusal::TooLarge;
  return std::nullopt;
}

// ---- The second pass: members onto the records.

enum class Kind : uint8_t {
  Skip,  // a member no record has, and everything inside it
  // is_object tests the range from Root to Variant, so the object kinds must stay together with
  // these two at the ends.
  Root, Category, Playlist, Map, Version, Variant,  // objects
  Categories, Playlists, Maps, Versions, Strings,   // lists
};

// The target has no type of its own; kind alone decides what it is cast to, so the two must be set
// as a matching pair.
struct Frame {
  Kind kind;
  void* target;          // the record or the list
  // A later null takes the bit away again, so this reflects the last value given rather than any
  // value given.
  uint32_t present = 0;  // objects: the members given with a value, by index
};

// Each object's members in the format's order and which are required.
struct Members {
  std::vector<std::string_view> names;
  // Bit i stands for names[i]. A new name in the middle shifts every later bit and every case
  // number in Mapper.
  uint32_t required;
};
const Members& members_of(Kind k) {
  // The masks read from the right. In the root's, only bit 4 is clear, so "sender" is the one
  // member that may be absent. A map needs bits 0, 1, 5, 11 and 13: key, name, tags, versions and
  // images.
  static const Members root{{"format", "formatVersion", "id", "title", "sender", "createdAt", "appVersion", "scope",
                             "categories", "playlists", "maps"},
                            0b111'1110'1111};
  static const Members category{{"name", "color", "icon"}, 0b001};
  static const Members playlist{{"name", "favorites", "themeCategory", "maps"}, 0b1011};
  static const Members map{{"key", "name", "creator", "version", "category", "tags", "rating", "notes", "sourceUrl",
                            "originalFilename", "fileSize", "versions", "variant", "images"},
                           0b10'1000'0010'0011};
  static const Members version{{"sha256", "label", "current"}, 0b111};
  static const Members variant{{"label", "fix", "of", "ofName"}, 0b0010};
  static const Members none{{}, 0};
  switch (k) {
    case Kind::Root: return root;
    case Kind::Category: return category;
    case Kind::Playlist: return playlist;
    case Kind::Map: return map;
    case Kind::Version: return version;
    case Kind::Variant: return variant;
    default: return none;
  }
}

int member_index(Kind k, std::string_view key) {
  const auto& names = members_of(k).names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return static_cast<int>(i);
  return -1;
}

bool is_object(Kind k) { return k >= Kind::Root && k <= Kind::Variant; }

// The text, flag and integer helpers return false on a wrong type and leave the target as it was.
bool text(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>();
  return true;
}
bool text(const json& v, std::optional<std::string>& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>();
  return true;
}
bool flag(const json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}
// A JSON integer (no fraction, no exponent) within [lo, hi].
template <class T>
bool integer(const json& v, T& out) {
  // The bounds are held in 64 bits with hi unsigned, so each comparison happens at full width
  // before the value is narrowed to T.
  constexpr int64_t lo = std::numeric_limits<T>::min();
  constexpr uint64_t hi = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > hi) return false;
    out = static_cast<T>(v.get<uint64_t>());
    return true;
  }
  // Only the lower bound is tested: nlohmann's parser stores numbers without a minus sign as
  // unsigned, and the branch above deals with those. Fractions and exponents make a float, which
  // is not an integer here.
  if (!v.is_number_integer() || v.get<int64_t>() < lo) return false;
  out = static_cast<T>(v.get<int64_t>());
  return true;
}
// Overload resolution prefers this form for an optional target. The inner call passes a plain T
// and so reaches the range check above.
template <class T>
bool integer(const json& v, std::optional<T>& out) {
  T x{};
  if (!integer(v, x)) return false;
  out = x;
  return true;
}

// Each Open that is accepted pushes one frame and each Close pops one, so the top frame is the
// container the current event belongs to. Returning false rejects the whole manifest, not just the
// member.
class Mapper {
 public:
  // Frames hold pointers into this object, so the Mapper must stay in place while a scan runs.
  Manifest manifest;

  bool on_event(const Event& e) {
    switch (e.kind) {
      // Nothing to do yet: the event for the value brings its key along.
      case Event::Key: return true;
      case Event::Scalar: return stack_.empty() || scalar(stack_.back(), e.key, *e.scalar);
      case Event::Open:
        if (stack_.empty()) {
          // The first container is taken as the root without a look at e.object, because
          // reader_options asks for a root object.
          stack_.push_back({Kind::Root, &manifest});
          return true;
        }
        return open(stack_.back(), e.key, e.object);
      case Event::Close: {
        Frame f = stack_.back();
        stack_.pop_back();
        // Required members can be checked only at the close, since they may come in any order. A
        // playlist with just name and maps has present 0b1001; against the mask 0b1011 the
        // favorites bit is missing and it is refused.
        const uint32_t required = members_of(f.kind).required;
        return !is_object(f.kind) || (f.present & required) == required;
      }
    }
    return false;
  }

 private:
  std::vector<Frame> stack_;

  void push(Kind k, void* target) { stack_.push_back({k, target}); }

  // A list element or a member value that is a scalar.
  bool scalar(Frame& f, std::string_view key, const json& v) {
    switch (f.kind) {
      case Kind::Skip: return true;
      case Kind::Strings:
        // A null in a list of strings is refused as well; null means "no value" only for members.
        if (!v.is_string()) return false;
        static_cast<std::vector<std::string>*>(f.target)->push_back(v.get_ref<const std::string&>());
        return true;
      // Lists of records take objects only, so a scalar of any type, null included, ends the
      // mapping.
      case Kind::Categories: case Kind::Playlists: case Kind::Maps: case Kind::Versions: return false;
      default: break;
    }
    const int m = member_index(f.kind, key);
    if (m < 0) return true;
    const uint32_t bit = uint32_t{1} << m;
    if (v.is_null()) {
      // Taking the bit back makes a null count as not given. With "title":"a" followed by
      // "title":null, bit 3 is clear at the root's close and the manifest is refused.
      f.present &= ~bit;
      clear_optional(f, m);
      return true;
    }
    // A wrong type is refused for optional members too, rather than read as absent.
    if (!assign(f, m, v)) return false;
    f.present |= bit;
    return true;
  }

  // Drops a value that an earlier occurrence of the member may have set. Required members need no
  // reset: their cleared bit makes the close fail unless a later value follows.
  void clear_optional(Frame& f, int m) {
    switch (f.kind) {
      case Kind::Root:
        if (m == 4) static_cast<Manifest*>(f.target)->sender.reset();
        break;
      case Kind::Category: {
        auto& c = *static_cast<ManifestCategory*>(f.target);
        if (m == 1) c.color.reset();
        if (m == 2) c.icon.reset();
        break;
      }
      case Kind::Playlist:
        if (m == 2) static_cast<ManifestPlaylist*>(f.target)->theme_category.reset();
        break;
      case Kind::Map: {
        auto& p = *static_cast<ManifestMap*>(f.target);
        // Indexed by member number; nullptr marks members that are not optional texts. The table
        // ends at index 9, hence the m < 10 test below.
        std::optional<std::string>* texts[] = {nullptr, nullptr, &p.creator, &p.version, &p.category, nullptr,
                                               nullptr, &p.notes, &p.source_url, &p.original_filename};
        if (m < 10 && texts[m]) texts[m]->reset();
        if (m == 6) p.rating.reset();
        if (m == 10) p.file_size.reset();
        if (m == 12) p.variant.reset();
        break;
      }
      case Kind::Variant: {
        auto& v = *static_cast<ManifestVariant*>(f.target);
        if (m == 0) v.label.reset();
        if (m == 2) v.of.reset();
        if (m == 3) v.of_name.reset();
        break;
      }
      default: break;
    }
  }

  // A scalar member with a value; false for the wrong type (a list or
  // object member given a scalar included).
  bool assign(Frame& f, int m, const json& v) {
    // The caller has already sorted out unknown names and null, so m is a valid index for this
    // kind and v holds a value.
    switch (f.kind) {
      case Kind::Root: {
        auto& r = *static_cast<Manifest*>(f.target);
        switch (m) {
          case 0: return text(v, r.format);
          case 1: return integer(v, r.format_version);
          case 2: return text(v, r.id);
          case 3: return text(v, r.title);
          case 4: return text(v, r.sender);
          case 5: return text(v, r.created_at);
          case 6: return text(v, r.app_version);
          case 7: {
            std::string s;
            // Exactly the two words that scope_text writes are accepted, case included.
            if (!text(v, s) || (s != "library" && s != "playlists")) return false;
            r.scope = s == "library" ? CollectionScope::Library : CollectionScope::Playlists;
            return true;
          }
          default: return false;
        }
      }
      case Kind::Category: {
        auto& c = *static_cast<ManifestCategory*>(f.target);
        // The last branch needs no test because a category has only members 0 to 2.
        return m == 0 ? text(v, c.name) : m == 1 ? text(v, c.color) : text(v, c.icon);
      }
      case Kind::Playlist: {
        auto& p = *static_cast<ManifestPlaylist*>(f.target);
        return m == 0 ? text(v, p.name) : m == 1 ? flag(v, p.favorites) : m == 2 && text(v, p.theme_category);
      }
      case Kind::Map: {
        auto& p = *static_cast<ManifestMap*>(f.target);
        switch (m) {
          case 0: return text(v, p.key);
          case 1: return text(v, p.name);
          case 2: return text(v, p.creator);
          case 3: return text(v, p.version);
          case 4: return text(v, p.category);
          case 6: return integer(v, p.rating);
          case 7: return text(v, p.notes);
          case 8: return text(v, p.source_url);
          case 9: return text(v, p.original_filename);
          case 10: return integer(v, p.file_size);
          // Members 5, 11, 12 and 13 are containers, so a scalar given for them ends up here.
          default: return false;
        }
      }
      case Kind::Version: {
        auto& r = *static_cast<ManifestVersion*>(f.target);
        return m == 0 ? text(v, r.sha256) : m == 1 ? text(v, r.label) : flag(v, r.current);
      }
      case Kind::Variant: {
        auto& r = *static_cast<ManifestVariant*>(f.target);
        return m == 0 ? text(v, r.label) : m == 1 ? flag(v, r.fix) : m == 2 ? text(v, r.of) : text(v, r.of_name);
      }
      default: return false;
    }
  }

  // A container as a list element or a member value.
  bool open(Frame& f, std::string_view key, bool object) {
    switch (f.kind) {
      // Every container inside a skipped one gets its own frame, so that each Close finds the
      // frame it has to pop.
      case Kind::Skip: push(Kind::Skip, nullptr); return true;
      case Kind::Strings: return false;
      case Kind::Categories: return object && element<ManifestCategory>(f, Kind::Category);
      case Kind::Playlists: return object && element<ManifestPlaylist>(f, Kind::Playlist);
      case Kind::Maps: return object && element<ManifestMap>(f, Kind::Map);
      case Kind::Versions: return object && element<ManifestVersion>(f, Kind::Version);
      default: break;
    }
    const int m = member_index(f.kind, key);
    if (m < 0) {
      push(Kind::Skip, nullptr);
      return true;
    }
    auto [kind, target] = container_member(f, m);
    // Skip here means a known scalar member was given a container, which is an error, unlike the
    // unknown member above. The second test wants an object for the variant and a list for the
    // rest, so "tags":{} and "variant":[] are both refused.
    if (kind == Kind::Skip || object != (kind == Kind::Variant)) return false;
    // This must come before push, which can reallocate the stack and leave f dangling.
    f.present |= uint32_t{1} << m;
    push(kind, target);
    return true;
  }

  // The pointer to the new element stays good while its frame is open, because the list grows
  // again only after that frame is closed and the list is back on top.
  template <class Record>
  bool element(Frame& f, Kind kind) {
    auto& list = *static_cast<std::vector<Record>*>(f.target);
    push(kind, &list.emplace_back());
    return true;
  }

  // The list (emptied: the later value counts) or the fresh variant that a
  // container member fills; Skip when the member takes a scalar.
  std::pair<Kind, void*> container_member(Frame& f, int m) {
    auto strings = [](std::vector<std::string>& v) {
      v.clear();
      return std::pair<Kind, void*>{Kind::Strings, &v};
    };
    switch (f.kind) {
      case Kind::Root: {
        auto& r = *static_cast<Manifest*>(f.target);
        if (m == 8) return r.categories.clear(), std::pair<Kind, void*>{Kind::Categories, &r.categories};
        if (m == 9) return r.playlists.clear(), std::pair<Kind, void*>{Kind::Playlists, &r.playlists};
        if (m == 10) return r.maps.clear(), std::pair<Kind, void*>{Kind::Maps, &r.maps};
        break;
      }
      case Kind::Playlist:
        if (m == 3) return strings(static_cast<ManifestPlaylist*>(f.target)->maps);
        break;
      case Kind::Map: {
        auto& p = *static_cast<ManifestMap*>(f.target);
        if (m == 5) return strings(p.tags);
        if (m == 13) return strings(p.images);
        if (m == 11) return p.versions.clear(), std::pair<Kind, void*>{Kind::Versions, &p.versions};
        // emplace replaces an earlier variant entirely, so a label from the first of two "variant"
        // members does not survive into the second.
        if (m == 12) return std::pair<Kind, void*>{Kind::Variant, &p.variant.emplace()};
        break;
      }
      default: break;
    }
    return {Kind::Skip, nullptr};
  }
};

// ---- Writing.

using ojson = nlohmann::ordered_json;

ojson or_null(const std::optional<std::string>& v) { return v ? ojson(*v) : ojson(nullptr); }
template <class T>
ojson or_null(const std::optional<T>& v) {
  return v ? ojson(*v) : ojson(nullptr);
}

ojson map_json(const ManifestMap& m) {
  // An explicit array keeps an empty list as [] in the text. A null would count as a missing
  // required member when read back.
  ojson versions = ojson::array();
  for (const auto& v : m.versions) versions.push_back(ojson{{"sha256", v.sha256}, {"label", v.label}, {"current", v.current}});
  ojson variant = nullptr;
  if (m.variant)
    variant = ojson{{"label", or_null(m.variant->label)},
                    {"fix", m.variant->fix},
                    {"of", or_null(m.variant->of)},
                    {"ofName", or_null(m.variant->of_name)}};
  // ordered_json keeps the order of insertion, so the order of these lines is the order in the
  // text.
  return ojson{{"key", m.key},
               {"name", m.name},
               {"creator", or_null(m.creator)},
               {"version", or_null(m.version)},
               {"category", or_null(m.category)},
               {"tags", m.tags},
               {"rating", or_null(m.rating)},
               {"notes", or_null(m.notes)},
               {"sourceUrl", or_null(m.source_url)},
               {"originalFilename", or_null(m.original_filename)},
               {"fileSize", or_null(m.file_size)},
               {"versions", std::move(versions)},
               {"variant", std::move(variant)},
               {"images", m.images}};
}

}  // namespace

// Anything the reader or the Mapper rejects becomes NotACollection; the other two refusals come
// only from judge_header.
BasicResult<Manifest, ManifestRefusal> parse_manifest_json(std::string_view text, const ReadLimits& limits) {
  auto header = scan_header(text, limits);
  if (!header) return ManifestRefusal::NotACollection;
  if (auto refusal = judge_header(*header, limits)) return *refusal;
  Mapper mapper;
  auto mapped = strict_json::scan(text, reader_options(limits),
                                  [&](const Event& e, strict_json::Failure*) { return mapper.on_event(e); });
  if (!mapped) return ManifestRefusal::NotACollection;
  return std::move(mapper.manifest);
}

std::string manifest_text(const Manifest& m) {
  ojson categories = ojson::array(), playlists = ojson::array(), maps = ojson::array();
  for (const auto& c : m.categories)
    categories.push_back(ojson{{"name", c.name}, {"color", or_null(c.color)}, {"icon", or_null(c.icon)}});
  for (const auto& p : m.playlists)
    playlists.push_back(ojson{
        {"name", p.name}, {"favorites", p.favorites}, {"themeCategory", or_null(p.theme_category)}, {"maps", p.maps}});
  for (const auto& map : m.maps) maps.push_back(map_json(map));
  // The marker and the version are written as the record holds them, so the caller must have set
  // values that judge_header accepts for the text to be readable again.
  ojson doc{{"format", m.format},
            {"formatVersion", m.format_version},
            {"id", m.id},
            {"title", m.title},
            {"sender", or_null(m.sender)},
            {"createdAt", m.created_at},
            {"appVersion", m.app_version},
            {"scope", scope_text(m.scope)},
            {"categories", std::move(categories)},
            {"playlists", std::move(playlists)},
            {"maps", std::move(maps)}};
  // With ensure_ascii false, characters outside ASCII are written as they are. The replace handler
  // matters because nlohmann's default one throws on invalid UTF-8.
  return doc.dump(2, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace vantrel::collection

#pragma once
// The map record and the library query: the one way the core reads maps.
// Every call reads the tables again and derives every value anew; nothing is
// cached. The query, its playlist, settings and category reads run under one
// hold of the connection lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_category.hpp"  // the category rule the records follow
#include "naming/categories.hpp"
#include "naming/category_hint.hpp"
#include "naming/in_game_names.hpp"

namespace vantrel::db {

enum class MapStatus { Installed, Archived, Wishlist, Trashed };

// "installed", "archived", "wishlist", "trashed".
const char* status_text(MapStatus s);
// One of the four words; any other text is a Config error
// "Unknown map status: {text}".
Result<MapStatus> parse_status(std::string_view text);

struct VariantSuggestion {
  std::optional<int64_t> of;
  std::string label;
  bool fix = false;
  bool operator==(const VariantSuggestion&) const = default;
};

// The texts of a map that the core only passes on to the listing, in one
// buffer: a record then costs one allocation for all of them and stays
// small, which matters when ten thousand of them are built, sorted and
// written at once.
class MapTexts {
 public:
  enum Field : uint8_t {
    DownloadHost,
    ThumbnailPath,
    Notes,
    ShowroomId,
    LastSyncedAt,
    SourceUrl,
    Summary,
    Description,
    OriginalFilename,
    TrashedAt,
    AddedAt,
    UpdatedAt,
    kFieldCount
  };
  std::optional<std::string_view> get(Field f) const {
    const Span s = spans_[f];
    if (s.size == kNull) return std::nullopt;
    return std::string_view(buffer_).substr(s.offset, s.size);
  }
  // A field set again keeps its new value; the old bytes stay unused.
  void set(Field f, std::optional<std::string_view> v) {
    if (!v) {
      spans_[f] = Span{};
      return;
    }
    spans_[f] = Span{static_cast<uint32_t>(buffer_.size()), static_cast<uint32_t>(v->size())};
    buffer_.append(*v);
  }
  void reserve(std::size_t bytes) { buffer_.reserve(bytes); }
  std::size_t bytes() const { return buffer_.size(); }

 private:
  static constexpr uint32_t kNull = UINT32_MAX;
  struct Span {
    uint32_t offset = 0, size = kNull;
  };
  std::string buffer_;
  Span spans_[kFieldCount];
};

// One map as the library query yields it. The fields stand in the order of
// its JSON keys; the texts kept in `texts` are written between them at their
// own keys (see append_map_json).
struct MapRecord {
  int64_t id = 0;
  std::string filename;
  std::optional<std::string> display_name;
  std::optional<std::string> game_mode;
  std::string category_source = "auto";  // "manual" or "auto"
  std::optional<std::string> detected_category;
  std::string proposed_filename;
  std::optional<std::string> creator;
  std::optional<std::string> version;
  MapStatus status = MapStatus::Installed;
  std::optional<std::string> thumbnail_fit;  // "fill", "whole" or none
  std::optional<int32_t> rating;
  std::vector<std::string> tags;
  std::optional<std::string> file_hash;
  std::optional<int64_t> file_size;
  std::string stem_filename;
  std::string pubg_filename;
  std::optional<std::string> variant_label;
  bool variant_fix = false;
  std::optional<int64_t> variant_of;
  std::optional<std::string> variant_base_label;
  bool variant_outdated = false;
  uint64_t variant_count = 0;
  std::optional<VariantSuggestion> variant_suggestion;
  bool standby = false;
  std::optional<std::string> pubg_prefix;
  bool favorite = false;
  std::vector<int64_t> playlist_ids;
  std::optional<MapStatus> trashed_from;
  MapTexts texts;

  std::optional<std::string_view> download_host() const { return texts.get(MapTexts::DownloadHost); }
  std::optional<std::string_view> thumbnail_path() const { return texts.get(MapTexts::ThumbnailPath); }
  std::optional<std::string_view> notes() const { return texts.get(MapTexts::Notes); }
  std::optional<std::string_view> showroom_id() const { return texts.get(MapTexts::ShowroomId); }
  std::optional<std::string_view> last_synced_at() const { return texts.get(MapTexts::LastSyncedAt); }
  std::optional<std::string_view> source_url() const { return texts.get(MapTexts::SourceUrl); }
  std::optional<std::string_view> summary() const { return texts.get(MapTexts::Summary); }
  std::optional<std::string_view> description() const { return texts.get(MapTexts::Description); }
  std::optional<std::string_view> original_filename() const { return texts.get(MapTexts::OriginalFilename); }
  std::optional<std::string_view> trashed_at() const { return texts.get(MapTexts::TrashedAt); }
  std::string_view added_at() const { return texts.get(MapTexts::AddedAt).value_or(std::string_view()); }
  std::string_view updated_at() const { return texts.get(MapTexts::UpdatedAt).value_or(std::string_view()); }

  bool manual_category() const { return category_source == "manual"; }
  // `filename` without `pubg_prefix` when it begins with it (bytes exactly).
  std::string_view filename_without_prefix() const;
};

// One playlist of the playlist list.
struct PlaylistInfo {
  int64_t id = 0;
  std::string name;
  int64_t position = 0;
  bool active = false;
  bool is_favorites = false;
  bool is_quick = false;
  std::vector<int64_t> map_ids;
  std::optional<int64_t> theme_category_id;
  std::optional<int64_t> collection_id;
  bool archived = false;
};

// The game's current selection ("In PUBG").
struct PubgSelection {
  enum class Kind { Categories, Playlist, All };
  Kind kind = Kind::All;
  std::vector<std::string> categories;  // Kind::Categories
  int64_t playlist_id = 0;              // Kind::Playlist
};

// Every record of every status, ordered by display name, then file name
// (NOCASE). The caller holds the lock.
Result<std::vector<MapRecord>> load_maps(Conn& c);
// The same under the lock.
Result<std::vector<MapRecord>> list_maps(Db& db);
// The records of `ids`, derived as in the list, each once and in no order;
// ids without a map are left out. For a batch that needs a few records of a
// large library (a copy of every record costs more than the batch).
Result<std::vector<MapRecord>> get_maps(Db& db, const std::vector<int64_t>& ids);
// The record with that id, derived exactly as in the list; none for an id
// without map.
Result<std::optional<MapRecord>> get_map(Conn& c, int64_t id);
Result<std::optional<MapRecord>> get_map(Db& db, int64_t id);

// Every playlist in list order (position, then id) with its members in member
// order, its archived and quick-collection marks. The caller holds the lock.
Result<std::vector<PlaylistInfo>> list_playlists(Conn& c);
Result<std::vector<PlaylistInfo>> list_playlists(Db& db);

// Category selection when `pubg.categories` is not empty, else the first
// active playlist, else all maps. The caller holds the lock.
Result<PubgSelection> pubg_selection(Conn& c);

// In-game file names of exactly the given records (which the caller may have
// changed in memory): names collide only among them and with the stored
// version file names. The caller holds the lock.
Result<std::unordered_map<int64_t, std::string>> pubg_file_names(Conn& c, const std::vector<MapRecord>& maps);
// The same with further requests that are no maps yet (the inbox's
// download, under an id no map has) named together with the records, so that
// an added name follows exactly the library's rules; `taken` holds further
// lower-cased names that count as taken beside the stored version files.
Result<std::unordered_map<int64_t, std::string>> pubg_file_names(Conn& c, const std::vector<MapRecord>& maps,
                                                                 const std::vector<naming::NameRequest>& added,
                                                                 naming::StoredNames taken);

// SQLite's NOCASE comparison (ASCII letters folded, then the shorter text
// first): the order of the library's names.
int nocase_compare(std::string_view a, std::string_view b);

// The full file name under the naming rules, without in-game prefix: the
// display name (list number removed), category unless the name carries it
// already, plain version, creator and variant part, composed and cleaned.
// Without a usable display name: `current` unchanged.
std::string stem_file_name(std::string_view current, const std::optional<std::string>& display_name,
                           const std::optional<std::string>& category, const std::optional<std::string>& version,
                           const std::optional<std::string>& creator, const std::optional<std::string>& variant_label,
                           const std::vector<std::string>& category_texts);

// The record as its JSON object (keys in field order), appended to `out`.
void append_map_json(std::string& out, const MapRecord& m);
// A JSON array of records.
std::string maps_json(const std::vector<MapRecord>& maps);
std::string maps_json(const std::vector<const MapRecord*>& maps);
// A JSON string literal (quoted, escaped; ill-formed UTF-8 replaced).
void append_json_string(std::string& out, std::string_view s);

}  // namespace vantrel::db

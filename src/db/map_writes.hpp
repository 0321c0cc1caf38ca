#pragma once
// The shared writes of `maps` rows: which columns each write overwrites, which
// it only fills when empty and which follow a rule. Every write runs on the
// caller's locked connection; those marked "tx" open their own transaction
// (the caller must not be inside one). An UPDATE of a missing id changes
// nothing and succeeds. Every write sets `updated_at` except the download
// source and the category-hint writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::naming {
class CategoryIndex;
}

namespace vantrel::db {

inline constexpr std::size_t kMaxTagChars = 50;

// A category decision: detect from the file name, none kept, or a category.
struct CategoryChoice {
  enum class Kind { Auto, None, Set };
  Kind kind = Kind::Auto;
  std::string name;  // Kind::Set
  static CategoryChoice automatic() { return {}; }
  static CategoryChoice none() { return {Kind::None, {}}; }
  static CategoryChoice set(std::string n) { return {Kind::Set, std::move(n)}; }
  bool operator==(const CategoryChoice&) const = default;
};

struct FileStats {
  std::optional<int64_t> file_size;
  std::optional<int64_t> file_mtime;
  std::optional<std::string> file_hash;
  std::optional<std::string> original_filename;
};

struct DownloadSource {
  std::string host;
  std::string url;
  std::optional<std::string> showroom_id;
};

// The edit dialog's record.
struct MapMetadataUpdate {
  std::optional<std::string> display_name;
  std::optional<std::string> creator;
  std::optional<std::string> version;
  std::optional<CategoryChoice> category;  // none: category unchanged
  std::vector<std::string> tags;
  std::optional<int64_t> rating;
  std::optional<std::string> notes;
  std::optional<std::string> source_url;
  std::optional<std::string> description;
  std::optional<std::string> summary;
};

// The row with exactly this file name (case matters) gets its empty name
// fields completed (a category only while detected automatically), else a new
// installed row is inserted; either way the category hint follows the name.
// A caller writing many rows passes the category words it read once; without
// them they are read here.
Result<int64_t> upsert_map_by_filename(Conn& c, std::string_view filename,
                                       const std::optional<std::string>& display_name,
                                       const std::optional<std::string>& category,
                                       const std::optional<std::string>& creator,
                                       const std::optional<std::string>& version,
                                       std::optional<int64_t> file_size,
                                       const naming::CategoryIndex* category_words = nullptr);
// Size, time and hash as given (none writes NULL); the first original name kept.
Status set_file_stats(Conn& c, int64_t map_id, const FileStats& stats);
// The trash fields stay only for "trashed".
Status set_map_status(Conn& c, int64_t map_id, std::string_view status);
// tx: file name, standby, prefix, then the hint of the name without prefix
// (from `category_words` when the caller read them once for many rows).
Status set_placement(Conn& c, int64_t map_id, std::string_view filename, bool standby,
                     const std::optional<std::string>& prefix,
                     const naming::CategoryIndex* category_words = nullptr);
// tx: back to installed or archived, out of standby and trash, hint updated.
Status restore_map_row(Conn& c, int64_t map_id, std::string_view filename, bool archived);
// To the trash under its name there; `trashed_at` as the caller formats it.
Status mark_trashed(Conn& c, int64_t map_id, std::string_view filename, bool from_archive,
                    std::string_view trashed_at);
// Writes only what is given.
Status set_source_info(Conn& c, int64_t map_id, const std::optional<std::string>& source_url,
                       const std::optional<std::string>& summary, const std::optional<std::string>& description);
// Host and URL always, the showroom id only when none is stored; no updated_at.
Status set_download_source(Conn& c, int64_t map_id, const DownloadSource& source);
// The text trimmed; a blank or missing one as none: how a name field is stored.
std::optional<std::string> blank_as_null(const std::optional<std::string>& s);
// All three trimmed, blank as NULL.
Status set_name_fields(Conn& c, int64_t map_id, const std::optional<std::string>& display_name,
                       const std::optional<std::string>& version, const std::optional<std::string>& creator);
// Exactly as given.
Status set_display_name(Conn& c, int64_t map_id, std::string_view display_name);

// The stored spelling of a category named like `name` (trimmed, full
// lower-casing), or "Unknown category “{name}”.".
Result<std::string> resolve_category_name(Conn& c, std::string_view name);
// tx: resolves a Set choice first, then writes it to every listed map.
Status set_category(Conn& c, const std::vector<int64_t>& map_ids, const CategoryChoice& choice);
// One UPDATE per map of an already resolved choice; no transaction.
Status set_category_of_maps(Conn& c, const std::vector<int64_t>& map_ids, const CategoryChoice& resolved);
// `category_hint` as given; no updated_at.
Status set_category_hint_value(Conn& c, int64_t map_id, const std::optional<std::string>& hint);

// Trimmed tag, or the comma / length refusal; an empty text passes.
Result<std::string> validate_tag(std::string_view tag);
// Equal after full lower-casing.
bool same_tag(std::string_view a, std::string_view b);
// Each tag validated, blanks dropped, later equal tags dropped, order kept.
Result<std::vector<std::string>> normalize_tag_list(const std::vector<std::string>& tags);
// Compact JSON array text.
std::string tags_json(const std::vector<std::string>& tags);
// tx: adds the tag to every listed map (once by same_tag); "Please enter a
// tag." for a blank tag, before anything is read.
Status add_tag(Conn& c, const std::vector<int64_t>& map_ids, std::string_view tag);
// tx: every spelling of the trimmed tag goes from every listed map.
Status remove_tag(Conn& c, const std::vector<int64_t>& map_ids, std::string_view tag);

// The tags cleaned into their JSON text and a Set category resolved to its
// stored spelling, before anything is written.
struct PreparedFields {
  std::string tags_json;
  std::optional<CategoryChoice> category;
};
Result<PreparedFields> prepare_map_fields(Conn& c, const MapMetadataUpdate& update);
// tx: prepare_map_fields, then update_map_row.
Status save_map_fields(Conn& c, int64_t map_id, const MapMetadataUpdate& update);
// The UPDATE of save_map_fields without a transaction (previews run it in a
// savepoint they roll back).
Status update_map_row(Conn& c, int64_t map_id, const MapMetadataUpdate& update, std::string_view tags_json,
                      const std::optional<CategoryChoice>& resolved);

}  // namespace vantrel::db

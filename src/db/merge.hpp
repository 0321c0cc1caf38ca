#pragma once
// Merging two map rows: a plain merge (the removed map's row stays; the
// cleanup trashes it), a merge as versions (the removed map's files become
// older versions of the kept map and its row goes), and the revert of a plain
// merge. Each runs in one transaction on the caller's locked connection,
// together with the journal text that records it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/db.hpp"

namespace vantrel::db {

// The columns a merge may fill, in this order.
inline constexpr std::array<std::string_view, 6> FILL_COLUMNS = {"notes",      "summary", "description",
                                                                 "source_url", "rating",  "thumbnail_path"};

// A column of FILL_COLUMNS and the removed map's value of it.
struct FillEntry {
  std::string column;
  nlohmann::json value;
  bool operator==(const FillEntry&) const = default;
};

struct MergePlan {
  std::vector<FillEntry> filled;
  std::string tags;  // the kept map's new tags as JSON array text
  std::vector<std::pair<int64_t, int64_t>> added_playlists;  // (playlist id, position)
  std::vector<int64_t> picture_ids;
  std::vector<int64_t> variant_ids;
  std::vector<int64_t> linked_items, suggested_items, declined_items;
  std::string journal_key, journal_text;
  int64_t keep_id = 0, gone_id = 0;
};

struct VersionMergePlan {
  std::string archive_name;  // the removed map's current file in _Archive
  int64_t version_id = 0;    // the removed map's current version
  std::vector<FillEntry> filled;
  std::string tags;
  std::vector<std::pair<int64_t, int64_t>> added_playlists;
  std::vector<int64_t> linked_items, suggested_items, declined_items;
  std::string journal_key, journal_text;
  int64_t keep_id = 0, gone_id = 0;
};

// The journal step of a plain merge, as the revert reads it.
struct Duplicate {
  int64_t keep_id = 0, gone_id = 0;
  std::string label;  // the gone map's name in undo reports
  std::vector<FillEntry> filled;
  std::vector<std::string> keep_tags;
  std::vector<int64_t> added_playlists;
  std::vector<std::pair<int64_t, bool>> screenshots;  // (picture id, former primary mark)
  std::vector<int64_t> repointed_variants;
  std::vector<int64_t> linked_items, suggested_items, declined_items;
  bool operator==(const Duplicate&) const = default;
};

// The entry of FILL_COLUMNS equal to `column`, or "Unknown column {}.".
Result<std::string_view> fill_column(std::string_view column);
// The statement parameter for a JSON value: null, 1/0, integers (unsigned
// beyond the signed range as reals), reals, texts, arrays and objects as text.
Value json_to_sql_value(const nlohmann::json& v);
// Fill entries of two snapshot rows: each fill column where the kept value
// is empty (missing, null, blank text) and the removed one is not.
std::vector<FillEntry> fill_candidates(const nlohmann::json& kept_row, const nlohmann::json& removed_row);
// The kept map's tags followed by each tag of the removed map that it lacks,
// ASCII letters compared without case (also against the tags added).
std::vector<std::string> merged_tags(const std::vector<std::string>& kept, const std::vector<std::string>& removed);
// The removed map's memberships, (playlist id, position) from its snapshot
// rows of `playlist_maps`, of the playlists that do not hold the kept map;
// rows whose two values are not integers are passed over.
std::vector<std::pair<int64_t, int64_t>> memberships_to_add(const std::vector<nlohmann::json>& removed_rows,
                                                            const std::vector<int64_t>& kept_playlists);
// The kept map's tags after undoing a merge as versions: drops a tag that it
// gained by the merge (exact) and that the removed map has (ASCII case-blind).
std::vector<std::string> undo_tag_filter(const std::vector<std::string>& kept_tags,
                                         const std::vector<std::string>& gained,
                                         const std::vector<std::string>& removed_tags);

Status merge_map_rows(Conn& c, const MergePlan& plan);
Status merge_map_rows_as_version(Conn& c, const VersionMergePlan& plan);
// A settings row written with a change, in its transaction; none deletes it.
struct SettingWrite {
  std::string key;
  std::optional<std::string> value;
};
// Undoes a plain merge where rows still look as the merge left them; a kept
// map that is gone means nothing to revert. `journal`, when given, is
// written in the same transaction: a revert and the journal that no longer
// records the merge must never be seen apart, or a later undo would revert
// the merge a second time.
Status revert_map_merge(Conn& c, const Duplicate& step, const std::optional<SettingWrite>& journal = std::nullopt);

// Shared by the merges and the snapshot restore (inside their transaction).
Status clear_filled_values(Conn& c, int64_t keep_id, const std::vector<FillEntry>& filled);
// What an undone merge gives back from the kept map `keep_id` to the map
// `back_id` that returns: the playlist memberships the merge added, the
// variants it pointed at the kept map, and the collection items it moved.
Status give_back_merged_links(Conn& c, int64_t keep_id, int64_t back_id, const std::vector<int64_t>& added_playlists,
                              const std::vector<int64_t>& variant_ids, const std::vector<int64_t>& linked_items,
                              const std::vector<int64_t>& suggested_items, const std::vector<int64_t>& declined_items);

}  // namespace vantrel::db

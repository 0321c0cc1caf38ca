#pragma once
// Snapshots of a map's row and its dependent rows as JSON, and the restore
// that undoes a merge as versions with them.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/db.hpp"
#include "db/merge.hpp"

namespace vantrel::db {

// The dependent tables of a snapshot, in this order.
inline constexpr std::array<std::string_view, 4> SNAPSHOT_TABLES = {"screenshots", "map_versions",
                                                                    "map_filename_history", "playlist_maps"};

struct MapSnapshot {
  nlohmann::json map;  // the maps row object
  std::vector<std::pair<std::string, std::vector<nlohmann::json>>> tables;
  bool operator==(const MapSnapshot&) const = default;
};
// {"map": row, "tables": [[name, [rows…]], …]}, keys in this order; the row
// objects keep their keys in byte order of the column names, as
// `map_snapshot` reads them.
nlohmann::ordered_json snapshot_to_json(const MapSnapshot& s);
// The stored form back (both keys required, others ignored); a Json error
// when it has another shape. Takes the value to move its rows out.
Result<MapSnapshot> snapshot_from_json(nlohmann::json j);

struct RestorePlan {
  MapSnapshot snapshot;
  std::vector<FillEntry> filled;
  std::string tags;  // the kept map's tags after the undo, JSON array text
  std::vector<int64_t> added_playlists;
  std::vector<int64_t> variant_ids;
  std::vector<int64_t> linked_items, suggested_items, declined_items;
  int64_t keep_id = 0, gone_id = 0;
};

// One row object per result row (keys in byte order); a BLOB anywhere is the
// user error "Unexpected binary data in the entry — merge cancelled.".
// `sql` is fixed program text with one integer parameter.
Result<std::vector<nlohmann::json>> query_rows_as_json(Conn& c, std::string_view sql, int64_t param);
// The map's row and its rows in SNAPSHOT_TABLES; "Map {} not found." without row.
Result<MapSnapshot> map_snapshot(Conn& c, int64_t map_id);
// In one transaction: the removed map and its rows back, then the merge's
// changes to the kept map undone.
Status restore_snapshot(Conn& c, const RestorePlan& plan);

// Restore helpers (inside the restore's transaction).
// The row's keys, each checked against the table's real columns.
Result<std::vector<std::string>> json_row_columns(Conn& c, std::string_view table, const nlohmann::json& row);
std::vector<Value> json_row_values(const nlohmann::json& row);
// `verb` is "INSERT" or "INSERT OR IGNORE"; `table` a fixed name.
Status insert_json_row(Conn& c, std::string_view verb, std::string_view table, const nlohmann::json& row);
// Runs a statement with the values bound in order; the changed rows.
Result<int64_t> execute_with_values(Conn& c, const std::string& sql, const std::vector<Value>& values);

}  // namespace vantrel::db

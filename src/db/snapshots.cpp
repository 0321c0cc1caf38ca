/*
 * Copies a map's row and its rows in the tables of `SNAPSHOT_TABLES` into JSON, and writes such a
 * copy back to undo a merge. `map_snapshot` reads the rows, `snapshot_to_json` and
 * `snapshot_from_json` carry them to and from their stored form, and `restore_snapshot` puts them
 * back in one transaction. On the way back, column names come from the stored JSON, so they are
 * checked against the real table before they enter the SQL, while values are bound as parameters.
 * The restore then also takes back what the merge changed on the kept map.
 */
#include "db/snapshots.hpp"

#include <algorithm>
#include <cmath>

#include "core/io.hpp"
#include "db/collection_links.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

namespace {
// JSON text has no type for raw bytes, so a row with a blob cannot be copied faithfully and is
// refused.
Error binary_refusal() {
  return Error::user("Unerwartete Binärdaten im Eintrag — Zusammenführen abgebrochen.",
                     "Unexpected binary data in the entry — merge cancelled.");
}

// A stored file name that later operations join to a folder (the map's file,
// a kept version's file in the archive) must be one plain name. `column`
// may be absent or NULL where the table allows it.
Status check_stored_file_name(const nlohmann::json& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  // A value that is no string is checked in its JSON spelling, so the number 12 is checked as the
  // name 12.
  if (!it->is_string()) return io::check_plain_name(it->dump());
  return io::check_plain_name(it->get_ref<const std::string&>());
}
}  // namespace

// Each row becomes an object keyed by column name; if two result columns shared a name, only the
// later would remain. `param` fills `?1`.
Result<std::vector<nlohmann::json>> query_rows_as_json(Conn& c, std::string_view sql, int64_t param) {
  VT_TRY_ASSIGN(Stmt st, c.prepare(sql, param));
  std::vector<std::string> names;
  for (int i = 0; i < st.column_count(); ++i) names.push_back(st.column_name(i));
  std::vector<nlohmann::json> out;
  VT_TRY(st.each([&](Stmt& s) -> Status {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
      Value v = s.col_value(i);
      // The first blob ends the whole query with the refusal; no partial list is returned.
      if (std::holds_alternative<Blob>(v)) return binary_refusal();
      // The type decides the form: infinities become null because JSON has no number for them, and
      // text is made valid UTF-8 because writing out the JSON would otherwise fail.
      if (auto* n = std::get_if<int64_t>(&v)) row[names[i]] = *n;
      else if (auto* d = std::get_if<double>(&v)) row[names[i]] = std::isfinite(*d) ? nlohmann::json(*d) : nullptr;
      else if (auto* t = std::get_if<std::string>(&v)) row[names[i]] = text::to_valid_utf8(*t);
      else row[names[i]] = nullptr;
    }
    out.push_back(std::move(row));
    return {};
  }));
  return out;
}

Result<MapSnapshot> map_snapshot(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(auto rows, query_rows_as_json(c, "SELECT * FROM maps WHERE id = ?1", map_id));
  if (rows.empty()) {
    std::string id = std::to_string(map_id);
    return Error::user("Map " + id + " nicht gefunden.", "Map " + id + " not found.");
  }
  MapSnapshot s;
  s.map = std::move(rows.front());
  for (std::string_view t : SNAPSHOT_TABLES) {
    // A table name cannot be a bound parameter, so it is joined into the SQL; it comes from the
    // fixed list. A table without rows for this map still gets an entry, with an empty list.
    VT_TRY_ASSIGN(auto trows,
                  query_rows_as_json(c, "SELECT * FROM " + std::string(t) + " WHERE map_id = ?1", map_id));
    s.tables.emplace_back(std::string(t), std::move(trows));
  }
  return s;
}

// Gives `{"map": {…}, "tables": [["map_versions", [{…}, …]], …]}`. The tables are a list of pairs
// and not an object, which keeps the order in which `restore_snapshot` later walks through them.
nlohmann::ordered_json snapshot_to_json(const MapSnapshot& s) {
  // A row converts key by key in its own (byte) order.
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  for (const auto& [name, rows] : s.tables) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& r : rows) list.push_back(nlohmann::ordered_json(r));
    tables.push_back(nlohmann::ordered_json::array({nlohmann::ordered_json(name), std::move(list)}));
  }
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["map"] = nlohmann::ordered_json(s.map);
  o["tables"] = std::move(tables);
  return o;
}

// Takes the document by value because its parts are moved out, not copied. Only the shape is
// checked here; table and column names are checked during the restore.
Result<MapSnapshot> snapshot_from_json(nlohmann::json j) {
  if (!j.is_object()) return Error::json("snapshot: not an object");
  auto map = j.find("map");
  auto tables = j.find("tables");
  if (map == j.end() || !map->is_object()) return Error::json("snapshot: field `map` missing or no object");
  if (tables == j.end() || !tables->is_array()) return Error::json("snapshot: field `tables` missing or no list");
  MapSnapshot s;
  s.map = std::move(*map);
  for (auto& pair : *tables) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_array())
      return Error::json("snapshot: expected [table, rows]");
    std::vector<nlohmann::json> rows;
    rows.reserve(pair[1].size());
    for (auto& r : pair[1]) {
      if (!r.is_object()) return Error::json("snapshot: a row is no object");
      rows.push_back(std::move(r));
    }
    s.tables.emplace_back(std::move(pair[0].get_ref<std::string&>()), std::move(rows));
  }
  return s;
}

// Returns the row's keys in the object's own order, which `json_row_values` follows too, so column
// i and value i belong together. Columns that the row lacks are no error: a snapshot taken before
// a column was added can still be inserted and gets that column's default.
Result<std::vector<std::string>> json_row_columns(Conn& c, std::string_view table, const nlohmann::json& row) {
  VT_TRY_ASSIGN(auto cols, c.table_columns(table));
  std::vector<std::string> out;
  for (auto it = row.begin(); it != row.end(); ++it) {
    // This check lets the callers put the key into the SQL between double quotes.
    if (std::find(cols.begin(), cols.end(), it.key()) == cols.end()) {
      std::string k = it.key(), t(table);
      return Error::user("Unbekannte Spalte " + k + " in " + t + ".", "Unknown column " + k + " in " + t + ".");
    }
    out.push_back(it.key());
  }
  return out;
}

std::vector<Value> json_row_values(const nlohmann::json& row) {
  std::vector<Value> out;
  for (auto it = row.begin(); it != row.end(); ++it) out.push_back(json_to_sql_value(*it));
  return out;
}

Result<int64_t> execute_with_values(Conn& c, const std::string& sql, const std::vector<Value>& values) {
  VT_TRY_ASSIGN(Stmt st, c.prepare(sql));
  // SQLite numbers parameters from 1, the vector from 0.
  for (std::size_t i = 0; i < values.size(); ++i) VT_TRY(st.bind(static_cast<int>(i + 1), values[i]));
  VT_TRY(st.run());
  return c.changes();
}

// A `maps` row `{"filename": "a", "id": 5}` gives `INSERT INTO maps ("filename", "id") VALUES (?1,
// ?2)`. `verb` and `table` go into the SQL as they are, so they must be fixed program texts.
Status insert_json_row(Conn& c, std::string_view verb, std::string_view table, const nlohmann::json& row) {
  VT_TRY_ASSIGN(auto cols, json_row_columns(c, table, row));
  std::string sql = std::string(verb) + " INTO " + std::string(table) + " (";
  std::string params;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (i) {
      sql += ", ";
      params += ", ";
    }
    sql += "\"" + cols[i] + "\"";
    params += "?" + std::to_string(i + 1);
  }
  sql += ") VALUES (" + params + ")";
  VT_TRY(execute_with_values(c, sql, json_row_values(row)));
  return {};
}

namespace {
// Updates the row with the object's id to the object's values; false when no
// row has that id.
Result<bool> update_json_row(Conn& c, std::string_view table, const nlohmann::json& row) {
  VT_TRY_ASSIGN(auto cols, json_row_columns(c, table, row));
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (i) sql += ", ";
    sql += "\"" + cols[i] + "\" = ?" + std::to_string(i + 1);
  }
  sql += " WHERE id = ?" + std::to_string(cols.size() + 1);
  auto values = json_row_values(row);
  // The id is bound twice, once among the SET values and once for the WHERE. A row `{"id": 7,
  // "map_id": 3}` binds 7, 3, 7. `at` throws without an `id`, so the caller checks for it first.
  values.push_back(json_to_sql_value(row.at("id")));
  VT_TRY_ASSIGN(int64_t changed, execute_with_values(c, sql, values));
  return changed > 0;
}
}  // namespace

Status restore_snapshot(Conn& c, const RestorePlan& p) {
  const int64_t K = p.keep_id, R = p.gone_id;
  // Everything below shares this transaction; a refused name, table or column partway through must
  // not leave a half-restored map.
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY(check_stored_file_name(p.snapshot.map, "filename"));
  // The map comes first because the rows that follow refer to it through `map_id`. It returns
  // under its old id, and a plain INSERT fails if that id is in use.
  VT_TRY(insert_json_row(c, "INSERT", "maps", p.snapshot.map));
  for (const auto& [name, rows] : p.snapshot.tables) {
    auto known = std::find(SNAPSHOT_TABLES.begin(), SNAPSHOT_TABLES.end(), name);
    if (known == SNAPSHOT_TABLES.end())
      return Error::user("Unbekannte Tabelle " + name + ".", "Unknown table " + name + ".");
    std::string_view table = *known;  // a fixed name, never the stored text
    for (const auto& row : rows) {
      if (table == "playlist_maps") {
        // A playlist deleted since the merge keeps the rest restorable.
        auto pl = row.find("playlist_id");
        if (pl != row.end() && pl->is_number_integer()) {
          VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM playlists WHERE id = ?1", pl->get<int64_t>()));
          if (!exists) continue;
        }
        // IGNORE leaves a membership that is already there untouched instead of failing the
        // restore.
        VT_TRY(insert_json_row(c, "INSERT OR IGNORE", table, row));
        continue;
      }
      if (table == "map_versions") VT_TRY(check_stored_file_name(row, "stored_filename"));
      bool updated = false;
      if (row.contains("id")) {
        // A row that still exists under its id is set back to its stored values, `map_id`
        // included, which returns it to the restored map. Only when no such row is left is it
        // inserted below.
        VT_TRY_ASSIGN(updated, update_json_row(c, table, row));
      }
      if (!updated) VT_TRY(insert_json_row(c, "INSERT", table, row));
    }
  }
  VT_TRY(clear_filled_values(c, K, p.filled));
  // Replaces the kept map's tags as a whole with the planned text, whatever they are now.
  VT_TRY(c.run("UPDATE maps SET tags = ?1, updated_at = datetime('now') WHERE id = ?2", p.tags, K));
  VT_TRY(give_back_merged_links(c, K, R, p.added_playlists, p.variant_ids, p.linked_items, p.suggested_items,
                                p.declined_items));
  return tx.commit();
}

}  // namespace vantrel::db

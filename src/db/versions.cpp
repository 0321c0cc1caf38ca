/*
 * Keeps `map_versions` and the file columns of `maps` in step, so that the current row and the map
 * row describe the same file. The two writers, the sync and the switch, work inside a transaction,
 * take the mark off the old current row before another row gets it, and commit last, so an error
 * on the way returns before the commit. The readers share one column list and one row decoder and
 * differ only in their clause. Label sources are stored as text and translated here in both
 * directions.
 */
#include "db/versions.hpp"

#include "db/filename_ops.hpp"

namespace vantrel::db {

const char* label_source_text(LabelSource s) {
  switch (s) {
    case LabelSource::Filename: return "filename";
    case LabelSource::FileDate: return "file_date";
    case LabelSource::Manual: return "manual";
    // Leaves the switch for the return below, which also answers for a value outside the enum.
    // With no `default`, a compiler that checks enum switches can point out a new enumerator.
    case LabelSource::Added: break;
  }
  return "added";
}

LabelSource parse_label_source(std::string_view text) {
  if (text == "filename") return LabelSource::Filename;
  if (text == "file_date") return LabelSource::FileDate;
  if (text == "manual") return LabelSource::Manual;
  return LabelSource::Added;
}

Result<std::optional<int64_t>> sync_current_version(Conn& c, int64_t map_id, const CurrentFileInfo& info) {
  if (!info.file_hash) return std::optional<int64_t>{};
  const std::string& hash = *info.file_hash;
  VT_TRY_ASSIGN(Tx tx, c.begin());

  std::optional<int64_t> current_id;
  std::optional<std::string> current_hash;
  {
    // The block ends the statement's life before the updates below write to the table it reads.
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, file_hash FROM map_versions WHERE map_id = ?1 AND is_current = 1", map_id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (row) {
      current_id = st.col_int(0);
      current_hash = st.col_text(1);
    }
  }

  // IS NOT compares NULL like a value. With `<>`, a stored NULL size against 5 would give NULL and
  // the row would be passed over; here it is written, while NULL against NULL counts as unchanged.
  VT_TRY(c.run("UPDATE maps SET file_hash = ?1, file_size = ?2, file_mtime = ?3, updated_at = datetime('now') "
               "WHERE id = ?4 AND (file_hash IS NOT ?1 OR file_size IS NOT ?2 OR file_mtime IS NOT ?3)",
               hash, info.file_size, info.file_mtime, map_id));

  // Same content: the row keeps its label, label source and original file name, and those in
  // `info` go unused.
  if (current_id && current_hash == hash) {
    VT_TRY(c.run("UPDATE map_versions SET file_size = ?1, file_mtime = ?2 "
                 "WHERE id = ?3 AND (file_size IS NOT ?1 OR file_mtime IS NOT ?2)",
                 info.file_size, info.file_mtime, *current_id));
    VT_TRY(tx.commit());
    return current_id;
  }

  // The current row has another hash or does not exist, so a hit is a former version. With
  // contents A, B, then A again, the third sync promotes A's old row instead of inserting a second
  // one.
  VT_TRY_ASSIGN(std::optional<int64_t> known,
                c.query_opt_int("SELECT id FROM map_versions WHERE map_id = ?1 AND file_hash = ?2", map_id, hash));
  if (current_id) VT_TRY(c.run("UPDATE map_versions SET is_current = 0 WHERE id = ?1", *current_id));

  int64_t now_current;
  if (known) {
    // The promoted row keeps its own label and `added_at`; the label in `info` serves only for an
    // insert.
    VT_TRY(c.run("UPDATE map_versions SET is_current = 1, stored_filename = NULL, file_size = ?1, file_mtime = ?2 "
                 "WHERE id = ?3",
                 info.file_size, info.file_mtime, *known));
    now_current = *known;
  } else {
    // ?1 is used twice: as the new row's map and to look up the map's own original file name when
    // `info` brings none. `added_at` is not listed, so it takes the column's default.
    VT_TRY(c.run("INSERT INTO map_versions (map_id, file_hash, file_size, file_mtime, version_label, label_source, "
                 "original_filename, is_current) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                 "COALESCE(?7, (SELECT original_filename FROM maps WHERE id = ?1)), 1)",
                 map_id, hash, info.file_size, info.file_mtime, info.version_label,
                 label_source_text(info.label_source), info.original_filename));
    now_current = c.last_insert_rowid();
  }
  VT_TRY(tx.commit());
  return std::optional<int64_t>(now_current);
}

namespace {

// The order of the columns is a contract with `version_of`, which reads them by position. The
// space at the end separates the table name from the clause appended to it.
constexpr const char* kVersionColumns =
    "SELECT id, map_id, file_hash, file_size, file_mtime, version_label, label_source, original_filename, "
    "stored_filename, is_current, added_at FROM map_versions ";

MapVersion version_of(const Stmt& s) {
  MapVersion v;
  v.id = s.col_int(0);
  v.map_id = s.col_int(1);
  v.file_hash = s.col_text(2);
  v.file_size = s.col_opt_int(3);
  v.file_mtime = s.col_opt_int(4);
  v.version_label = s.col_text(5);
  v.label_source = parse_label_source(s.col_text(6));
  v.original_filename = s.col_opt_text(7);
  v.stored_filename = s.col_opt_text(8);
  v.is_current = s.col_int(9) != 0;
  v.added_at = s.col_text(10);
  return v;
}

// The clause becomes part of the SQL text, so callers pass literals; only the id is bound, as ?1.
Result<std::vector<MapVersion>> versions_where(Conn& c, std::string_view where, int64_t id) {
  std::string sql = kVersionColumns;
  sql += where;
  std::vector<MapVersion> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare(sql, id));
  VT_TRY(st.each([&](Stmt& s) { out.push_back(version_of(s)); }));
  return out;
}

// Reads every matching row and keeps the first, which suits clauses that match one row at most. No
// match is a success with an empty optional, not an error.
Result<std::optional<MapVersion>> first_version_where(Conn& c, std::string_view where, int64_t id) {
  VT_TRY_ASSIGN(auto rows, versions_where(c, where, id));
  if (rows.empty()) return std::optional<MapVersion>{};
  return std::optional<MapVersion>(std::move(rows.front()));
}

}  // namespace

Result<std::optional<MapVersion>> get_map_version(Conn& c, int64_t version_id) {
  return first_version_where(c, "WHERE id = ?1", version_id);
}

Result<std::optional<MapVersion>> current_map_version(Conn& c, int64_t map_id) {
  return first_version_where(c, "WHERE map_id = ?1 AND is_current = 1", map_id);
}

Result<std::vector<MapVersion>> versions_of_map(Conn& c, int64_t map_id) {
  // The id settles ties: of two former versions with the same `added_at`, the one with the greater
  // id comes first.
  return versions_where(c, "WHERE map_id = ?1 ORDER BY is_current DESC, added_at DESC, id DESC", map_id);
}

// The result points into the caller's vector, so it is valid only until that vector changes or
// goes away.
const MapVersion* find_version_by_hash(const std::vector<MapVersion>& versions, std::string_view hash) {
  for (const auto& v : versions)
    if (v.file_hash == hash) return &v;
  return nullptr;
}

// Unlike the sync, this looks up no row by hash: the caller names the old and the known row. Both
// must belong to `map_id`, since the updates select them by id alone.
Result<int64_t> switch_current_version(Conn& c, const VersionSwitch& sw) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // Read before the map row is overwritten below; the history entry needs both names.
  VT_TRY_ASSIGN(std::string old_name, c.query_text("SELECT filename FROM maps WHERE id = ?1", sw.map_id));
  // The old current row goes first: a map has at most one current row.
  if (sw.previous_current)
    VT_TRY(c.run("UPDATE map_versions SET is_current = 0, stored_filename = ?1 WHERE id = ?2",
                 sw.previous_stored_filename, *sw.previous_current));
  int64_t current;
  if (sw.known_version) {
    VT_TRY(c.run("UPDATE map_versions SET is_current = 1, stored_filename = NULL, file_size = ?1, file_mtime = ?2 "
                 "WHERE id = ?3",
                 sw.file_size, sw.file_mtime, *sw.known_version));
    current = *sw.known_version;
  } else {
    VT_TRY(c.run("INSERT INTO map_versions (map_id, file_hash, file_size, file_mtime, version_label, label_source, "
                 "original_filename, is_current) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)",
                 sw.map_id, sw.file_hash, sw.file_size, sw.file_mtime, sw.version_label,
                 label_source_text(sw.label_source), sw.original_filename));
    current = c.last_insert_rowid();
  }
  VT_TRY(c.run("UPDATE maps SET filename = ?1, status = ?2, file_hash = ?3, file_size = ?4, file_mtime = ?5, "
               "version = ?6, updated_at = datetime('now') WHERE id = ?7",
               sw.filename, sw.stays_archived ? "archived" : "installed", sw.file_hash, sw.file_size, sw.file_mtime,
               sw.map_version, sw.map_id));
  VT_TRY(add_filename_history(c, sw.map_id, old_name, sw.filename, RenameSource::Version));
  VT_TRY(tx.commit());
  return current;
}

// In SQLite, NOCASE folds ASCII letters only: "Arena" equals "ARENA", but "ä" and "Ä" stay
// different. Rows without a stored name never match.
Result<bool> stored_filename_taken(Conn& c, std::string_view name) {
  return c.exists("SELECT 1 FROM map_versions WHERE stored_filename = ?1 COLLATE NOCASE LIMIT 1", name);
}

// The row and its hash stay, so the same content can still be recognised later. An id without a
// row changes nothing.
Status clear_version_stored_filename(Conn& c, int64_t version_id) {
  return c.run("UPDATE map_versions SET stored_filename = NULL WHERE id = ?1", version_id);
}

}  // namespace vantrel::db

#include "db/versions.hpp"

namespace vantrel::db {

const char* label_source_text(LabelSource s) {
  switch (s) {
    case LabelSource::Filename: return "filename";
    case LabelSource::FileDate: return "file_date";
    case LabelSource::Manual: return "manual";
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
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, file_hash FROM map_versions WHERE map_id = ?1 AND is_current = 1", map_id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (row) {
      current_id = st.col_int(0);
      current_hash = st.col_text(1);
    }
  }

  VT_TRY(c.run("UPDATE maps SET file_hash = ?1, file_size = ?2, file_mtime = ?3, updated_at = datetime('now') "
               "WHERE id = ?4 AND (file_hash IS NOT ?1 OR file_size IS NOT ?2 OR file_mtime IS NOT ?3)",
               hash, info.file_size, info.file_mtime, map_id));

  if (current_id && current_hash == hash) {
    VT_TRY(c.run("UPDATE map_versions SET file_size = ?1, file_mtime = ?2 "
                 "WHERE id = ?3 AND (file_size IS NOT ?1 OR file_mtime IS NOT ?2)",
                 info.file_size, info.file_mtime, *current_id));
    VT_TRY(tx.commit());
    return current_id;
  }

  VT_TRY_ASSIGN(std::optional<int64_t> known,
                c.query_opt_int("SELECT id FROM map_versions WHERE map_id = ?1 AND file_hash = ?2", map_id, hash));
  if (current_id) VT_TRY(c.run("UPDATE map_versions SET is_current = 0 WHERE id = ?1", *current_id));

  int64_t now_current;
  if (known) {
    VT_TRY(c.run("UPDATE map_versions SET is_current = 1, stored_filename = NULL, file_size = ?1, file_mtime = ?2 "
                 "WHERE id = ?3",
                 info.file_size, info.file_mtime, *known));
    now_current = *known;
  } else {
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

Result<bool> stored_filename_taken(Conn& c, std::string_view name) {
  return c.exists("SELECT 1 FROM map_versions WHERE stored_filename = ?1 COLLATE NOCASE LIMIT 1", name);
}

Status clear_version_stored_filename(Conn& c, int64_t version_id) {
  return c.run("UPDATE map_versions SET stored_filename = NULL WHERE id = ?1", version_id);
}

}  // namespace vantrel::db

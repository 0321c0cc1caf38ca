/*
 * Turns rows of maps, joined with their current version, into ScanRow values, either for one file
 * name or for the whole table at once. Both reads share the same column lists and one decoder, so
 * they return identical facts. A file without a row is written as a map plus its first version,
 * and two smaller reads list stored version files and the maps that share a hash.
 */
#include "db/scan_rows.hpp"

namespace vantrel::db {
namespace {

// An unknown status text does not fail the read, so one odd row cannot stop a scan of the whole
// table.
MapStatus status_or_installed(std::string_view text) {
  auto s = parse_status(text);
  return s ? *s : MapStatus::Installed;
}

}  // namespace

namespace {

// The order here is a contract with scan_row_at, which reads by position: these twelve columns are
// offsets 0 to 11, and the version columns follow at 12 to 14. A column added here shifts the
// version offsets too.
constexpr const char* kScanRowColumns =
    "maps.id, maps.status, maps.file_size, maps.file_mtime, maps.file_hash, maps.pubg_prefix, maps.standby, "
    "maps.original_filename, maps.display_name, maps.creator, maps.version, maps.download_host";
// Both reads carry the map's current version: with it the scan tells an
// unchanged file from the up-front read alone, and otherwise costs one
// catalog read instead of two.
constexpr const char* kCurrentVersionColumns = ", v.file_hash, v.file_size, v.file_mtime";
// The is_current test sits in the join condition because in a WHERE clause it would drop maps that
// have no current version. The partial unique index on map_versions allows one current row per
// map, so the join does not multiply maps.
constexpr const char* kWithCurrentVersion =
    " FROM maps LEFT JOIN map_versions v ON v.map_id = maps.id AND v.is_current = 1";

// The row of a statement that selects `kScanRowColumns` from column `at` on,
// followed by `kCurrentVersionColumns`.
ScanRow scan_row_at(const Stmt& st, int at) {
  // `at` skips columns selected in front: with the file name at column 0, `at` is 1, the id comes
  // from column 1 and the version's hash from column 13.
  ScanRow r;
  r.id = st.col_int(at + 0);
  r.status = status_or_installed(st.col_text(at + 1));
  r.file_size = st.col_opt_int(at + 2);
  r.file_mtime = st.col_opt_int(at + 3);
  r.file_hash = st.col_opt_text(at + 4);
  r.pubg_prefix = st.col_opt_text(at + 5);
  r.standby = st.col_int(at + 6) != 0;
  r.original_filename = st.col_opt_text(at + 7);
  r.display_name = st.col_opt_text(at + 8);
  r.creator = st.col_opt_text(at + 9);
  r.version = st.col_opt_text(at + 10);
  r.download_host = st.col_opt_text(at + 11);
  // map_versions.file_hash is NOT NULL, so a NULL here can only mean that the join found no
  // current version.
  if (auto hash = st.col_opt_text(at + 12))
    r.current = ScanRow::CurrentVersion{std::move(*hash), st.col_opt_int(at + 13), st.col_opt_int(at + 14)};
  return r;
}

}  // namespace

Result<std::optional<ScanRow>> file_row_by_filename(Conn& c, std::string_view filename) {
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string("SELECT ") + kScanRowColumns + kCurrentVersionColumns +
                                       kWithCurrentVersion + " WHERE maps.filename = ?1 LIMIT 1",
                                   filename));
  VT_TRY_ASSIGN(bool row, st.step());
  // An empty optional means the catalog has no such file name; a failed read comes back as an
  // error instead.
  if (!row) return std::optional<ScanRow>{};
  return std::optional<ScanRow>(scan_row_at(st, 0));
}

Result<std::unordered_map<std::string, ScanRow>> scan_rows_by_filename(Conn& c) {
  std::unordered_map<std::string, ScanRow> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string("SELECT maps.filename, ") + kScanRowColumns + kCurrentVersionColumns +
                                   kWithCurrentVersion));
  // maps.filename is UNIQUE, so emplace meets no duplicate key and drops no row.
  VT_TRY(st.each([&](Stmt& s) { out.emplace(s.col_text(0), scan_row_at(s, 1)); }));
  return out;
}

Result<std::optional<int64_t>> insert_scanned_map(Conn& c, const NewMapFile& m) {
  std::optional<std::string> host, url, showroom_id;
  if (m.origin) {
    host = m.origin->host;
    url = m.origin->url;
    showroom_id = m.origin->showroom_id;
  }
  // ?1 fills both filename and original_filename. The conflict clause covers the file name alone;
  // a breach of another constraint is still an error.
  VT_TRY(c.run("INSERT INTO maps (filename, display_name, creator, version, status, file_size, file_mtime, "
               "file_hash, original_filename, category_hint, standby, download_host, download_url, showroom_id) "
               "VALUES (?1, ?2, ?3, ?4, 'installed', ?5, ?6, ?7, ?1, ?8, ?9, ?10, ?11, ?12) "
               "ON CONFLICT (filename) DO NOTHING",
               m.filename, m.display_name, m.creator, m.version, m.file_size, m.file_mtime, m.file_hash,
               m.category_hint, m.standby, host, url, showroom_id));
  // This must be asked before the next statement runs. After a skipped insert last_insert_rowid
  // would still give the id of an earlier insert, and the version would be attached to the wrong
  // map.
  if (c.changes() == 0) return std::optional<int64_t>{};
  int64_t id = c.last_insert_rowid();
  // The map id is new and has no versions yet, so marking this one as current cannot clash with
  // the unique index.
  VT_TRY(c.run("INSERT INTO map_versions (map_id, file_hash, file_size, file_mtime, version_label, label_source, "
               "original_filename, is_current) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)",
               id, m.file_hash, m.file_size, m.file_mtime, m.version_label, label_source_text(m.label_source),
               m.filename));
  return std::optional<int64_t>(id);
}

Result<std::vector<std::pair<int64_t, std::string>>> stored_version_files(Conn& c) {
  std::vector<std::pair<int64_t, std::string>> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, stored_filename FROM map_versions WHERE stored_filename IS NOT NULL"));
  VT_TRY(st.each([&](Stmt& s) { out.emplace_back(s.col_int(0), s.col_text(1)); }));
  return out;
}

// file_hash is not unique in maps, so several rows can match, and rows of every status are
// returned; the caller has to tell them apart by status and standby.
Result<std::vector<HashCandidate>> maps_with_hash(Conn& c, std::string_view hash) {
  std::vector<HashCandidate> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, filename, status, standby FROM maps WHERE file_hash = ?1 ORDER BY id", hash));
  VT_TRY(st.each([&](Stmt& s) {
    out.push_back(HashCandidate{s.col_int(0), s.col_text(1), status_or_installed(s.col_text(2)), s.col_int(3) != 0});
  }));
  return out;
}

}  // namespace vantrel::db

#include "db/scan_rows.hpp"

namespace vantrel::db {
namespace {

MapStatus status_or_installed(std::string_view text) {
  auto s = parse_status(text);
  return s ? *s : MapStatus::Installed;
}

}  // namespace

namespace {

constexpr const char* kScanRowColumns =
    "maps.id, maps.status, maps.file_size, maps.file_mtime, maps.file_hash, maps.pubg_prefix, maps.standby, "
    "maps.original_filename, maps.display_name, maps.creator, maps.version, maps.download_host";
// The look-up carries the map's current version, so that an unchanged file
// costs the scan one catalog read instead of two.
constexpr const char* kCurrentVersionColumns = ", v.file_hash, v.file_size, v.file_mtime";
constexpr const char* kWithCurrentVersion =
    " FROM maps LEFT JOIN map_versions v ON v.map_id = maps.id AND v.is_current = 1";

// The row of a statement that selects `kScanRowColumns` from column `at` on,
// followed by `kCurrentVersionColumns` where the statement has them.
ScanRow scan_row_at(const Stmt& st, int at) {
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
  if (auto hash = st.column_count() > at + 12 ? st.col_opt_text(at + 12) : std::nullopt)
    r.current = ScanRow::CurrentVersion{std::move(*hash), st.col_opt_int(at + 13), st.col_opt_int(at + 14)};
  return r;
}

}  // namespace

Result<std::optional<ScanRow>> file_row_by_filename(Conn& c, std::string_view filename) {
  VT_TRY_ASSIGN(ScanRowLookup lookup, ScanRowLookup::prepare(c));
  return lookup.find(filename);
}

Result<ScanRowLookup> ScanRowLookup::prepare(Conn& c) {
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string("SELECT ") + kScanRowColumns + kCurrentVersionColumns +
                                   kWithCurrentVersion +
                                   " WHERE maps.filename = ?1 LIMIT 1"));
  return ScanRowLookup(std::move(st));
}

Result<std::optional<ScanRow>> ScanRowLookup::find(std::string_view filename) {
  VT_TRY(st_.reset());
  VT_TRY(st_.bind(1, filename));
  VT_TRY_ASSIGN(bool row, st_.step());
  if (!row) return std::optional<ScanRow>{};
  std::optional<ScanRow> out(scan_row_at(st_, 0));
  VT_TRY(st_.reset());  // a finished look-up holds no read of the catalog open
  return out;
}

Result<std::unordered_map<std::string, ScanRow>> scan_rows_by_filename(Conn& c) {
  std::unordered_map<std::string, ScanRow> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare(std::string("SELECT maps.filename, ") + kScanRowColumns + " FROM maps"));
  VT_TRY(st.each([&](Stmt& s) { out.emplace(s.col_text(0), scan_row_at(s, 1)); }));
  return out;
}

Result<std::vector<std::pair<int64_t, std::string>>> stored_version_files(Conn& c) {
  std::vector<std::pair<int64_t, std::string>> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, stored_filename FROM map_versions WHERE stored_filename IS NOT NULL"));
  VT_TRY(st.each([&](Stmt& s) { out.emplace_back(s.col_int(0), s.col_text(1)); }));
  return out;
}

Result<std::vector<HashCandidate>> maps_with_hash(Conn& c, std::string_view hash) {
  std::vector<HashCandidate> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, filename, status, standby FROM maps WHERE file_hash = ?1 ORDER BY id", hash));
  VT_TRY(st.each([&](Stmt& s) {
    out.push_back(HashCandidate{s.col_int(0), s.col_text(1), status_or_installed(s.col_text(2)), s.col_int(3) != 0});
  }));
  return out;
}

}  // namespace vantrel::db

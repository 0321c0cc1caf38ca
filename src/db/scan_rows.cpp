#include "db/scan_rows.hpp"

namespace vantrel::db {
namespace {

MapStatus status_or_installed(std::string_view text) {
  auto s = parse_status(text);
  return s ? *s : MapStatus::Installed;
}

}  // namespace

Result<std::optional<ScanRow>> file_row_by_filename(Conn& c, std::string_view filename) {
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, status, file_size, file_mtime, file_hash, pubg_prefix, standby, "
                                   "original_filename, display_name, creator, version, download_host "
                                   "FROM maps WHERE filename = ?1 LIMIT 1",
                                   filename));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return std::optional<ScanRow>{};
  ScanRow r;
  r.id = st.col_int(0);
  r.status = status_or_installed(st.col_text(1));
  r.file_size = st.col_opt_int(2);
  r.file_mtime = st.col_opt_int(3);
  r.file_hash = st.col_opt_text(4);
  r.pubg_prefix = st.col_opt_text(5);
  r.standby = st.col_int(6) != 0;
  r.original_filename = st.col_opt_text(7);
  r.display_name = st.col_opt_text(8);
  r.creator = st.col_opt_text(9);
  r.version = st.col_opt_text(10);
  r.download_host = st.col_opt_text(11);
  return std::optional<ScanRow>(std::move(r));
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

// Where a map file came from, as the browser recorded it beside the file:
// read once for a row that has no download source yet.
#include "library/scan_state.hpp"

namespace vantrel::scanner::detail {

std::optional<db::DownloadSource> download_source_of(const MapFile& f) {
  auto origin = f.origin_read ? f.origin : source::read_zone_identifier(f.path);
  if (!origin) return std::nullopt;
  return db::DownloadSource{origin->download_host, origin->download_url, origin->showroom_id};
}

// The row read by name says whether it has a source; a row inserted just now
// has none; only a row found by its content is asked. A row whose recorded
// size and time match the file has had this very file's origin read when
// they were recorded: reading it again would open every map file on every
// rescan and find nothing new.
Status Scan::record_origin(int64_t map_id, const MapFile& f, const std::optional<db::ScanRow>& row, bool renamed_row) {
  bool own_row = row && row->id == map_id;
  if (own_row && same_facts(*row, f.meta)) return {};
  std::optional<std::string> host;
  if (own_row) {
    host = row->download_host;
  } else if (renamed_row) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    VT_TRY_ASSIGN(host, c->query_opt_text("SELECT download_host FROM maps WHERE id = ?1", map_id));
  }
  if (host) return {};
  auto origin = download_source_of(f);
  if (!origin) return {};
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  return db::set_download_source(*c, map_id, *origin);
}

}  // namespace vantrel::scanner::detail

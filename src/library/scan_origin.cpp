// Where a map file came from, as the browser recorded it beside the file:
// read once for a row that has no download source yet.
#include <charconv>

#include "db/settings.hpp"
#include "library/scan_state.hpp"

namespace vantrel::scanner::detail {

std::optional<db::DownloadSource> download_source_of(const MapFile& f) {
  auto origin = f.origin_read ? f.origin : source::read_zone_identifier(f.path);
  if (!origin) return std::nullopt;
  return db::DownloadSource{origin->download_host, origin->download_url, origin->showroom_id};
}

namespace {
// When the last scan that read origins began (nanoseconds since 1970 on the
// kernel's coarse clock, in decimal).
constexpr std::string_view kOriginsReadKey = "scan.origins_read_since";
}  // namespace

void Scan::read_origin_mark() {
  auto text = db_.with([](db::Conn& c) { return db::get_setting(c, kOriginsReadKey); });
  if (!text || !*text) return;  // unknown: every file counts as changed
  int64_t ns = 0;
  auto [end, ec] = std::from_chars((*text)->data(), (*text)->data() + (*text)->size(), ns);
  if (ec == std::errc() && end == (*text)->data() + (*text)->size()) origins_read_since_ns_ = ns;
}

bool Scan::changed_since_origins_read(const MapFile& f) const {
  return !f.meta || !origins_read_since_ns_ || f.meta->ctime_ns >= *origins_read_since_ns_;
}

// Only a scan that read origins moves the mark: one that found nothing
// changed writes nothing.
Status Scan::write_origin_mark() {
  if (!read_origins_) return {};
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  return db::set_setting(*c, kOriginsReadKey, std::string_view(std::to_string(started_ns_)));
}

// The row read by name says whether it has a source; a row inserted just now
// has none; only a row found by its content is asked. A row whose recorded
// size and time match the file, and whose inode did not change since the last
// scan read origins, has had this very file's origin read: reading it again
// would open every map file on every rescan and find nothing new. A browser
// that writes the origin after the file was first seen moves the inode's
// change time, so that file is read once more.
Status Scan::record_origin(int64_t map_id, const MapFile& f, const std::optional<db::ScanRow>& row, bool renamed_row) {
  bool own_row = row && row->id == map_id;
  if (own_row && same_facts(*row, f.meta) && !changed_since_origins_read(f)) return {};
  std::optional<std::string> host;
  if (own_row) {
    host = row->download_host;
  } else if (renamed_row) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    VT_TRY_ASSIGN(host, c->query_opt_text("SELECT download_host FROM maps WHERE id = ?1", map_id));
  }
  if (host) return {};
  read_origins_ = true;
  auto origin = download_source_of(f);
  if (!origin) return {};
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  return db::set_download_source(*c, map_id, *origin);
}

}  // namespace vantrel::scanner::detail

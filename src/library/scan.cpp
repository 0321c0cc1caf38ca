#include "library/scan.hpp"

#include <sys/stat.h>
#include <time.h>

#include "db/collection_links.hpp"
#include "db/versions.hpp"
#include "core/logging.hpp"
#include "library/placement.hpp"
#include "library/scan_state.hpp"
#include "maps/trash.hpp"
#include "platform/files.hpp"

namespace vantrel::scanner {
namespace fs = std::filesystem;
using detail::kTarget;

namespace detail {

Status Scan::run_passes(uint64_t& count) {
  // Before the listing: an inode changed while the passes run counts as
  // changed for the next scan.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  started_ns_ = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  VT_TRY(read_words());
  list_folders();
  VT_TRY(read_ahead());
  for (auto& f : root_) {
    VT_TRY(root_file(f, count));
    VT_TRY(batch_.file_done());
  }
  for (auto& f : archive_) {
    VT_TRY(archive_file(f));
    VT_TRY(batch_.file_done());
  }
  for (auto& f : standby_) {
    VT_TRY(standby_file(f));
    VT_TRY(batch_.file_done());
  }
  if (archive_state_ != ArchiveState::Unreadable) VT_TRY(forget_missing_version_files());
  VT_TRY(write_origin_mark());
  return batch_.end();
}

// Kept version files: a stored name without a regular file of that name in
// `_Archive` counts as gone, and so does every stored name when there is no
// `_Archive` at all.
Status Scan::forget_missing_version_files() {
  bool archive_missing = archive_state_ == ArchiveState::Missing;
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  VT_TRY_ASSIGN(auto files, db::stored_version_files(*c));
  for (const auto& [version_id, stored] : files) {
    auto path = platform::join_child(ugc_ / placement::kArchive, stored);
    if (!archive_missing && path && platform::is_regular_file_nofollow(*path)) continue;
    log::info(kTarget, "Archivdatei {} fehlt — Version {} gilt als gelöscht", stored, version_id);
    VT_TRY(db::clear_version_stored_filename(*c, version_id));
  }
  return {};
}

}  // namespace detail

namespace {

void link_collections(db::Db& db) {
  auto r = db.with([](db::Conn& c) { return db::link_collection_items_by_hash(c); });
  if (!r) log::warn(kTarget, "Sammlungen nicht verknüpft: {}", r.error().display());
}

}  // namespace

bool has_map_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 4) return false;
  const char* want = "pugc";
  for (std::size_t i = 0; i < 4; ++i) {
    char ch = ext[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != want[i]) return false;
  }
  return true;
}

Result<uint64_t> scan_ugc_folder(db::Db& db, const fs::path& ugc) {
  struct stat st {};
  if (::stat(ugc.c_str(), &st) != 0) {
    log::info(kTarget, "UGC folder {} does not exist — skipping scan (returning 0)", ugc.string());
    link_collections(db);
    return uint64_t{0};
  }
  if (!S_ISDIR(st.st_mode))
    return Error::user("Der UGC-Ordner ist kein Ordner: " + ugc.string(), "The UGC folder is not a folder: " + ugc.string());
  VT_TRY(placement::check_status_folders(ugc));

  // A trash folder of the former name is folded into `_Trash` before the
  // passes look at the folders; it only logs.
  trash::migrate_trash_folder(db, ugc);

  uint64_t count = 0;
  {
    db::BulkWrites bulk(db);
    detail::Scan scan(db, ugc);
    VT_TRY(scan.run_passes(count));
  }
  link_collections(db);
  return count;
}

}  // namespace vantrel::scanner

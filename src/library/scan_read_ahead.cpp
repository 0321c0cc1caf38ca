// What the scan reads before it writes anything: the category words, the
// three folders' map files with their size and time, every row of the
// catalog, and from these the files whose hash the passes will need.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "library/placement.hpp"
#include "library/scan_state.hpp"
#include "platform/text.hpp"

namespace vantrel::scanner::detail {
namespace fs = std::filesystem;
namespace {

Meta meta_of(const struct stat& st) {
  Meta m;
  m.size = static_cast<int64_t>(st.st_size);
  if (st.st_mtim.tv_sec >= 0)
    m.mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  m.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return m;
}

}  // namespace

// Each is looked at relative to the open folder: a whole path per file costs
// a walk of every folder above it. (Spread over threads the look-ups only
// wait for each other in the kernel.)
std::vector<MapFile> map_files_of(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<MapFile> out;
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return out;  // gone since it was listed: no entry can be read
  for (const auto& name : names) {
    if (!has_map_extension(name)) continue;
    // One stat, following links, serves the test and the facts.
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    MapFile f;
    f.name = name;
    f.path = folder / name;
    if (!text::is_valid_utf8(name)) {
      log::warn(kTarget, "Skipping non-UTF8 filename: {}", text::to_valid_utf8(f.path.string()));
      continue;
    }
    f.meta = meta_of(st);
    out.push_back(std::move(f));
  }
  ::close(dir);
  return out;
}

Status Scan::read_words() {
  VT_TRY_ASSIGN(auto kw, db_.category_keywords());
  mode_words_.emplace(naming::mode_words_from_categories(kw));
  category_words_.emplace(kw);
  return {};
}

// Each folder is listed once.
void Scan::list_folders() {
  auto root_listing = io::list_names(ugc_);
  auto standby_listing = io::list_names(ugc_ / placement::kStandby);
  auto archive_listing = io::list_names(ugc_ / placement::kArchive);
  if (root_listing) root_ = map_files_of(ugc_, *root_listing);
  if (standby_listing) standby_ = map_files_of(ugc_ / placement::kStandby, *standby_listing);
  if (archive_listing) archive_ = map_files_of(ugc_ / placement::kArchive, *archive_listing);
  for (const auto& f : root_) root_names_.insert(f.name);
  for (const auto& f : archive_) archive_names_.insert(f.name);
  if (archive_listing)
    archive_state_ = ArchiveState::Listed;
  else if (archive_listing.error().io_kind() == IoKind::NotFound)
    archive_state_ = ArchiveState::Missing;
  else
    archive_state_ = ArchiveState::Unreadable;
}

// One read of every row; then the files whose hash the passes will need
// (files without a row and files whose size or time changed) go to the
// hashing threads, and with them the root files whose row will want their
// origin.
Status Scan::read_ahead() {
  {
    VT_TRY_ASSIGN(auto g, db_.lock());
    VT_TRY_ASSIGN(known_, db::scan_rows_by_filename(g.conn()));
  }
  read_origin_mark();
  std::vector<MapFile*> need;
  std::unordered_set<const MapFile*> want_origin;
  auto needs_hash = [&](const MapFile& f) {
    const db::ScanRow* row = known_row(f);
    return !row || !same_facts(*row, f.meta);
  };
  for (auto& f : root_) {
    if (!needs_hash(f)) continue;
    need.push_back(&f);
    const db::ScanRow* row = known_row(f);
    if (!row || !row->download_host) want_origin.insert(&f);
  }
  for (auto& f : archive_) {
    const db::ScanRow* row = known_row(f);
    if (!root_names_.count(f.name) && row && row->status == db::MapStatus::Archived && !same_facts(*row, f.meta))
      need.push_back(&f);
  }
  for (auto& f : standby_)
    if (!root_names_.count(f.name) && needs_hash(f)) need.push_back(&f);
  hashing_.start(std::move(need), std::move(want_origin));
  return {};
}

}  // namespace vantrel::scanner::detail

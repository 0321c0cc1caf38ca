// The direct write of a new map: a file the up-front read found no row for
// gets its row and first version in three statements instead of the general
// look-up, upsert, file facts, version sync and origin.
#include "db/scan_rows.hpp"
#include "library/scan_state.hpp"
#include "maps/versions.hpp"

namespace vantrel::scanner {
namespace {
std::atomic<int> g_general_writes_only{0};  // see testing::GeneralWritesOnly
}  // namespace

testing::GeneralWritesOnly::GeneralWritesOnly() { ++g_general_writes_only; }
testing::GeneralWritesOnly::~GeneralWritesOnly() { --g_general_writes_only; }

namespace detail {

// A file the up-front read found no row for is most likely a new map: its
// row and first version are written at once, as the general writes would
// leave them, unless a row of its name or content is there. The root
// pass also records where the file came from; `_Standby` has no say in that.
// False when nothing was written: the general way takes over, and meets the
// hash or its failure where it always did.
Result<bool> Scan::insert_new(const MapFile& f, bool standby) {
  if (!f.queued || g_general_writes_only.load() > 0) return false;
  VT_TRY(await_hash(f));
  if (!*f.hash) return false;
  naming::FileNameParts parts = naming::parse_file_name(f.name, *mode_words_);
  db::NewMapFile m;
  m.filename = f.name;
  m.display_name = std::move(parts.name);
  m.creator = std::move(parts.creator);
  m.version = std::move(parts.version);
  m.category_hint = naming::category_hint_for(f.name, *category_words_);
  m.file_size = size_of(f.meta);
  m.file_mtime = mtime_of(f.meta);
  m.file_hash = **f.hash;
  // A new row has no version whose label the file's could clash with.
  auto label = versions::label_from_file_name(f.name, m.file_mtime, versions::today_label());
  m.version_label = std::move(label.first);
  m.label_source = label.second;
  m.standby = standby;
  if (!standby) {
    m.origin = download_source_of(f);
    read_origins_ = true;
  }
  VT_TRY_ASSIGN(bool known, batch_.content_known(m.file_hash));
  if (known) return false;  // perhaps a renamed map
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  VT_TRY_ASSIGN(std::optional<int64_t> id, db::insert_scanned_map(*c, m));
  return id.has_value();
}

}  // namespace detail
}  // namespace vantrel::scanner

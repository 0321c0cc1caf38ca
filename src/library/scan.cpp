#include "library/scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "db/filename_ops.hpp"
#include "db/versions.hpp"
#include "inbox/source.hpp"
#include "core/io.hpp"
#include "library/hash.hpp"
#include "core/logging.hpp"
#include "library/placement.hpp"
#include "maps/trash.hpp"
#include "maps/versions.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::scanner {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "quorvik_lib::scanner";
using Clock = std::chrono::steady_clock;

std::atomic<int> g_general_writes_only{0};  // see testing::GeneralWritesOnly

struct Meta {
  int64_t size = 0;
  std::optional<int64_t> mtime_ms;
};

Meta meta_of(const struct stat& st) {
  Meta m;
  m.size = static_cast<int64_t>(st.st_size);
  if (st.st_mtim.tv_sec >= 0)
    m.mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return m;
}

// A listed entry that is a map file: readable metadata, a file, the extension.
// What the scan read of it up front, without the lock, rides along.
struct MapFile {
  std::string name;
  fs::path path;
  std::optional<Meta> meta;
  // Worked out by `Hashing` when `queued`; read once `done` (under its lock).
  bool queued = false;
  bool done = false;
  std::optional<Result<std::string>> hash;  // until the scan takes it
  bool origin_read = false;
  std::optional<source::DownloadOrigin> origin;
};

// The map files among a folder's listed names, in listing order; with
// `log_non_utf8` a map file whose name is not UTF-8 is logged, else passed
// over silently. Each is looked at relative to the open folder: a whole path
// per file costs a walk of every folder above it. (Spread over threads the
// look-ups only wait for each other in the kernel.)
std::vector<MapFile> map_files_of(const fs::path& folder, const std::vector<std::string>& names, bool log_non_utf8) {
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
      if (log_non_utf8) log::warn(kTarget, "Skipping non-UTF8 filename: {}", text::to_valid_utf8(f.path.string()));
      continue;
    }
    f.meta = meta_of(st);
    out.push_back(std::move(f));
  }
  ::close(dir);
  return out;
}

std::optional<int64_t> size_of(const std::optional<Meta>& meta) {
  return meta ? std::optional<int64_t>(meta->size) : std::nullopt;
}
std::optional<int64_t> mtime_of(const std::optional<Meta>& meta) { return meta ? meta->mtime_ms : std::nullopt; }

bool same_facts(const db::ScanRow& row, const std::optional<Meta>& meta) {
  return row.file_hash && row.file_size == size_of(meta) && row.file_mtime == mtime_of(meta);
}

// The file facts a rescan would write are the row's, and its current version
// carries them: nothing of them is written.
bool facts_settled(const db::ScanRow& row, const std::optional<Meta>& meta) {
  return same_facts(row, meta) && row.original_filename && row.current && row.current->file_hash == *row.file_hash &&
         row.current->file_size == row.file_size && row.current->file_mtime == row.file_mtime;
}

// An existing row is upserted only when that would change it: a name part it
// lacks and the file's name has, or another size.
bool upsert_changes(const db::ScanRow& row, const naming::FileNameParts& parts, std::optional<int64_t> size) {
  return (!row.display_name && parts.name) || (!row.creator && parts.creator) || (!row.version && parts.version) ||
         (size && size != row.file_size);
}

// The hashes the passes will need, worked out on a pool of threads (one per
// core: SHA-256 keeps a core busy, and the files are independent) while the
// passes write the catalog, so that the writes of the first files overlap the
// reading of the later ones. The files go in the order the passes meet them;
// the origin of a file is read on the same thread where a pass will want it.
class Hashing {
 public:
  Hashing() = default;
  ~Hashing() { stop(); }
  Hashing(const Hashing&) = delete;
  Hashing& operator=(const Hashing&) = delete;

  void start(std::vector<MapFile*> files, std::unordered_set<const MapFile*> want_origin) {
    files_ = std::move(files);
    want_origin_ = std::move(want_origin);
    for (MapFile* f : files_) f->queued = true;
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    n = static_cast<unsigned>(std::min<std::size_t>(n, files_.size()));
    for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this] { work(); });
  }

  // Waits until the file is done or `until` has come; whether it is done.
  bool wait(const MapFile& f, std::optional<Clock::time_point> until) {
    std::unique_lock lk(mu_);
    if (until) return cv_.wait_until(lk, *until, [&] { return f.done; });
    cv_.wait(lk, [&] { return f.done; });
    return true;
  }

  // The files not begun are left; the threads end.
  void stop() {
    stopping_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 private:
  void work() {
    for (std::size_t i; !stopping_ && (i = next_.fetch_add(1)) < files_.size();) {
      MapFile& f = *files_[i];
      f.hash = hash::hash_file(f.path);
      if (want_origin_.count(&f)) {
        f.origin = source::read_zone_identifier(f.path);
        f.origin_read = true;
      }
      {
        std::lock_guard lk(mu_);
        f.done = true;
      }
      cv_.notify_all();
    }
  }

  std::vector<MapFile*> files_;
  std::unordered_set<const MapFile*> want_origin_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
};

// Where a browser says the file came from, by the inbox's origin rules; read
// up front when the scan knew it would be wanted.
std::optional<db::DownloadSource> download_source_of(const MapFile& f) {
  auto origin = f.origin_read ? f.origin : source::read_zone_identifier(f.path);
  if (!origin) return std::nullopt;
  return db::DownloadSource{origin->download_host, origin->download_url, origin->showroom_id};
}

Status store_download_source(db::Conn& c, int64_t map_id, const MapFile& f) {
  auto origin = download_source_of(f);
  if (!origin) return {};
  return db::set_download_source(c, map_id, *origin);
}

// The catalog work of many files under one hold of the lock and in one
// transaction: a commit per write would sync the journal thousands of times.
// A batch ends after a short time, so that other commands get the catalog
// in between, and always before the scan hashes a file itself, waits longer
// than that for the hashing threads, or looks for a renamed map. Ending it commits; so does an error of the
// scan, which leaves what was written before it written.
class Batch {
 public:
  explicit Batch(db::Db& db) : db_(db) {}
  ~Batch() { (void)end(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // The connection, locked and inside the batch's transaction.
  Result<db::Conn*> conn() {
    if (!guard_) {
      VT_TRY_ASSIGN(auto g, db_.lock());
      guard_.emplace(std::move(g));
      auto tx = guard_->conn().begin();
      if (!tx) {
        guard_.reset();
        return std::move(tx).error();
      }
      tx_.emplace(std::move(tx).value());
      files_ = 0;
      started_ = Clock::now();
    }
    return &guard_->conn();
  }

  // Whether any row outside the wish list has this content.
  Result<bool> content_known(const std::string& hash) {
    VT_TRY_ASSIGN(db::Conn * c, conn());
    return c->exists("SELECT 1 FROM maps WHERE file_hash = ?1 AND status IS NOT 'wishlist' LIMIT 1", hash);
  }

  // When the batch that is open should end, so that others get the catalog.
  std::optional<Clock::time_point> deadline() const {
    if (!guard_) return std::nullopt;
    return started_ + kBatchTime;
  }

  // One file done: the batch ends when it is full or has run long enough.
  Status file_done() {
    if (guard_ && (++files_ >= kBatchFiles || Clock::now() - started_ >= kBatchTime)) return end();
    return {};
  }

  // Commits and releases the lock.
  Status end() {
    Status s;
    if (tx_) {
      s = tx_->commit();
      tx_.reset();
    }
    guard_.reset();
    return s;
  }

 private:
  // Each commit writes every page the batch touched, and new rows touch
  // pages all over the name and hash indexes: the time bounds a batch, the
  // number only a very fast one.
  static constexpr int kBatchFiles = 20000;
  static constexpr std::chrono::milliseconds kBatchTime{50};

  db::Db& db_;
  std::optional<db::Guard> guard_;
  std::optional<db::Tx> tx_;
  int files_ = 0;
  Clock::time_point started_;
};

class Scan {
 public:
  Scan(db::Db& db, const fs::path& ugc) : db_(db), ugc_(ugc), batch_(db) {}

  Status run_passes(uint64_t& count);

 private:
  // Before a file's hash is taken. One the workers have on their list is
  // waited for, under the lock only as long as the batch may still run;
  // any other is read by the scan itself, and never under the lock.
  Status await_hash(const MapFile& f) {
    if (f.queued) {
      if (hashing_.wait(f, batch_.deadline())) return {};
      VT_TRY(batch_.end());
      hashing_.wait(f, std::nullopt);
      return {};
    }
    return batch_.end();
  }
  Result<std::string> hash_of(MapFile& f) {
    if (!f.hash) return hash::hash_file(f.path);
    Result<std::string> r = std::move(*f.hash);
    f.hash.reset();
    return r;
  }

  Result<std::optional<db::ScanRow>> row_of(std::string_view name) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    return db::file_row_by_filename(*c, name);
  }
  // The row the up-front read found under this name.
  const db::ScanRow* known_row(const MapFile& f) const {
    auto it = known_.find(f.name);
    return it == known_.end() ? nullptr : &it->second;
  }

  // `find_renamed_map`, entered only when some row has this content: for a
  // new file nothing needs to be looked at on disk, nor the batch ended.
  Result<std::optional<Renamed>> renamed_map(const MapFile& f, const std::string& hash) {
    VT_TRY_ASSIGN(bool known, batch_.content_known(hash));
    if (!known) return std::optional<Renamed>{};
    VT_TRY(batch_.end());
    return find_renamed_map(db_, ugc_, f.path, hash);
  }

  // The name parts a row may take from its file's name: only a part it lacks
  // can be taken, from the name after the row's in-game prefix.
  std::optional<naming::FileNameParts> parts_for(const db::ScanRow& row, std::string_view name) const {
    if (row.display_name && row.creator && row.version) return std::nullopt;
    std::string_view rest = name;
    if (row.pubg_prefix && !row.pubg_prefix->empty() && rest.substr(0, row.pubg_prefix->size()) == *row.pubg_prefix)
      rest.remove_prefix(row.pubg_prefix->size());
    return naming::parse_file_name(rest, *mode_words_);
  }
  // Whether the root pass would write nothing for this file and its row:
  // the row takes nothing from the name, is neither trashed nor parked, and
  // its facts and current version are the file's.
  bool root_settled(const db::ScanRow& row, const MapFile& f) const {
    if (row.status == db::MapStatus::Trashed || row.standby || !facts_settled(row, f.meta)) return false;
    auto parts = parts_for(row, f.name);
    return !parts || !upsert_changes(row, *parts, size_of(f.meta));
  }

  Result<bool> insert_new(const MapFile& f, bool standby);
  Status refresh_file_facts(int64_t map_id, MapFile& f, const std::optional<db::ScanRow>& row,
                            std::optional<std::string> hash);
  Status root_file(MapFile& f, uint64_t& count);
  Status archive_file(MapFile& f);
  Status standby_file(MapFile& f, const std::unordered_set<std::string>& archive_names);
  Status read_ahead();

  db::Db& db_;
  fs::path ugc_;
  Batch batch_;
  std::optional<naming::ModeWords> mode_words_;  // prepared once: building them per name cost more than the parse
  std::optional<naming::CategoryIndex> category_words_;  // for the category hints of the rows written
  // Every row by its file name, read once before the passes: a file whose row
  // needs nothing is passed over on it alone. Any other file is looked up
  // again, since other commands may write between the scan's batches.
  std::unordered_map<std::string, db::ScanRow> known_;
  std::unordered_set<std::string> root_names_;
  // The files of each folder; the hashing threads end before they go.
  std::vector<MapFile> root_, standby_, archive_;
  Hashing hashing_;
};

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
  if (!standby) m.origin = download_source_of(f);
  VT_TRY_ASSIGN(bool known, batch_.content_known(m.file_hash));
  if (known) return false;  // perhaps a renamed map
  VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
  VT_TRY_ASSIGN(std::optional<int64_t> id, db::insert_scanned_map(*c, m));
  return id.has_value();
}

Status Scan::refresh_file_facts(int64_t map_id, MapFile& f, const std::optional<db::ScanRow>& row,
                                std::optional<std::string> hash) {
  std::optional<int64_t> size = size_of(f.meta);
  std::optional<int64_t> mtime = mtime_of(f.meta);
  if (!hash) {
    if (row && same_facts(*row, f.meta)) {
      hash = row->file_hash;
    } else {
      VT_TRY(await_hash(f));
      auto h = hash_of(f);
      if (h)
        hash = std::move(h).value();
      else
        log::warn(kTarget, "Prüfsumme für {} fehlgeschlagen: {}", f.path.string(), h.error().display());
    }
  }
  VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
  db::Conn& c = *cp;
  // A row whose facts did not change is not written: its `updated_at` stays.
  bool unchanged = row && row->id == map_id && row->file_size == size && row->file_mtime == mtime &&
                   row->file_hash == hash && row->original_filename;
  if (!unchanged) VT_TRY(db::set_file_stats(c, map_id, db::FileStats{size, mtime, hash, f.name}));
  if (!hash) return {};
  if (unchanged) {
    // The current version already carries this file: the sync would write
    // nothing, so neither it nor the label is worked out.
    const auto& current = row->current;
    if (current && current->file_hash == *hash && current->file_size == size && current->file_mtime == mtime)
      return {};
  }
  VT_TRY_ASSIGN(versions::Label label, versions::label_for_map_file(c, map_id, f.name, *hash, mtime));
  db::CurrentFileInfo info;
  info.file_size = size;
  info.file_mtime = mtime;
  info.version_label = std::move(label.first);
  info.label_source = label.second;
  info.file_hash = std::move(hash);
  VT_TRY(db::sync_current_version(c, map_id, info));
  return {};
}

Status Scan::root_file(MapFile& f, uint64_t& count) {
  const db::ScanRow* known = known_row(f);
  bool done = known && root_settled(*known, f);
  if (!known) {
    VT_TRY_ASSIGN(done, insert_new(f, false));
  }
  if (done) {
    ++count;
    return {};
  }
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  naming::FileNameParts parts;
  std::optional<std::string> hash;
  int64_t map_id = 0;
  bool renamed_row = false;  // a row found by the file's content
  if (!row) {
    parts = naming::parse_file_name(f.name, *mode_words_);
    VT_TRY(await_hash(f));
    auto h = hash_of(f);
    if (!h) {
      log::warn(kTarget, "{} übersprungen, Prüfsumme fehlgeschlagen: {}", f.path.string(), h.error().display());
      return {};
    }
    hash = std::move(h).value();
    VT_TRY_ASSIGN(std::optional<Renamed> renamed, renamed_map(f, *hash));
    if (renamed) {
      renamed_row = true;
      log::info(kTarget, "{}: umbenannte Map {} erkannt (gleiche Prüfsumme)", f.name, renamed->id);
      VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
      db::Conn& c = *cp;
      VT_TRY(db::set_map_filename(c, renamed->id, f.name, db::RenameSource::External));
      // The name found is the truth about the number in front: after a crash
      // between a move and its catalog write the stored prefix is stale.
      std::optional<std::string> prefix = derive_prefix(f.name, renamed->filename, renamed->pubg_prefix);
      VT_TRY(c.run("UPDATE maps SET pubg_prefix = ?1, updated_at = datetime('now') "
                   "WHERE id = ?2 AND pubg_prefix IS NOT ?1",
                   prefix, renamed->id));
      // The name parts come from the name without its number.
      if (prefix) parts = naming::parse_file_name(std::string_view(f.name).substr(prefix->size()), *mode_words_);
      if (renamed->status != db::MapStatus::Installed) VT_TRY(db::set_map_status(c, renamed->id, "installed"));
    }
  } else if (auto p = parts_for(*row, f.name)) {
    parts = std::move(*p);
  }

  std::optional<int64_t> size = size_of(f.meta);
  {
    VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
    db::Conn& c = *cp;
    if (!row || upsert_changes(*row, parts, size)) {
      VT_TRY_ASSIGN(map_id, db::upsert_map_by_filename(c, f.name, parts.name, std::nullopt, parts.creator,
                                                       parts.version, size, &*category_words_));
    } else {
      map_id = row->id;
    }
    if (row && row->status == db::MapStatus::Trashed) VT_TRY(db::set_map_status(c, map_id, "installed"));
    // A row inserted just now is not on standby.
    if (renamed_row || (row && row->standby))
      VT_TRY(c.run("UPDATE maps SET standby = 0 WHERE id = ?1 AND standby = 1", map_id));
  }
  // A row found by its name is passed on only when it is this map's row.
  std::optional<db::ScanRow> facts_row;
  if (row && row->id == map_id) facts_row = row;
  VT_TRY(refresh_file_facts(map_id, f, facts_row, hash));

  // The download source, read once while the row has none. The row read by
  // name says; a row inserted just now has none; only a row found by its
  // content is asked. A row whose recorded size and time match the file has
  // had this very file's origin read when they were recorded: reading it
  // again would open every map file on every rescan and find nothing new.
  if (row && row->id == map_id && same_facts(*row, f.meta)) {
    ++count;
    return {};
  }
  std::optional<std::string> host;
  if (row && row->id == map_id) {
    host = row->download_host;
  } else if (renamed_row) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    VT_TRY_ASSIGN(host, c->query_opt_text("SELECT download_host FROM maps WHERE id = ?1", map_id));
  }
  if (!host) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    VT_TRY(store_download_source(*c, map_id, f));
  }
  ++count;
  return {};
}

Status Scan::archive_file(MapFile& f) {
  if (root_names_.count(f.name)) return {};
  if (const db::ScanRow* known = known_row(f);
      known && known->status == db::MapStatus::Archived && facts_settled(*known, f.meta))
    return {};
  VT_TRY_ASSIGN(auto row, row_of(f.name));
  if (row && row->status == db::MapStatus::Archived) VT_TRY(refresh_file_facts(row->id, f, row, std::nullopt));
  return {};
}

Status Scan::standby_file(MapFile& f, const std::unordered_set<std::string>& archive_names) {
  if (root_names_.count(f.name)) return {};
  // Parked already, as the pass would leave it.
  auto placed = [](const db::ScanRow& r) {
    return r.standby && !r.pubg_prefix && r.status == db::MapStatus::Installed;
  };
  const db::ScanRow* known = known_row(f);
  if (known && placed(*known) && facts_settled(*known, f.meta)) return {};
  if (!known) {
    VT_TRY_ASSIGN(bool inserted, insert_new(f, true));
    if (inserted) return {};
  }
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  std::optional<std::string> hash;
  int64_t map_id = 0;
  if (!row) {
    VT_TRY(await_hash(f));
    auto h = hash_of(f);
    if (!h) {
      log::warn(kTarget, "{} übersprungen: {}", f.path.string(), h.error().display());
      return {};
    }
    hash = std::move(h).value();
    VT_TRY_ASSIGN(std::optional<Renamed> renamed, renamed_map(f, *hash));
    if (renamed) {
      map_id = renamed->id;
    } else {
      naming::FileNameParts parts = naming::parse_file_name(f.name, *mode_words_);
      VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
      VT_TRY_ASSIGN(map_id, db::upsert_map_by_filename(*c, f.name, parts.name, std::nullopt, parts.creator,
                                                       parts.version, size_of(f.meta), &*category_words_));
    }
  } else {
    if (row->status == db::MapStatus::Archived && archive_names.count(f.name)) return {};
    map_id = row->id;
  }
  {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    if (!(row && placed(*row))) {
      VT_TRY(db::set_placement(*c, map_id, f.name, true, std::nullopt, &*category_words_));
      VT_TRY(db::set_map_status(*c, map_id, "installed"));
    }
  }
  std::optional<db::ScanRow> facts_row;
  if (row && row->id == map_id) facts_row = row;
  return refresh_file_facts(map_id, f, facts_row, hash);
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

Status Scan::run_passes(uint64_t& count) {
  {
    VT_TRY_ASSIGN(auto kw, db_.category_keywords());
    mode_words_.emplace(naming::mode_words_from_categories(kw));
    category_words_.emplace(kw);
  }

  // Each folder is listed once.
  auto root_listing = io::list_names(ugc_);
  auto standby_listing = io::list_names(ugc_ / placement::kStandby);
  auto archive_listing = io::list_names(ugc_ / placement::kArchive);
  if (root_listing) root_ = map_files_of(ugc_, *root_listing, true);
  if (standby_listing) standby_ = map_files_of(ugc_ / placement::kStandby, *standby_listing, false);
  if (archive_listing) archive_ = map_files_of(ugc_ / placement::kArchive, *archive_listing, false);
  for (const auto& f : root_) root_names_.insert(f.name);
  std::unordered_set<std::string> archive_names;
  for (const auto& f : archive_) archive_names.insert(f.name);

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
    VT_TRY(standby_file(f, archive_names));
    VT_TRY(batch_.file_done());
  }

  // Kept version files: a stored name without a regular file of that name in
  // `_Archive` counts as gone, and so does every stored name when there is no
  // `_Archive` at all. Only an `_Archive` that exists but cannot be listed
  // says nothing about its files.
  bool archive_missing = !archive_listing && archive_listing.error().io_kind() == IoKind::NotFound;
  if (archive_listing || archive_missing) {
    VT_TRY_ASSIGN(db::Conn * c, batch_.conn());
    VT_TRY_ASSIGN(auto files, db::stored_version_files(*c));
    for (const auto& [version_id, stored] : files) {
      auto path = platform::join_child(ugc_ / placement::kArchive, stored);
      if (!archive_missing && path && platform::is_regular_file_nofollow(*path)) continue;
      log::info(kTarget, "Archivdatei {} fehlt — Version {} gilt als gelöscht", stored, version_id);
      VT_TRY(db::clear_version_stored_filename(*c, version_id));
    }
  }
  return batch_.end();
}

void link_collections(db::Db& db) {
  auto r = db.with([](db::Conn& c) { return db::link_collection_items_by_hash(c); });
  if (!r) log::warn(kTarget, "Sammlungen nicht verknüpft: {}", r.error().display());
}

}  // namespace

testing::GeneralWritesOnly::GeneralWritesOnly() { ++g_general_writes_only; }
testing::GeneralWritesOnly::~GeneralWritesOnly() { --g_general_writes_only; }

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

std::optional<std::string> derive_prefix(std::string_view found, std::string_view old_filename,
                                         const std::optional<std::string>& old_prefix) {
  std::string_view base = old_filename;
  if (old_prefix && !old_prefix->empty() && base.substr(0, old_prefix->size()) == *old_prefix)
    base.remove_prefix(old_prefix->size());
  if (found.size() <= base.size() + 1 || found.substr(found.size() - base.size()) != base) return std::nullopt;
  std::string_view lead = found.substr(0, found.size() - base.size());
  if (lead.size() < 3 || lead.back() != ' ') return std::nullopt;
  for (std::size_t i = 0; i + 1 < lead.size(); ++i)
    if (lead[i] < '0' || lead[i] > '9') return std::nullopt;
  return std::string(lead);
}

Result<std::optional<Renamed>> find_renamed_map(db::Db& db, const fs::path& ugc, const fs::path& file,
                                                const std::string& hash) {
  std::vector<db::HashCandidate> rows;
  {
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(rows, db::maps_with_hash(g.conn(), hash));
  }
  std::erase_if(rows, [](const db::HashCandidate& r) { return r.status == db::MapStatus::Wishlist; });

  // Names from the catalog are joined only when they are plain file names;
  // any other names nothing.
  auto exists_in = [&](const fs::path& folder, const std::string& name) {
    auto p = platform::join_child(folder, name);
    struct stat st {};
    return p && ::stat(p->c_str(), &st) == 0;
  };
  auto at_status_place = [&](const db::HashCandidate& r) {
    auto folder = placement::status_folder(ugc, r.status, r.standby);
    return folder && exists_in(*folder, r.filename);
  };
  auto pick = [&](const db::HashCandidate& r) -> Result<std::optional<Renamed>> {
    VT_TRY_ASSIGN(auto g, db.lock());
    VT_TRY_ASSIGN(auto prefix, g.conn().query_opt_text("SELECT pubg_prefix FROM maps WHERE id = ?1", r.id));
    return std::optional<Renamed>(Renamed{r.id, r.status, r.filename, prefix});
  };

  const db::HashCandidate* first = nullptr;
  for (const auto& r : rows) {
    auto at_root = platform::join_child(ugc, r.filename);
    if (!at_root || !platform::same_file(*at_root, file)) continue;
    if (r.status != db::MapStatus::Installed && at_status_place(r)) continue;
    if (!first) {
      first = &r;
    } else {
      log::warn(kTarget, "{}: mehrere Einträge zeigen auf dieselbe Datei — nehme den aeltesten ({})", file.string(),
                   first->id);
      break;
    }
  }
  if (first) return pick(*first);

  std::vector<const db::HashCandidate*> missing;
  for (const auto& r : rows) {
    if (!at_status_place(r) && !exists_in(ugc, r.filename)) missing.push_back(&r);
  }
  if (missing.size() == 1) return pick(*missing.front());
  if (missing.size() > 1)
    log::warn(kTarget, "{}: {} Maps mit gleicher Prüfsumme fehlen — keine Zuordnung, neuer Eintrag", file.string(),
                 missing.size());
  return std::optional<Renamed>{};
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

  // A trash folder of the former name is folded into `_Trash` before the
  // passes look at the folders; it only logs.
  trash::migrate_trash_folder(db, ugc);

  uint64_t count = 0;
  Scan scan(db, ugc);
  VT_TRY(scan.run_passes(count));
  link_collections(db);
  return count;
}

}  // namespace vantrel::scanner

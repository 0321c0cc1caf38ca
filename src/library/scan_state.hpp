#pragma once
// What the scan's passes share, for the files of the scan alone: the map
// files found with what was read of them up front, the hashing threads, the
// write batches, and the `Scan` whose member functions are the passes. The
// passes live in files named for them: the listing and the up-front read of
// the catalog (scan_read_ahead.cpp), the hashing threads (scan_hashing.cpp),
// the batches (scan_batch.cpp), the direct write of a new map
// (scan_new_map.cpp), the root, archive and standby passes
// (scan_passes.cpp), the origin read (scan_origin.cpp), the look for a
// renamed map (renamed_map.cpp), and the run of them (scan.cpp).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_writes.hpp"
#include "db/scan_rows.hpp"
#include "inbox/source.hpp"
#include "library/scan.hpp"
#include "naming/category_hint.hpp"
#include "naming/file_name.hpp"

namespace vantrel::scanner::detail {

inline constexpr const char* kTarget = "quorvik_lib::scanner";
using Clock = std::chrono::steady_clock;

struct Meta {
  int64_t size = 0;
  std::optional<int64_t> mtime_ms;
  // The inode's change time: an extended attribute written later (a
  // browser's download origin) moves it, while size and time stay.
  int64_t ctime_ns = 0;
};

// A listed entry that is a map file: readable metadata, a file, the extension.
// What the scan read of it up front, without the lock, rides along.
struct MapFile {
  std::string name;
  std::filesystem::path path;
  std::optional<Meta> meta;
  // Worked out by `Hashing` when `queued`; read once `done` (under its lock).
  bool queued = false;
  bool done = false;
  std::optional<Result<std::string>> hash;  // until the scan takes it
  bool origin_read = false;
  std::optional<source::DownloadOrigin> origin;
};

// The map files among a folder's listed names, in listing order. A map file
// whose name is not UTF-8 cannot be catalogued: it is left out with a
// warning that names it with its bytes replaced.
std::vector<MapFile> map_files_of(const std::filesystem::path& folder, const std::vector<std::string>& names);

inline std::optional<int64_t> size_of(const std::optional<Meta>& meta) {
  return meta ? std::optional<int64_t>(meta->size) : std::nullopt;
}
inline std::optional<int64_t> mtime_of(const std::optional<Meta>& meta) { return meta ? meta->mtime_ms : std::nullopt; }

inline bool same_facts(const db::ScanRow& row, const std::optional<Meta>& meta) {
  return row.file_hash && row.file_size == size_of(meta) && row.file_mtime == mtime_of(meta);
}

// The file facts a rescan would write are the row's, and its current version
// carries them: nothing of them is written.
inline bool facts_settled(const db::ScanRow& row, const std::optional<Meta>& meta) {
  return same_facts(row, meta) && row.original_filename && row.current && row.current->file_hash == *row.file_hash &&
         row.current->file_size == row.file_size && row.current->file_mtime == row.file_mtime;
}

// An existing row is upserted only when that would change it: a name part it
// lacks and the file's name has, or another size.
inline bool upsert_changes(const db::ScanRow& row, const naming::FileNameParts& parts, std::optional<int64_t> size) {
  return (!row.display_name && parts.name) || (!row.creator && parts.creator) || (!row.version && parts.version) ||
         (size && size != row.file_size);
}

// Where a browser says the file came from, by the inbox's origin rules; read
// up front when the scan knew it would be wanted.
std::optional<db::DownloadSource> download_source_of(const MapFile& f);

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

  void start(std::vector<MapFile*> files, std::unordered_set<const MapFile*> want_origin);
  // Waits until the file is done or `until` has come; whether it is done.
  bool wait(const MapFile& f, std::optional<Clock::time_point> until);
  // The files not begun are left; the threads end.
  void stop();

 private:
  void work();

  std::vector<MapFile*> files_;
  std::unordered_set<const MapFile*> want_origin_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
};

// The catalog work of many files under one hold of the lock and in one
// transaction: a commit per write would sync the journal thousands of times.
// A batch ends after a short time, so that other commands get the catalog
// in between, and always before the scan hashes a file itself, waits longer
// than that for the hashing threads, or looks for a renamed map. Ending it
// commits; so does an error of the scan, which leaves what was written
// before it written.
class Batch {
 public:
  explicit Batch(db::Db& db) : db_(db) {}
  ~Batch() { (void)end(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // The connection, locked and inside the batch's transaction.
  Result<db::Conn*> conn();
  // Whether any row outside the wish list has this content.
  Result<bool> content_known(const std::string& hash);
  // When the batch that is open should end, so that others get the catalog.
  std::optional<Clock::time_point> deadline() const {
    if (!guard_) return std::nullopt;
    return started_ + kBatchTime;
  }
  // One file done: the batch ends when it is full or has run long enough.
  Status file_done();
  // Commits and releases the lock.
  Status end();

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

// One scan of a UGC folder: its files, what the up-front read found, and
// the passes over them.
class Scan {
 public:
  Scan(db::Db& db, const std::filesystem::path& ugc) : db_(db), ugc_(ugc), batch_(db) {}

  Status run_passes(uint64_t& count);

 private:
  // scan_read_ahead.cpp
  Status read_words();
  void list_folders();
  Status read_ahead();
  // The row the up-front read found under this name.
  const db::ScanRow* known_row(const MapFile& f) const {
    auto it = known_.find(f.name);
    return it == known_.end() ? nullptr : &it->second;
  }

  // scan_passes.cpp
  Status await_hash(const MapFile& f);
  Result<std::string> hash_of(MapFile& f);
  Result<std::optional<std::string>> hash_or_skip(MapFile& f);
  Result<std::optional<db::ScanRow>> row_of(std::string_view name);
  Result<std::optional<Renamed>> renamed_map(const MapFile& f, const std::string& hash);
  std::optional<naming::FileNameParts> parts_for(const db::ScanRow& row, std::string_view name) const;
  bool root_settled(const db::ScanRow& row, const MapFile& f) const;
  Status take_renamed_row(const MapFile& f, const Renamed& renamed, naming::FileNameParts& parts);
  Result<int64_t> put_root_row(const MapFile& f, const std::optional<db::ScanRow>& row,
                               const naming::FileNameParts& parts, bool renamed_row);
  Status refresh_file_facts(int64_t map_id, MapFile& f, const std::optional<db::ScanRow>& row,
                            std::optional<std::string> hash);
  Status root_file(MapFile& f, uint64_t& count);
  Status archive_file(MapFile& f);
  Status standby_file(MapFile& f);

  // scan_new_map.cpp
  Result<bool> insert_new(const MapFile& f, bool standby);

  // scan_origin.cpp
  Status record_origin(int64_t map_id, const MapFile& f, const std::optional<db::ScanRow>& row, bool renamed_row);
  void read_origin_mark();
  // Whether the file's inode changed since the last scan that read origins
  // began: then an origin may have come that its recorded facts do not tell.
  bool changed_since_origins_read(const MapFile& f) const;
  // A row without a download source whose file may have one now.
  bool origin_wanted(const db::ScanRow& row, const MapFile& f) const {
    return !row.download_host && changed_since_origins_read(f);
  }
  Status write_origin_mark();

  // scan.cpp
  Status forget_missing_version_files();

  db::Db& db_;
  std::filesystem::path ugc_;
  Batch batch_;
  std::optional<naming::ModeWords> mode_words_;  // prepared once: building them per name cost more than the parse
  std::optional<naming::CategoryIndex> category_words_;  // for the category hints of the rows written
  // Every row by its file name, read once before the passes: a file whose row
  // needs nothing is passed over on it alone. Any other file is looked up
  // again, since other commands may write between the scan's batches.
  std::unordered_map<std::string, db::ScanRow> known_;
  std::unordered_set<std::string> root_names_, archive_names_;
  // What listing `_Archive` said: an `_Archive` that exists but cannot be
  // listed says nothing about the version files kept in it.
  enum class ArchiveState { Listed, Missing, Unreadable };
  ArchiveState archive_state_ = ArchiveState::Unreadable;
  // The files of each folder; the hashing threads end before they go.
  std::vector<MapFile> root_, standby_, archive_;
  Hashing hashing_;
  // When this scan began, and when the last one that read origins did
  // (absent: none did), on the clock the kernel stamps inodes with.
  int64_t started_ns_ = 0;
  std::optional<int64_t> origins_read_since_ns_;
  bool read_origins_ = false;
};

}  // namespace vantrel::scanner::detail

#include "library/scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
struct MapFile {
  std::string name;
  fs::path path;
  std::optional<Meta> meta;
};

bool is_map_file_entry(const fs::path& folder, const std::string& name, MapFile& out) {
  if (!has_map_extension(name)) return false;
  fs::path p = folder / name;
  // One stat serves the test and the facts.
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.name = name;
  out.path = std::move(p);
  out.meta = meta_of(st);
  return true;
}

// The map files among a folder's listed names, in listing order; with
// `log_non_utf8` a map file whose name is not UTF-8 is logged, else passed
// over silently.
std::vector<MapFile> map_files_of(const fs::path& folder, const std::vector<std::string>& names, bool log_non_utf8) {
  std::vector<MapFile> out;
  for (const auto& name : names) {
    MapFile f;
    if (!is_map_file_entry(folder, name, f)) continue;
    if (!text::is_valid_utf8(name)) {
      if (log_non_utf8) log::warn(kTarget, "Skipping non-UTF8 filename: {}", text::to_valid_utf8(f.path.string()));
      continue;
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::optional<int64_t> size_of(const std::optional<Meta>& meta) {
  return meta ? std::optional<int64_t>(meta->size) : std::nullopt;
}
std::optional<int64_t> mtime_of(const std::optional<Meta>& meta) { return meta ? meta->mtime_ms : std::nullopt; }

bool same_facts(const db::ScanRow& row, const std::optional<Meta>& meta) {
  return row.file_hash && row.file_size == size_of(meta) && row.file_mtime == mtime_of(meta);
}

// Hashes files on a small pool of threads, one per core: SHA-256 keeps a core
// busy, and the files are independent. The largest go first so that no
// thread is left with a big file at the end.
std::unordered_map<std::string, Result<std::string>> hash_in_parallel(std::vector<const MapFile*> files) {
  std::stable_sort(files.begin(), files.end(), [](const MapFile* a, const MapFile* b) {
    return size_of(a->meta).value_or(0) > size_of(b->meta).value_or(0);
  });
  std::vector<std::optional<Result<std::string>>> results(files.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    while (true) {
      std::size_t i = next.fetch_add(1);
      if (i >= files.size()) return;
      results[i] = hash::hash_file(files[i]->path);
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  n = std::min<unsigned>(n, static_cast<unsigned>(files.size()));
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  std::unordered_map<std::string, Result<std::string>> out;
  for (std::size_t i = 0; i < files.size(); ++i) out.emplace(files[i]->path.string(), std::move(*results[i]));
  return out;
}

// Where a browser says the file came from, by the inbox's origin rules.
Status store_download_source(db::Conn& c, int64_t map_id, const fs::path& file) {
  auto origin = source::read_zone_identifier(file);
  if (!origin) return {};
  return db::set_download_source(c, map_id,
                                 db::DownloadSource{origin->download_host, origin->download_url, origin->showroom_id});
}

// The catalog work of many files under one hold of the lock and in one
// transaction: a commit per write would sync the journal thousands of times.
// A batch ends after a number of files or a short time, so that other
// commands get the catalog in between, and always before a file is hashed or
// a renamed map is looked for. Ending it commits; so does an error of the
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

  Result<db::ScanRowLookup*> rows() {
    VT_TRY_ASSIGN(db::Conn * c, conn());
    if (!rows_) {
      VT_TRY_ASSIGN(auto lookup, db::ScanRowLookup::prepare(*c));
      rows_.emplace(std::move(lookup));
    }
    return &*rows_;
  }

  // Whether any row outside the wish list has this content.
  Result<bool> content_known(const std::string& hash) {
    VT_TRY_ASSIGN(db::Conn * c, conn());
    if (!known_) {
      VT_TRY_ASSIGN(auto st, c->prepare("SELECT 1 FROM maps WHERE file_hash = ?1 AND status IS NOT 'wishlist' LIMIT 1"));
      known_.emplace(std::move(st));
    }
    db::Stmt& st = *known_;
    VT_TRY(st.reset());
    VT_TRY(st.bind(1, hash));
    VT_TRY_ASSIGN(bool row, st.step());
    VT_TRY(st.reset());
    return row;
  }

  // One file done: the batch ends when it is full or has run long enough.
  Status file_done() {
    if (guard_ && (++files_ >= kBatchFiles || Clock::now() - started_ >= kBatchTime)) return end();
    return {};
  }

  // Commits and releases the lock.
  Status end() {
    // The statements go while the lock is still held.
    rows_.reset();
    known_.reset();
    Status s;
    if (tx_) {
      s = tx_->commit();
      tx_.reset();
    }
    guard_.reset();
    return s;
  }

 private:
  static constexpr int kBatchFiles = 500;
  static constexpr std::chrono::milliseconds kBatchTime{50};

  db::Db& db_;
  std::optional<db::Guard> guard_;
  std::optional<db::Tx> tx_;
  std::optional<db::ScanRowLookup> rows_;
  std::optional<db::Stmt> known_;
  int files_ = 0;
  Clock::time_point started_;
};

class Scan {
 public:
  Scan(db::Db& db, const fs::path& ugc) : db_(db), ugc_(ugc), batch_(db) {}

  Status run_passes(uint64_t& count);

 private:
  // A hash the scan did not compute up front is read now, and never under
  // the lock.
  Status unlock_unless_hashed(const MapFile& f) {
    if (hashes_.count(f.path.string())) return {};
    return batch_.end();
  }
  Result<std::string> hash_of(const MapFile& f) {
    auto it = hashes_.find(f.path.string());
    if (it != hashes_.end()) {
      Result<std::string> r = std::move(it->second);
      hashes_.erase(it);
      return r;
    }
    return hash::hash_file(f.path);
  }

  Result<std::optional<db::ScanRow>> row_of(std::string_view name) {
    VT_TRY_ASSIGN(db::ScanRowLookup * rows, batch_.rows());
    return rows->find(name);
  }

  // `find_renamed_map`, entered only when some row has this content: for a
  // new file nothing needs to be looked at on disk, nor the batch ended.
  Result<std::optional<Renamed>> renamed_map(const MapFile& f, const std::string& hash) {
    VT_TRY_ASSIGN(bool known, batch_.content_known(hash));
    if (!known) return std::optional<Renamed>{};
    VT_TRY(batch_.end());
    return find_renamed_map(db_, ugc_, f.path, hash);
  }

  Status refresh_file_facts(int64_t map_id, const MapFile& f, const std::optional<db::ScanRow>& row,
                            std::optional<std::string> hash);
  Status root_file(const MapFile& f, uint64_t& count);
  Status standby_file(const MapFile& f, const std::unordered_set<std::string>& root_names,
                      const std::unordered_set<std::string>& archive_names);

  db::Db& db_;
  fs::path ugc_;
  Batch batch_;
  std::optional<naming::ModeWords> mode_words_;  // prepared once: building them per name cost more than the parse
  std::optional<naming::CategoryIndex> category_words_;  // for the category hints of the rows written
  std::unordered_map<std::string, Result<std::string>> hashes_;
};

Status Scan::refresh_file_facts(int64_t map_id, const MapFile& f, const std::optional<db::ScanRow>& row,
                                std::optional<std::string> hash) {
  std::optional<int64_t> size = size_of(f.meta);
  std::optional<int64_t> mtime = mtime_of(f.meta);
  if (!hash) {
    if (row && same_facts(*row, f.meta)) {
      hash = row->file_hash;
    } else {
      VT_TRY(unlock_unless_hashed(f));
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

Status Scan::root_file(const MapFile& f, uint64_t& count) {
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  naming::FileNameParts parts;
  std::optional<std::string> hash;
  int64_t map_id = 0;
  bool renamed_row = false;  // a row found by the file's content
  if (!row) {
    parts = naming::parse_file_name(f.name, *mode_words_);
    VT_TRY(unlock_unless_hashed(f));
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
  } else if (!row->display_name || !row->creator || !row->version) {
    // Only a part the row lacks can be taken from the name.
    std::string_view rest = f.name;
    if (row->pubg_prefix && !row->pubg_prefix->empty() && rest.substr(0, row->pubg_prefix->size()) == *row->pubg_prefix)
      rest.remove_prefix(row->pubg_prefix->size());
    parts = naming::parse_file_name(rest, *mode_words_);
  }

  std::optional<int64_t> size = size_of(f.meta);
  {
    VT_TRY_ASSIGN(db::Conn * cp, batch_.conn());
    db::Conn& c = *cp;
    // An existing row is written only when the upsert would change it.
    bool needs_upsert = !row || (!row->display_name && parts.name) || (!row->creator && parts.creator) ||
                        (!row->version && parts.version) || (size && size != row->file_size);
    if (needs_upsert) {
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
    VT_TRY(store_download_source(*c, map_id, f.path));
  }
  ++count;
  return {};
}

Status Scan::standby_file(const MapFile& f, const std::unordered_set<std::string>& root_names,
                          const std::unordered_set<std::string>& archive_names) {
  if (root_names.count(f.name)) return {};
  VT_TRY_ASSIGN(std::optional<db::ScanRow> row, row_of(f.name));
  std::optional<std::string> hash;
  int64_t map_id = 0;
  if (!row) {
    VT_TRY(unlock_unless_hashed(f));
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
    bool placed = row && row->standby && !row->pubg_prefix && row->status == db::MapStatus::Installed;
    if (!placed) {
      VT_TRY(db::set_placement(*c, map_id, f.name, true, std::nullopt, &*category_words_));
      VT_TRY(db::set_map_status(*c, map_id, "installed"));
    }
  }
  std::optional<db::ScanRow> facts_row;
  if (row && row->id == map_id) facts_row = row;
  return refresh_file_facts(map_id, f, facts_row, hash);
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
  std::vector<MapFile> root = root_listing ? map_files_of(ugc_, *root_listing, true) : std::vector<MapFile>{};
  std::vector<MapFile> standby =
      standby_listing ? map_files_of(ugc_ / placement::kStandby, *standby_listing, false) : std::vector<MapFile>{};
  std::vector<MapFile> archive =
      archive_listing ? map_files_of(ugc_ / placement::kArchive, *archive_listing, false) : std::vector<MapFile>{};
  std::unordered_set<std::string> root_names;
  for (const auto& f : root) root_names.insert(f.name);
  std::unordered_set<std::string> archive_names;
  for (const auto& f : archive) archive_names.insert(f.name);

  // The files whose hash the passes will need, from one read of the rows:
  // files without a row and files whose size or time changed. They are
  // hashed up front, in parallel, without the lock.
  {
    std::unordered_map<std::string, db::ScanRow> known;
    {
      VT_TRY_ASSIGN(auto g, db_.lock());
      VT_TRY_ASSIGN(known, db::scan_rows_by_filename(g.conn()));
    }
    std::vector<const MapFile*> need;
    auto needs_hash = [&](const MapFile& f) {
      auto it = known.find(f.name);
      return it == known.end() || !same_facts(it->second, f.meta);
    };
    for (const auto& f : root)
      if (needs_hash(f)) need.push_back(&f);
    for (const auto& f : standby)
      if (!root_names.count(f.name) && needs_hash(f)) need.push_back(&f);
    for (const auto& f : archive) {
      auto it = known.find(f.name);
      if (!root_names.count(f.name) && it != known.end() && it->second.status == db::MapStatus::Archived &&
          !same_facts(it->second, f.meta))
        need.push_back(&f);
    }
    hashes_ = hash_in_parallel(std::move(need));
  }

  // Root pass.
  for (const auto& f : root) {
    VT_TRY(root_file(f, count));
    VT_TRY(batch_.file_done());
  }

  // Archive pass.
  for (const auto& f : archive) {
    if (root_names.count(f.name)) continue;
    VT_TRY_ASSIGN(auto row, row_of(f.name));
    if (row && row->status == db::MapStatus::Archived) VT_TRY(refresh_file_facts(row->id, f, row, std::nullopt));
    VT_TRY(batch_.file_done());
  }

  // Standby pass.
  for (const auto& f : standby) {
    VT_TRY(standby_file(f, root_names, archive_names));
    VT_TRY(batch_.file_done());
  }
  hashes_.clear();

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

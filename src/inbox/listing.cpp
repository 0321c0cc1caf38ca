/*
 * Builds the listing of the map files waiting in the inbox folders and turns it into JSON. Each
 * file is hashed and compared with the library: first by contents, then by name, and files of
 * equal contents are marked as copies of one original. After sorting, the files are paired with
 * info files and with items of imported collections. Hashes, the indexed library knowledge and the
 * names already warned about stay in the caller's cache between calls, guarded by its mutex. The
 * database is locked twice for a short time, not while folders are read or files hashed.
 */
#include "inbox/listing.hpp"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/logging.hpp"
#include "core/ordering.hpp"
#include "db/derived_library.hpp"
#include "db/map_record.hpp"
#include "db/settings.hpp"
#include "inbox/info_files.hpp"
#include "inbox/name_key.hpp"
#include "inbox/source.hpp"
#include "library/hash.hpp"
#include "library/scan.hpp"
#include "maps/versions.hpp"
#include "naming/signature.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::inbox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLog = "quorvik_lib::inbox";

// The map that an earlier, no longer current version belongs to, found by the hash of that
// version's file.
struct OlderVersion {
  std::optional<std::string> label;
  int64_t map_id = 0;
  bool has_file = false;
};

struct VersionRow {
  int64_t map_id = 0;
  std::string file_hash;
  std::optional<std::string> label;
  bool current = false;
  std::optional<std::string> original_filename;
  bool has_file = false;
};

// What the library knows, indexed for one listing.
class Knowledge {
 public:
  // Must run before add_versions(), which relies on the trashed and variant ids gathered here.
  // finish() comes last, as no name can be matched before it.
  void add_maps(const std::vector<const db::MapRecord*>& maps) {
    for (const db::MapRecord* m : maps)
      if (m->status == db::MapStatus::Trashed) trashed_.insert(m->id);
    for (const db::MapRecord* p : maps) {
      const db::MapRecord& m = *p;
      if (m.status == db::MapStatus::Trashed) continue;
      // If two maps share a hash, the later record wins.
      if (m.file_hash) current_[*m.file_hash] = m.id;
      // A variant is recognised by its contents only. Its names are not indexed, so a similar file
      // name is not taken for a new version of it.
      if (m.variant_label) {
        variants_.insert(m.id);
        continue;
      }
      add_name(m.stem_filename, m.id);
      if (auto original = m.original_filename()) add_name(*original, m.id);
    }
  }
  void add_versions(const std::vector<VersionRow>& rows) {
    for (const auto& r : rows) {
      if (trashed_.contains(r.map_id)) continue;
      // The names of current versions count too, so this comes before the skip below. The hashes
      // of current files come from the map records instead.
      if (r.original_filename && !variants_.contains(r.map_id)) add_name(*r.original_filename, r.map_id);
      if (r.current) continue;
      auto [it, fresh] = older_.try_emplace(r.file_hash, OlderVersion{r.label, r.map_id, r.has_file});
      // When several maps once had the same file, the smallest map id wins whatever the row order:
      // rows of map 9 and then map 4 give 4. Among rows of one map the first stays.
      if (!fresh && r.map_id < it->second.map_id) it->second = OlderVersion{r.label, r.map_id, r.has_file};
    }
  }
  std::optional<int64_t> known(const std::string& hash) const {
    auto it = current_.find(hash);
    return it == current_.end() ? std::nullopt : std::optional<int64_t>(it->second);
  }
  const OlderVersion* older(const std::string& hash) const {
    auto it = older_.find(hash);
    return it == older_.end() ? nullptr : &it->second;
  }
  // The map whose name the file's name matches: by key, else by signature
  // when every hit is the same map. Kept per name with the knowledge: a poll
  // with nothing changed parses no name again.
  std::optional<int64_t> new_version_of(const std::string& filename) const {
    {
      std::lock_guard<std::mutex> hold(matched_mu_);
      if (auto it = matched_.find(filename); it != matched_.end()) return it->second;
    }
    // Matched without the lock, so a slow parse does not hold up other listings. Two threads may
    // both work out the same name, which is harmless: the index no longer changes after finish(),
    // and emplace keeps the first result. A name without a match is kept as well.
    std::optional<int64_t> hit = match_name(filename);
    std::lock_guard<std::mutex> hold(matched_mu_);
    matched_.emplace(filename, hit);
    return hit;
  }

 private:
  std::optional<int64_t> match_name(const std::string& filename) const {
    const naming::FileNameParts parts = naming::parse_file_name_builtin(filename);
    if (auto it = by_key_.find(name_key(parts)); it != by_key_.end()) return it->second;
    const naming::NameSignature sig = naming::name_signature(parts);
    // Without base words there is nothing to compare, and finish() puts such names in no group
    // either.
    if (sig.base_words.empty()) return std::nullopt;
    auto group = by_base_.find(joined(sig.base_words));
    if (group == by_base_.end()) return std::nullopt;
    std::optional<int64_t> hit;
    for (std::size_t i : group->second) {
      if (!naming::same_map_words(sig, *signatures_[i].second)) continue;
      // Hits on maps 5 and 5 give 5, hits on 5 and 8 give nothing: an ambiguous name is not
      // assigned to any map.
      if (hit && *hit != signatures_[i].first) return std::nullopt;
      hit = signatures_[i].first;
    }
    return hit;
  }

 private:
  // The signature comparison asks for equal base words, so the list is
  // grouped by them: a file is compared with the few entries of its group
  // instead of every map, with the same hits in the same order.
  static std::string joined(const naming::WordSet& words) {
    // The NUL after each word keeps the word borders: "ab", "c" and "a", "bc" would otherwise both
    // become "abc" and share a group.
    std::string out;
    for (const auto& w : words) {
      out += w;
      out += '\0';
    }
    return out;
  }
  // Names are gathered first and indexed by finish(), in the order given.
  void add_name(std::string_view name, int64_t id) { pending_.emplace_back(name, id); }

 public:
  // Parses every distinct name once, on four threads for a large library
  // (the parse is most of a repeated listing's work: over 10,000 maps it went
  // from 82 to 72 ms, bench/inbox_listing_bench), then indexes the names in
  // the order they were added.
  void finish() {
    std::vector<std::pair<std::string_view, Parsed*>> todo;
    for (const auto& [name, id] : pending_) {
      auto [it, fresh] = parsed_.try_emplace(std::string(name));
      // Both the view of the key and the pointer to the value stay valid while further names are
      // inserted, because a rehash does not move the nodes.
      if (fresh) todo.emplace_back(it->first, &it->second);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      // fetch_add gives each index to exactly one thread, and each thread writes only the Parsed
      // of its index. The map itself is not changed meanwhile, so no lock is needed.
      for (std::size_t i; (i = next.fetch_add(1)) < todo.size();) {
        Parsed& p = *todo[i].second;
        const naming::FileNameParts parts = naming::parse_file_name_builtin(todo[i].first);
        p.key = name_key(parts);
        p.signature = naming::name_signature(parts);
        if (!p.signature.base_words.empty()) p.base = joined(p.signature.base_words);
      }
    };
    // Below 2000 distinct names the calling thread does it all. From there on three helpers join
    // it.
    const std::size_t helpers = todo.size() < 2000 ? 0 : 3;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    work();
    // The loop below reads what the helpers wrote, so all of them must have ended.
    for (auto& t : threads) t.join();
    for (const auto& [name, id] : pending_) {
      const Parsed& p = parsed_.find(std::string(name))->second;
      // The last name given for a key wins. Names from add_versions() come after those from
      // add_maps() and so replace them on an equal key.
      by_key_[p.key] = id;
      // The size before the push is the index the signature gets on the next line.
      if (!p.base.empty()) by_base_[p.base].push_back(signatures_.size());
      signatures_.emplace_back(id, &p.signature);
    }
    // The views point into rows that knowledge_of() frees when it returns, so none may be left
    // behind.
    pending_.clear();
  }

 private:
  struct Parsed {
    std::string key, base;
    naming::NameSignature signature;
  };
  std::vector<std::pair<std::string_view, int64_t>> pending_;  // views into the caller's records
  std::unordered_map<std::string, Parsed> parsed_;  // node-based: the pointers below stay valid

  std::unordered_set<int64_t> trashed_, variants_;
  std::unordered_map<std::string, int64_t> current_;
  std::unordered_map<std::string, OlderVersion> older_;
  std::unordered_map<std::string, int64_t> by_key_;
  // Map id and signature for each name added. The pointers lead into parsed_, which therefore has
  // to live and stay unchanged as long as this list.
  std::vector<std::pair<int64_t, const naming::NameSignature*>> signatures_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_base_;
  // Mutable because listings share one const Knowledge, and new_version_of() still has to remember
  // its results.
  mutable std::mutex matched_mu_;
  mutable std::unordered_map<std::string, std::optional<int64_t>> matched_;
};

Result<std::vector<VersionRow>> version_rows(db::Conn& c) {
  std::vector<VersionRow> rows;
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT map_id, file_hash, version_label, is_current, original_filename, "
                                       "stored_filename IS NOT NULL FROM map_versions"));
  VT_TRY(st.each([&](db::Stmt& s) {
    // The fields are filled by position, so the order of the columns in the query and of the
    // members of VersionRow belong together.
    rows.push_back(VersionRow{s.col_int(0), s.col_text(1), s.col_opt_text(2), s.col_int(3) != 0, s.col_opt_text(4),
                              s.col_int(5) != 0});
  }));
  return rows;
}

Result<std::unordered_map<std::string, CollectionMatch>> collection_items(db::Conn& c) {
  std::unordered_map<std::string, CollectionMatch> out;
  VT_TRY_ASSIGN(db::Stmt st,
                c.prepare("SELECT h.file_hash, i.id, c.title, c.sender, i.name, i.creator, i.version, i.category_name, "
                          "i.tags, i.rating, i.source_url FROM collection_item_hashes h "
                          "JOIN collection_items i ON i.id = h.item_id JOIN collections c ON c.id = i.collection_id "
                          "WHERE i.map_id IS NULL ORDER BY c.imported_at, c.id, i.id"));
  VT_TRY(st.each([&](db::Stmt& s) {
    // Filled by position as well. The empty braces stand for the tags, which are parsed on the
    // next line. A tag list that does not parse becomes an empty one.
    CollectionMatch m{s.col_int(1), s.col_text(2), s.col_opt_text(3), s.col_text(4), s.col_opt_text(5),
                      s.col_opt_text(6), s.col_opt_text(7), {}, s.col_opt_int(9), s.col_opt_text(10)};
    if (auto tags = s.col_opt_text(8)) m.tags = db::parse_string_list(*tags).value_or(std::vector<std::string>{});
    // Later rows replace earlier ones. With the query's order, the item from the most recently
    // imported collection wins when several hold the same hash.
    out.insert_or_assign(s.col_text(0), std::move(m));
  }));
  return out;
}

std::optional<int64_t> modified_ms(const struct stat& st) {
  // A time before 1970 counts as no time: the hash of such a file is not cached, and among copies
  // it ranks behind files that have a time.
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  // Whole milliseconds, the rest cut off: 2 s and 345,678,901 ns give 2345.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// The hash from the cache when size and time are unchanged.
std::optional<std::string> cached_hash(InboxHashCache& cache, const std::string& key, uint64_t size,
                                       std::optional<int64_t> mtime) {
  // Without a time an unchanged file cannot be told from a changed one of the same size.
  if (!mtime) return std::nullopt;
  std::lock_guard<std::mutex> hold(cache.mutex);
  auto it = cache.by_path.find(key);
  if (it != cache.by_path.end() && it->second.size == size && it->second.modified_ms == *mtime)
    return it->second.hash;
  return std::nullopt;
}

// The files without a cached hash, hashed on the hashing threads (the
// cache's lock is never held while hashing).
void hash_missing(InboxHashCache& cache, std::vector<InboxFile>& files, const std::vector<fs::path>& paths) {
  std::vector<std::size_t> todo;
  std::vector<fs::path> todo_paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    InboxFile& f = files[i];
    f.file_hash = cached_hash(cache, f.absolute_path, f.file_size, f.modified_ms);
    if (f.file_hash) continue;
    todo.push_back(i);
    todo_paths.push_back(paths[i]);
  }
  auto hashed = hash::hash_regular_files(todo_paths);
  for (std::size_t k = 0; k < todo.size(); ++k) {
    InboxFile& f = files[todo[k]];
    // The file stays in the listing without a hash, so it gets no match in the library and no copy
    // mark. Nothing is cached, and the next listing tries again.
    if (!hashed[k]) {
      log::warn(kLog, "Prüfsumme für {} fehlgeschlagen: {}", f.absolute_path, hashed[k].error().display());
      continue;
    }
    f.file_hash = std::move(hashed[k]).value();
    if (f.modified_ms) {
      std::lock_guard<std::mutex> hold(cache.mutex);
      // Size and time are those seen before hashing. If the file has changed since, they no longer
      // fit at the next listing and it is hashed again.
      cache.by_path.insert_or_assign(f.absolute_path, InboxHashCache::Entry{*f.file_hash, f.file_size, *f.modified_ms});
    }
  }
}

// What the library knows, from the kept library and the version rows: made
// again only when the catalog generation moved.
Result<std::shared_ptr<const Knowledge>> knowledge_of(db::Db& db, InboxHashCache& cache) {
  // Held until the return, so that the records and the version rows come from the same state of
  // the library. The cache mutex is taken inside the database lock. Code that needs both must keep
  // this order, or two threads could block each other.
  VT_TRY_ASSIGN(db::Guard g, db.lock());
  db::Conn& c = g.conn();
  VT_TRY_ASSIGN(const db::DerivedLibrary* lib, db::derived_library(c));
  {
    std::lock_guard<std::mutex> hold(cache.mutex);
    if (cache.knowledge && cache.knowledge_generation == lib->generation())
      return std::static_pointer_cast<const Knowledge>(cache.knowledge);
  }
  VT_TRY_ASSIGN(std::vector<VersionRow> rows, version_rows(c));
  auto known = std::make_shared<Knowledge>();
  // The order matters: the versions need the trashed and variant ids from the maps, and finish()
  // indexes the names of both.
  known->add_maps(lib->records());
  known->add_versions(rows);
  known->finish();
  std::lock_guard<std::mutex> hold(cache.mutex);
  // A listing still working with the previous knowledge keeps it alive through its own shared
  // pointer.
  cache.knowledge = known;
  cache.knowledge_generation = lib->generation();
  return std::shared_ptr<const Knowledge>(known);
}

// The map files directly in one folder: regular files only (a FIFO, socket,
// device or link named like a map is never opened), ".pugc" in any case, a
// UTF-8 name, and no ".part"/".crdownload" beside it (still downloading).
// A map file whose name is not UTF-8 is left out with one warning while it
// stays (its path is collected in `not_utf8`).
std::vector<std::pair<std::string, struct stat>> map_files_in(const fs::path& folder, InboxHashCache& cache,
                                                              std::set<std::string>& not_utf8) {
  std::vector<std::pair<std::string, struct stat>> out;
  auto entries = platform::list_folder(folder);
  if (!entries) return out;
  std::unordered_set<std::string> names;
  // All names are gathered first, because the ".part" file may come after its map in the folder
  // listing. "a.pugc" is left out as long as "a.pugc.part" lies beside it.
  for (const auto& e : *entries) names.insert(e.name);
  for (const auto& e : *entries) {
    // An entry of unknown kind goes on to the lstat below, which decides.
    if (e.kind == platform::EntryKind::Folder || e.kind == platform::EntryKind::Other) continue;
    if (!scanner::has_map_extension(e.name)) continue;
    if (!text::is_valid_utf8(e.name)) {
      const std::string path = (folder / e.name).string();
      not_utf8.insert(path);
      std::lock_guard<std::mutex> hold(cache.mutex);
      // insert() reports true only the first time. list_inbox_files() forgets the path once the
      // file is gone, so a file that comes back is warned about again.
      if (cache.warned_names.insert(path).second)
        log::warn(kLog, "Datei ausgelassen, ihr Name ist kein gültiges UTF-8: {}", text::to_valid_utf8(path));
      continue;
    }
    if (names.contains(e.name + ".part") || names.contains(e.name + ".crdownload")) continue;
    struct stat st {};
    // lstat looks at a link itself, so a link is not a regular file here. A file that vanished
    // since the folder was listed is left out too.
    if (::lstat((folder / e.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.emplace_back(e.name, st);
  }
  return out;
}

// Copies: per hash the earliest file is the original (no time: later than
// all), then the shorter name, then the smaller name, then the first found.
void mark_copies(std::vector<InboxFile>& files) {
  auto before = [](const InboxFile& a, const InboxFile& b) {
    if (a.modified_ms != b.modified_ms) {
      // The times differ and one is missing, so the file that has a time comes first.
      if (!a.modified_ms || !b.modified_ms) return a.modified_ms.has_value();
      return *a.modified_ms < *b.modified_ms;
    }
    if (a.filename.size() != b.filename.size()) return a.filename.size() < b.filename.size();
    return a.filename < b.filename;
  };
  std::unordered_map<std::string, std::size_t> primary;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file_hash) continue;
    auto [it, fresh] = primary.try_emplace(*files[i].file_hash, i);
    // Only a file strictly before the present original replaces it, so in a full tie the first
    // found stays. Of three equal files with the times 300, none and 100, the third ends up as the
    // original.
    if (!fresh && before(files[i], files[it->second])) it->second = i;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file_hash) continue;
    const InboxFile& p = files[primary[*files[i].file_hash]];
    if (&p == &files[i]) continue;
    // The name alone would be ambiguous, since both folders can hold a file of that name. The
    // original itself gets no mark.
    files[i].duplicate_of = p.filename;
    files[i].duplicate_of_folder = p.folder_kind;
  }
}

}  // namespace

Result<std::vector<InboxFile>> list_inbox_files(db::Db& db, InboxHashCache& cache,
                                                const std::vector<InboxFolder>& folders, InfoFileCache* infos) {
  VT_TRY_ASSIGN(std::shared_ptr<const Knowledge> knowledge, knowledge_of(db, cache));
  const Knowledge& known = *knowledge;
  // Taken once, so that a listing running over midnight uses the same day for each file.
  const std::string today = versions::today_label();

  std::vector<InboxFile> files;
  std::vector<fs::path> paths;
  std::unordered_set<std::string> seen;
  std::set<std::string> not_utf8;
  for (const auto& folder : folders) {
    for (const auto& [name, st] : map_files_in(folder.path, cache, not_utf8)) {
      InboxFile f;
      f.filename = name;
      // The path keeps the bytes of the file system for opening the file. The text form beside it
      // may differ from them when a folder name is not valid UTF-8, and serves as cache key and
      // for the listing.
      paths.push_back(folder.path / name);
      f.absolute_path = text::to_valid_utf8(paths.back().string());
      f.file_size = static_cast<uint64_t>(st.st_size);
      f.folder_kind = folder.kind;
      f.modified_ms = modified_ms(st);
      seen.insert(f.absolute_path);
      files.push_back(std::move(f));
    }
  }
  hash_missing(cache, files, paths);
  for (InboxFile& f : files) {
    if (f.file_hash) f.known_map_id = known.known(*f.file_hash);
    // Contents come before names: a file equal to a current or older version is not also proposed
    // as a new version. A file without a hash gets none of the three.
    if (f.file_hash && !f.known_map_id) {
      if (const OlderVersion* o = known.older(*f.file_hash)) {
        f.older_version_of = o->map_id;
        f.older_version_label = o->label;
        f.older_version_has_file = o->has_file;
      } else {
        f.new_version_of = known.new_version_of(f.filename);
      }
    }
    f.suggested_label = versions::label_from_file_name(f.filename, f.modified_ms, today).first;
  }
  {
    std::lock_guard<std::mutex> hold(cache.mutex);
    // Drops the hashes of files no longer listed, or the cache would grow with every file that
    // ever lay in the inbox.
    std::erase_if(cache.by_path, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(cache.warned_names, [&](const std::string& p) { return !not_utf8.contains(p); });
  }

  // Must come before the sort: in a full tie the first file found is the original, and that means
  // the order of the folders.
  mark_copies(files);
  ordering::stable_sort(files, [](const InboxFile& a, const InboxFile& b) {
    return ordering::name_then_path_less({a.filename, a.absolute_path}, {b.filename, b.absolute_path});
  });

  const auto info_files = scan_info_files(folders, infos);
  for (auto& f : files) {
    // If the file carries a record of its origin, the download address helps to find its info
    // file. Otherwise the pairing has only the file name to go by.
    auto origin = source::read_zone_identifier(f.absolute_path);
    auto pair =
        pugc_info::pair_info(f.filename, origin ? std::optional(origin->download_url) : std::nullopt, info_files);
    // The index counts in info_files, so that list must not be reordered between scan and pairing.
    if (pair) f.info = InfoLink{info_files[pair->index].path, pair->matched_by, pair->version};
  }

  std::unordered_map<std::string, CollectionMatch> items;
  {
    // A second, short lock: the first ended with knowledge_of(), and the slow work on the files
    // was done in between.
    VT_TRY_ASSIGN(db::Guard g, db.lock());
    VT_TRY_ASSIGN(items, collection_items(g.conn()));
  }
  for (auto& f : files) {
    // Only contents the library does not know get a collection item. A file matched merely by its
    // name as a new version can still have one.
    if (!f.file_hash || f.known_map_id || f.older_version_of) continue;
    // Copied and not moved, because several copies of one file can match the same item.
    if (auto it = items.find(*f.file_hash); it != items.end()) f.collection = it->second;
  }
  return files;
}

nlohmann::ordered_json inbox_files_json(const std::vector<InboxFile>& files) {
  using oj = nlohmann::ordered_json;
  // A missing value is written as null and its key is not left out, so each file object has the
  // same keys.
  auto opt = [](const auto& v) { return v ? oj(*v) : oj(); };
  oj out = oj::array();
  for (const auto& f : files) {
    oj o = oj::object();
    o["filename"] = f.filename;
    o["absolutePath"] = f.absolute_path;
    o["fileSize"] = f.file_size;
    o["folderKind"] = folder_kind_name(f.folder_kind);
    o["fileHash"] = opt(f.file_hash);
    o["knownMapId"] = opt(f.known_map_id);
    o["duplicateOf"] = opt(f.duplicate_of);
    o["duplicateOfFolder"] = f.duplicate_of_folder ? oj(folder_kind_name(*f.duplicate_of_folder)) : oj();
    o["olderVersionOf"] = opt(f.older_version_of);
    o["olderVersionLabel"] = opt(f.older_version_label);
    // Also false when the file is no older version at all, so it says something only together with
    // olderVersionOf.
    o["olderVersionHasFile"] = f.older_version_has_file;
    o["newVersionOf"] = opt(f.new_version_of);
    o["suggestedLabel"] = f.suggested_label;
    if (f.info) {
      oj i = oj::object();
      i["path"] = f.info->path;
      i["matchedBy"] = pugc_info::matched_by_name(f.info->matched_by);
      i["version"] = opt(f.info->version);
      o["info"] = std::move(i);
    } else {
      o["info"] = nullptr;
    }
    if (f.collection) {
      const CollectionMatch& m = *f.collection;
      oj c = oj::object();
      c["itemId"] = m.item_id;
      c["collectionTitle"] = m.collection_title;
      c["sender"] = opt(m.sender);
      c["name"] = m.name;
      c["creator"] = opt(m.creator);
      c["version"] = opt(m.version);
      c["category"] = opt(m.category);
      c["tags"] = m.tags;
      c["rating"] = opt(m.rating);
      c["sourceUrl"] = opt(m.source_url);
      o["collection"] = std::move(c);
    } else {
      o["collection"] = nullptr;
    }
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace vantrel::inbox

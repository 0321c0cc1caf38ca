/*
 * Lists the collection files of the inbox folders by joining the folder listing, a summary of each
 * file's manifest and the ids of collections already received. The ids are loaded first, then each
 * folder is filtered by name, lstat gives size and time, and those two with the path form the key
 * under which the cache is asked. One sort over all folders' results comes last. The cache
 * outlives the call, and its mutex guards both the entries and the read counter.
 */
#include "collections/inbox_collections.hpp"

#include <sys/stat.h>

#include <chrono>
#include <set>

#include "collections/collection_read.hpp"
#include "collections/received.hpp"
#include "core/error.hpp"
#include "core/ordering.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vantrel::collection {
namespace fs = std::filesystem;

SummaryCache::Value SummaryCache::lookup_or_read(const fs::path& path, uint64_t size, int64_t modified) {
  std::lock_guard<std::mutex> hold(mutex_);
  Key key{path.string(), size, modified};
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  // Counted before the outcome is known, so a failed read counts too; its error text is then
  // cached like a summary.
  ++reads_;
  auto read = collection_read::read_collection(path);
  Value value = read ? Value(CollectionSummary{read->manifest.id, read->manifest.title, read->manifest.sender,
                                               read->manifest.maps.size()})
                     : Value(error::user_message(read.error()));
  // Tested before the insert: with 200 entries the next one still goes in and makes 201, and the
  // one after that empties the map and stands alone.
  if (entries_.size() > kMaxEntries) entries_.clear();
  entries_.emplace(std::move(key), value);
  return value;
}

std::size_t SummaryCache::size() {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

uint64_t SummaryCache::reads() {
  std::lock_guard<std::mutex> hold(mutex_);
  return reads_;
}

SummaryCache& process_summary_cache() {
  static SummaryCache cache;
  return cache;
}

bool is_collection_file(std::string_view name, mode_t mode) {
  if (!S_ISREG(mode)) return false;
  auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension: ".vantrel" is refused, "a.b.VANTREL"
  // passes.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  constexpr std::string_view kExt = "vantrel";
  if (ext.size() != kExt.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char ch = ext[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != kExt[i]) return false;
  }
  return true;
}

namespace {

int64_t modified_of(const struct stat& st) {
  using namespace std::chrono;
  // Seconds and nanoseconds are added before the conversion, so a rewrite within the same second
  // can still change the cache key.
  return ordering::modified_ms(system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec))));
}

// The folder's collection files in listing order. The listing's own kind
// rules out folders and specials unread; the one lstat per remaining
// ".vantrel" name gives the kind of links and unknown entries, the size and
// the time.
void collect_folder(const fs::path& folder, const std::set<std::string>& received, SummaryCache& cache,
                    std::vector<InboxCollection>& out) {
  auto entries = platform::list_folder(folder);
  if (!entries) return;
  for (const auto& e : *entries) {
    if (e.kind == platform::EntryKind::Folder || e.kind == platform::EntryKind::Other) continue;
    // S_IFREG makes this a test of the name alone, sparing other files the lstat; the real mode is
    // tested below.
    if (!is_collection_file(e.name, S_IFREG) || !text::is_valid_utf8(e.name)) continue;
    const fs::path path = folder / e.name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !is_collection_file(e.name, st.st_mode)) continue;
    InboxCollection c;
    c.path = text::to_valid_utf8(path.string());
    c.filename = e.name;
    c.size = static_cast<uint64_t>(st.st_size);
    c.modified = modified_of(st);
    auto value = cache.lookup_or_read(path, c.size, c.modified);
    if (const auto* s = std::get_if<CollectionSummary>(&value)) {
      c.title = s->title;
      c.sender = s->sender;
      c.maps = s->maps;
      c.known = received.contains(s->id);
    } else {
      // An unreadable file stays in the list, with its error in place of title, sender and map
      // count.
      c.error = std::get<std::string>(value);
    }
    out.push_back(std::move(c));
  }
}

}  // namespace

Result<std::vector<InboxCollection>> list_inbox_collections(db::Db& db, const std::vector<inbox::InboxFolder>& folders,
                                                            SummaryCache& cache) {
  std::set<std::string> received;
  {
    // A failure here ends the call before any folder is listed or file opened.
    VT_TRY_ASSIGN(auto list, collection_store::list_collections(db));
    for (auto& r : list) received.insert(std::move(r.uuid));
  }
  std::vector<InboxCollection> out;
  for (const auto& f : folders) collect_folder(f.path, received, cache, out);
  ordering::stable_sort(out, [](const InboxCollection& a, const InboxCollection& b) {
    return ordering::newest_first_less(a.modified, b.modified);
  });
  return out;
}

}  // namespace vantrel::collection

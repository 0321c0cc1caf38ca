#pragma once
// Collection files lying in the inbox, and the look into one file. The inbox
// tab polls the list every five seconds and a file can be 100 MiB of archive
// to check, so what a file holds is remembered by its path, size and time:
// an unchanged file costs one lstat per poll and is never opened again.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "inbox/folders.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::collection {

// What the list needs of a readable file.
struct CollectionSummary {
  std::string id;
  std::string title;
  std::optional<std::string> sender;
  uint64_t maps = 0;
};

// Summaries (or the error text of the first read, in the language of that
// read) by (path, size, modified). Never pruned by age: beyond 200 entries it
// is emptied whole before the next one goes in. The lock is held across the
// read of a file that is not in it, so overlapping listings read each new
// file once.
class SummaryCache {
 public:
  using Value = std::variant<CollectionSummary, std::string>;
  static constexpr std::size_t kMaxEntries = 200;

  // The cached value of the file, or what reading it now gives.
  Value lookup_or_read(const std::filesystem::path& path, uint64_t size, int64_t modified);

  std::size_t size();
  // How many files were read (a test's view of what the cache spared).
  uint64_t reads();

 private:
  using Key = std::tuple<std::string, uint64_t, int64_t>;
  std::mutex mutex_;
  std::map<Key, Value> entries_;
  uint64_t reads_ = 0;
};

// The cache every listing of this process shares.
SummaryCache& process_summary_cache();

struct InboxCollection {
  std::string path;
  std::string filename;
  uint64_t size = 0;
  int64_t modified = 0;  // ms since 1970; 0 before
  std::optional<std::string> title;
  std::optional<std::string> sender;
  uint64_t maps = 0;
  bool known = false;
  std::optional<std::string> error;
};

// A regular file (`mode` from lstat: a link is never one) whose extension,
// the text after the last dot that is not the name's first character, is
// "vantrel" in any ASCII case.
bool is_collection_file(std::string_view name, mode_t mode);

// The collection files directly in the folders, newest first (equal times
// in listing order), each marked known when a received collection has its
// id. A folder that cannot be listed gives nothing; a name that is not UTF-8
// is left out, since the path the interface sends back could not name it.
// Fails only when the received collections cannot be read.
Result<std::vector<InboxCollection>> list_inbox_collections(db::Db& db, const std::vector<inbox::InboxFolder>& folders,
                                                            SummaryCache& cache);

}  // namespace vantrel::collection

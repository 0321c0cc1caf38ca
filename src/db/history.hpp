#pragma once
// The file-name history of a map, newest first.
#include <cstdint>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

enum class HistorySource { SmartRename, External, Version, Restore };
// "smart_rename", "external", "version", "restore".
const char* history_source_text(HistorySource s);

struct FilenameHistoryEntry {
  int64_t id = 0;
  std::string old_filename;
  std::string new_filename;
  HistorySource source = HistorySource::External;
  std::string changed_at;
  bool without_number = false;  // recorded without the in-game prefix
};

// The map's rows by `changed_at` then `id`, both descending; a stored source
// other than the three named ones reads as external. The caller holds the lock.
Result<std::vector<FilenameHistoryEntry>> filename_history(Conn& c, int64_t map_id);

// The entry as its JSON object (keys id, oldFilename, newFilename, source,
// changedAt, withoutNumber).
std::string history_entry_json(const FilenameHistoryEntry& e);

}  // namespace vantrel::db

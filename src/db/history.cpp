/*
 * Reads the file-name history of one map and writes single entries as JSON. A stored setting holds
 * the row id that parts entries recorded with the in-game prefix from those without it, and each
 * row is flagged against that id as it is read.
 */
#include "db/history.hpp"

#include <limits>

#include "db/map_record.hpp"
#include "db/settings.hpp"

namespace vantrel::db {

const char* history_source_text(HistorySource s) {
  switch (s) {
    case HistorySource::SmartRename: return "smart_rename";
    case HistorySource::External: return "external";
    case HistorySource::Version: return "version";
    case HistorySource::Restore: return "restore";
  }
  return "external";
}

Result<std::vector<FilenameHistoryEntry>> filename_history(Conn& c, int64_t map_id) {
  VT_TRY_ASSIGN(auto marker, get_setting(c, kHistoryBase));
  // With no marker, or one that does not parse, no id can exceed this limit, so `without_number`
  // is false for every entry.
  int64_t threshold = std::numeric_limits<int64_t>::max();
  if (marker) {
    if (auto v = parse_decimal_i64(*marker)) threshold = *v;
  }
  std::vector<FilenameHistoryEntry> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, old_filename, new_filename, source, changed_at "
                                   "FROM map_filename_history WHERE map_id = ?1 "
                                   "ORDER BY changed_at DESC, id DESC",
                                   map_id));
  VT_TRY(st.each([&](Stmt& s) {
    FilenameHistoryEntry e;
    e.id = s.col_int(0);
    e.old_filename = s.col_text(1);
    e.new_filename = s.col_text(2);
    std::string src = s.col_text(3);
    e.source = src == "smart_rename" ? HistorySource::SmartRename
               : src == "version"    ? HistorySource::Version
               : src == "restore"    ? HistorySource::Restore
                                     : HistorySource::External;
    e.changed_at = s.col_text(4);
    // The marker's own id still falls on the earlier side: with a marker of 40, row 40 gives false
    // and row 41 gives true.
    e.without_number = e.id > threshold;
    out.push_back(std::move(e));
  }));
  return out;
}

std::string history_entry_json(const FilenameHistoryEntry& e) {
  std::string out = "{\"id\":" + std::to_string(e.id) + ",\"oldFilename\":";
  append_json_string(out, e.old_filename);
  out += ",\"newFilename\":";
  append_json_string(out, e.new_filename);
  out += ",\"source\":\"";
  // Goes in without escaping, since the function returns one of four plain words.
  out += history_source_text(e.source);
  out += "\",\"changedAt\":";
  append_json_string(out, e.changed_at);
  out += ",\"withoutNumber\":";
  out += e.without_number ? "true}" : "false}";
  return out;
}

}  // namespace vantrel::db

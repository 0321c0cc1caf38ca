#pragma once
// The journal of the last tidy-up in the catalog: loading and saving it, what
// the cleanup steps record in it, and the counts the undo and the settings
// dialog take from it. Every access runs on the caller's locked connection.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/records.hpp"
#include "core/result.hpp"
#include "db/db.hpp"
#include "db/map_record.hpp"

namespace vantrel::cleanup {

inline constexpr const char* kJournalKey = "cleanup.last";

// No setting: the empty journal. A text that does not read is a Json error
// (never repaired or dropped); a failed settings read is passed on.
Result<Journal> load_journal(db::Conn& c);
// An empty journal deletes the setting; any other is stored as its text.
Status save_journal(db::Conn& c, const Journal& journal);

// One map as the journal's steps and its undo look at it: one row read, no
// library query (whose one-map form still reads every map's names).
struct MapNow {
  std::string filename;
  std::optional<std::string> pubg_prefix;
  db::MapStatus status = db::MapStatus::Installed;
  // As recorded in `after`: the category counts only when it was set by hand
  // (a hand-set "none" included).
  db::Fields fields;
  // Its name in reports: the display name, else the file name.
  std::string name() const { return fields.display_name.value_or(filename); }
};
// None for an id without map.
Result<std::optional<MapNow>> map_now(db::Conn& c, int64_t map_id);

// Appends an entry per given map that exists (in the given order, `after`
// empty) and saves the journal, in one transaction; the entries made.
Result<std::vector<db::Entry>> record_entries(db::Conn& c, const std::vector<int64_t>& map_ids);
// After the maps were changed and renamed: sets `after` of each map's newest
// entry to the map's values now, so that the undo can tell a map the user
// changed since. Maps without an entry (or without a row) are passed over;
// the journal is stored all the same, in one transaction.
Status record_after_states(db::Conn& c, const std::vector<int64_t>& map_ids);
// Takes the last `n` entries out again (all of them when there are fewer),
// in one transaction: a step that recorded them and then failed.
Status drop_last_entries(db::Conn& c, std::size_t n);
// The favourites step; it replaces one the journal holds.
Status record_favorites_step(db::Conn& c, const FavoritesStep& step);

// The number of distinct maps the journal names: every entry's map, every
// merge's and duplicate step's gone map and the favourites step's maps.
std::size_t undo_count(const Journal& journal);
// Of `selection`, the entries whose map is neither in `ids` nor the gone map
// of one of `merges`.
std::size_t count_unlisted_entries(const std::vector<db::Entry>& selection, const std::vector<int64_t>& ids,
                                   const std::vector<MergeRecord>& merges);
// The distinct maps of the favourites step that no entry names and that are
// no merge's gone map; 0 without a step.
std::size_t count_unlisted_favorite_maps(const std::optional<FavoritesStep>& step,
                                         const std::vector<db::Entry>& entries,
                                         const std::vector<MergeRecord>& merges);

}  // namespace vantrel::cleanup

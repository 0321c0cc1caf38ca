#pragma once
// The records of the cleanup journal and their stored JSON form: one reader
// and one writer per record. The journal of the last tidy-up lives in the
// setting `cleanup.last`, the merges made by hand in `versions.hand_merges`;
// both texts come back with a restored backup, so the reader takes nothing
// on trust: a key given twice, a missing required key, a value of another
// JSON type or an integer outside the signed 64-bit range make the whole
// text unreadable. It is never repaired: a caller fails with the error.
//
// Keys are written in the order of the record's fields, compactly; the key
// style (camelCase or snake_case) differs between records and is part of
// the format. Keys a record does not know are skipped on reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "db/merge.hpp"
#include "db/snapshots.hpp"
#include "db/variants.hpp"

namespace vantrel::cleanup {

// One map folded into another as a version of it (`Merge`, camelCase): what
// its undo needs. The keep map stays, the gone map's row went.
struct MergeRecord {
  int64_t keep_id = 0, gone_id = 0;
  std::string label;
  db::MapSnapshot snapshot;
  int64_t current_version_id = 0;
  std::string archive_name;
  bool standby = false;
  std::string filename;
  std::vector<db::FillEntry> filled;
  std::vector<std::string> keep_tags;
  std::vector<int64_t> added_playlists, repointed_variants, linked_items, suggested_items, declined_items;
  bool operator==(const MergeRecord&) const = default;
};

// The playlist a favourites step made and the maps it marked (snake_case).
struct FavoritesStep {
  int64_t playlist_id = 0;
  std::string name;
  std::vector<int64_t> map_ids;    // put into the playlist, in order
  std::vector<int64_t> favorited;  // of those, the ones newly marked as favourites
  bool operator==(const FavoritesStep&) const = default;
};

// What the last tidy-up changed. Entries of one map may repeat (one per step).
struct Journal {
  std::vector<db::Entry> entries;
  std::vector<MergeRecord> merges;
  std::optional<FavoritesStep> favorites;
  std::vector<db::Duplicate> duplicates;
  // Empty journals are never stored: saving one deletes the setting.
  bool empty() const { return entries.empty() && merges.empty() && duplicates.empty() && !favorites; }
  bool operator==(const Journal&) const = default;
};

// A value as compact text; a Json error when a text in it is no valid UTF-8.
Result<std::string> compact_text(const nlohmann::ordered_json& value);

// A merge as an object of its 15 keys.
nlohmann::ordered_json merge_to_json(const MergeRecord& r);
nlohmann::ordered_json merges_to_json(const std::vector<MergeRecord>& list);
// An object (the three collection-item lists may be missing: empty), or a
// list of the 15 values in key order. Takes the value to move its rows out.
Result<MergeRecord> merge_from_json(nlohmann::json j);

// The compact text of the stored journal; a Json error when a text of it is
// no valid UTF-8.
Result<std::string> journal_to_json(const Journal& journal);
// The stored text: one JSON value (only space, tab, line feed and carriage
// return after it), either a journal object or the older bare list of
// entries. Anything else is the Json error "data did not match any variant
// of untagged enum StoredJournal", or the reader's refusal of the text.
Result<Journal> journal_from_text(std::string_view text);
// The hand-merge list's text: a JSON array of merges.
Result<std::vector<MergeRecord>> merges_from_text(std::string_view text);

}  // namespace vantrel::cleanup

#pragma once
// Merging two maps as versions of one, and its undo. The merged-away map's
// file becomes a kept older version of the kept map in `_Archive`; its rows
// pass to the kept map and its own row goes. Everything the merge changed is
// written into one record (stored, for a hand merge, in the settings list
// `versions.hand_merges`) in the same transaction, so that it can be undone.
// The caller holds the library lock and re-syncs the game's folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cleanup/map_label.hpp"
#include "cleanup/version_order.hpp"
#include "core/result.hpp"
#include "cleanup/records.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

inline constexpr const char* kHandMergesKey = "versions.hand_merges";
inline constexpr const char* kHandMergesUnreadableKey = "versions.hand_merges_unreadable";
inline constexpr std::size_t kMaxHandMerges = 20;

// The hand merges, oldest first; no setting is an empty list. A value that
// does not read is copied to `versions.hand_merges_unreadable`, logged and
// read as empty, so it never locks merging out and is not lost when the next
// merge writes a fresh list.
Result<std::vector<MergeRecord>> load_hand_merges(db::Db& db);
// An empty list deletes the setting.
Status save_hand_merges(db::Db& db, const std::vector<MergeRecord>& list);

// Same original and same variant label (letter case aside), else the refusal.
Status check_same_variant(const db::MapRecord& a, const db::MapRecord& b);
// The two maps newest first, each with its label (its current version's, else
// its `version`): the version order of the cleanup analysis, except that a
// part written "+2" is no number here.
Result<std::pair<VersionEntry, VersionEntry>> order_as_versions(db::Conn& c, const db::MapRecord& a,
                                                                const db::MapRecord& b);
// Keys of the gone map's texts that the kept map's own values would hide:
// "notes", "summary", "description", "sourceUrl", "rating".
Result<std::vector<std::string>> lost_fields(db::Conn& c, int64_t keep_id, int64_t gone_id);

// The merge; `hand` records it in the hand-merge list, else it is a step of
// the tidy-up and goes into its journal (an unreadable journal fails the
// merge before anything moves).
Status merge_as_versions(db::Db& db, const std::filesystem::path& ugc, int64_t keep_id, int64_t gone_id, bool hand);

enum class UndoOutcome { Done, Changed };
// Done: the map is back (or was back already); Changed: the library moved on
// since the merge, which stays. A refusal (the file gone, its place taken, a
// bad name) is a User error; nothing changed then.
Result<UndoOutcome> undo_merge(db::Db& db, const std::filesystem::path& ugc, const MergeRecord& record);

}  // namespace vantrel::cleanup

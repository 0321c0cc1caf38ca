#pragma once
// The groups step of the tidy-up: the user's decision on each group row of
// the analysis, carried out one pick after another. An applied pick merges
// two versions, folds a duplicate into the kept map and trashes it, or links
// a fix or variant to its original; a rejected one is remembered so that
// the analysis does not offer it again. What an applied pick changes goes
// into the pass's journal, so that the undo can take it back; rejections
// are not journaled and stay after an undo.
//
// A pick that fails repairs what it changed (see each step) and never stops
// the others. The caller holds the library lock and re-syncs the game's
// folder afterwards.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/analysis.hpp"
#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

struct GroupPick {
  GroupKind kind = GroupKind::Version;
  int64_t keep_id = 0;   // the newer version, the original, the kept copy
  int64_t other_id = 0;  // the older version, the fix or variant, the copy
  bool apply = false;    // false: the suggestion is rejected
  bool archive_original = false;  // fix and variant picks: archive `keep_id` after linking
};

// One per pick, as JSON {otherId, ok, error}.
struct GroupResult {
  int64_t other_id = 0;
  bool ok = false;
  std::optional<std::string> error;  // the error's message without its detail line
};

// "Der Vorschlag passt nicht mehr – bitte neu aufräumen." /
// "The suggestion no longer fits — please tidy up again."
Error suggestion_gone();

// One pick; its error is its result.
Status apply_group_pick(db::Db& db, const std::filesystem::path& ugc, const GroupPick& pick);

// The command's work inside its pass: begins the pass, carries out every
// pick and ends the pass. A failing begin or end is the command's error
// (the picks' changes stay after a failing end).
Result<std::vector<GroupResult>> apply_cleanup_groups(db::Db& db, const std::filesystem::path& ugc,
                                                      const std::vector<GroupPick>& picks, bool new_pass);

}  // namespace vantrel::cleanup

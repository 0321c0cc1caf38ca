#pragma once
// The undo of the last tidy-up: names, categories, variant links, file names
// and archive state of the maps it touched come back, merged maps return,
// duplicate folds are reverted and the favourites playlist it made goes, as
// far as the library still allows. A map the user changed since stays as it
// is. What could not be undone now stays in the journal for a later try.
//
// No map file is ever lost or overwritten: every move goes through the moves
// that never replace a file (renames, the archive, the trash, a merge's
// restore). The caller holds the library lock and re-syncs the game's folder;
// each catalog step locks for itself, so the undo as a whole is no single
// transaction.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

struct UndoResult {
  uint64_t restored = 0;               // maps (and steps) back the way they were
  std::vector<std::string> kept;       // what stays as it is, by name
  std::vector<std::string> problems;   // "{name}: {message}", left in the journal
};

// An error ends the undo without storing a new journal, so that a second
// undo sees the same journal again; changes already made stay.
Result<UndoResult> undo_last(db::Db& db, const std::filesystem::path& ugc);

}  // namespace vantrel::cleanup

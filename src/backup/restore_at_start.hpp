#pragma once
// Completing a prepared restore at start. A restore never replaces the live
// data folder D while a program runs on it: it fills the staging folder S
// beside D (backup/staging.hpp), names in S's ASIDE the folder inside D
// that is to receive the current data, and marks S ready (READY). At the
// next start, before the catalog is opened, phase 1 sets D's current data
// aside into that folder A and marks S (SWAPPING); phase 2 moves S's payload
// into D. Every step is one rename within one file system, so a start cut
// off at any moment leaves each entry either where it was or where it goes,
// and the next start carries on from the markers.
//
// Linux renames a file that another process has open, so a program still
// running on D would lose its later writes to A. Every running program
// therefore holds the data folder's lock shared (hold_data_folder), and the
// completion moves nothing while it cannot take that lock exclusively.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "platform/file_lock.hpp"

namespace vantrel::backup {

namespace fs = std::filesystem;

// Written into S once phase 1 has set the current data aside.
inline constexpr std::string_view kSwappingFile = "SWAPPING";

// Completes or discards a prepared restore of `data_dir` (S, the locks and
// the aside folder derived from its real path, as the restore derives
// them): nothing when
// there was none or an unfinished one was discarded, else the aside folder
// that now holds the earlier data. A file in use (or the data folder held
// by a running program) past the retries is a user error that promises
// nothing is lost; the next start carries on.
Result<std::optional<fs::path>> restore_pending_before_start(const fs::path& data_dir);

// The aside folders' prefix test: "Vor-Wiederherstellung-" or
// "Before-Restore-" at the start (a name of at least that length).
bool is_aside_name(std::string_view name);

// `folder`/`name` when nothing is there, else the first free of
// "name (2)", "name (3)", …. A look that fails otherwise than "not there"
// is an I/O error.
Result<fs::path> free_target(const fs::path& folder, std::string_view name);

// Renames `from` to `to` (which the caller made sure is free; a taken one is
// an I/O error, never replaced), within one file system (EXDEV is an I/O
// error). A file in use (EBUSY, ETXTBSY) is tried 30 times, 200 ms apart,
// then given up with the user error of a file still in use.
Status move_with_retry(const fs::path& from, const fs::path& to);

// The shared hold on the data folder that a running program keeps from the
// moment its catalog is open; waits while a completion holds it.
Result<platform::FileLock> hold_data_folder(const fs::path& data_dir);

}  // namespace vantrel::backup

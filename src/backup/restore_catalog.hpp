#pragma once
// The staged catalog of a restore: checked before it may become the next
// start's catalog, adapted to the data folder it will live in, and, once
// migrated, held against the tables the program's own schema makes. Every
// connection runs with an untrusted schema; the live catalog is never
// touched.
#include <filesystem>
#include <set>
#include <string>

#include "core/result.hpp"

namespace vantrel::backup {

// An intact SQLite file without triggers or views, of a known schema
// version, with `maps` and `screenshots`, and only safe map file names and
// in-game prefixes. Not-a-backup, foreign-files or newer-version otherwise.
Status check_staged_catalog(const std::filesystem::path& catalog);

// "@data/" picture paths that the restore wrote (`written`, relative with
// "/") become absolute under `data_dir`; rows of every other picture are
// deleted (a thumbnail is cleared). The settings that describe the old
// computer, the old library's history or a file move caught half way are
// deleted, and a `cleanup.distinct` that does not load.
Status prepare_restored_catalog(const std::filesystem::path& catalog, const std::filesystem::path& data_dir,
                                const std::set<std::string>& written);

// After the migration: every table and column of a fresh catalog of this
// program is there, and the library query runs. Not-a-backup otherwise.
Status check_migrated_catalog(const std::filesystem::path& catalog);

}  // namespace vantrel::backup

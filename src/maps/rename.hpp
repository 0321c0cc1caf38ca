#pragma once
// Renaming a map's file: the one place where a map's file gets a new name.
// The file is renamed inside the folder it lies in and the catalog row with
// it, with a history row; nothing ever replaces another file, and a failed
// row update moves the file back.
//
// Callers hold the library lock (the work lock of every command that moves
// map files); each catalog step below takes the connection lock for itself,
// and the file moves run between them without it.
//
// A sweep over many maps goes through one RenameBatch: the files are moved
// first, then their rows are committed together (a commit per map made a
// sweep of 500 wait on 500 syncs of the catalog).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "db/filename_ops.hpp"
#include "db/map_record.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::rename {

// What a batch of renames knows of the catalog's file names and of the
// folders' entries: read once, kept in step with the batch's own renames (the
// library lock keeps every other mover out meanwhile). Without it each
// rename reads the names again, which costs a listing per map.
class BatchNames {
 public:
  static Result<BatchNames> read(db::Db& db);
  // Ids of the maps named `name` (full lower-casing).
  std::vector<int64_t> owners(std::string_view name) const;
  // The entry of `folder` named like `name` (full lower-casing): the exact
  // name when present, else the first in byte order; the folder is listed
  // on first use (a folder that cannot be listed holds nothing).
  std::optional<std::string> entry(const std::filesystem::path& folder, std::string_view name);
  // A file of `folder` that now has `new_name`.
  void moved(const std::filesystem::path& folder, std::string_view old_name, std::string_view new_name);
  // A map whose row now names `new_name` (after its commit).
  void renamed(int64_t map_id, std::string_view old_name, std::string_view new_name);

 private:
  std::unordered_map<std::string, std::vector<int64_t>> maps_;
  std::map<std::filesystem::path, std::unordered_map<std::string, std::vector<std::string>>> folders_;
};

// The folder a map's file lies in: `_Archive`, `_Trash`, `_Standby`, else the
// UGC folder (also for a wish-list map).
std::filesystem::path map_folder(const std::filesystem::path& ugc, const db::MapRecord& map);

// The entry of `_Archive` named like `name` after full lower-casing; nothing
// when none is, or the folder cannot be listed.
std::optional<std::string> archived_name_taken(const std::filesystem::path& ugc, std::string_view name,
                                               BatchNames* batch = nullptr);

// Renames `old_name` to `new_name` inside `folder`. A change of letter case
// alone is a plain rename where the file system tells the names apart, and
// goes through the hidden temporary name where it does not.
Status move_map_file(const std::filesystem::path& ugc, const std::filesystem::path& folder, std::string_view old_name,
                     std::string_view new_name, BatchNames* batch = nullptr);

// Renames whose rows are committed together. `add` checks one map's rename
// and moves its file at once; `commit` syncs each folder the moves touched,
// then writes every row in one transaction, each row in a savepoint of its
// own. A row that cannot be written has its file moved back alone; a failed
// sync or commit moves every file of the batch back, and so does a batch
// that is dropped uncommitted. So no file stays under a name the catalog
// does not know, except after a kill between the moves and the commit:
// then each moved file lies under a name no row has, with the content of
// its row, and the rescan gives the row its file back.
//
// A name that a map of the batch gives up stays its own until the commit
// (the catalog still names it), so no other map of the batch takes it: a
// file never takes the place of another that a kill could leave unknown.
class RenameBatch {
 public:
  RenameBatch(db::Db& db, const std::filesystem::path& ugc, BatchNames* names = nullptr);
  RenameBatch(const RenameBatch&) = delete;
  RenameBatch& operator=(const RenameBatch&) = delete;
  ~RenameBatch();

  // Checks the rename of the map, whose present file name is `old_name`,
  // and moves its file; on an error nothing was moved. `display_name`, when
  // given, is written with the row.
  Status add(int64_t map_id, std::string_view old_name, std::string_view new_name, db::RenameSource source,
             std::optional<std::string> display_name = std::nullopt);
  // The rename of `rename_after_edit` added: the name the map gets once the
  // batch is committed (its present one when it keeps it, and then nothing
  // is added).
  Result<std::string> add_after_edit(const db::MapRecord& map);
  // The renames added since the last commit.
  std::size_t size() const { return items_.size(); }
  // The outcome of each rename added since the last commit, in the order
  // added; the batch is empty afterwards.
  std::vector<Status> commit();

 private:
  struct Item {
    int64_t map_id = 0;
    std::filesystem::path folder;
    std::string old_name, new_name;
    db::RenameSource source = db::RenameSource::SmartRename;
    std::optional<std::string> display_name;
  };
  Status write_rows(std::vector<Status>& rows);
  void move_back(const Item& item);

  db::Db& db_;
  std::filesystem::path ugc_;
  BatchNames* names_;
  std::vector<Item> items_;
};

// The map's file and row together, with its history row; `old_name` is the
// map's present file name. A batch of one.
Status rename_map_file(db::Db& db, const std::filesystem::path& ugc, int64_t map_id, std::string_view old_name,
                       std::string_view new_name, db::RenameSource source, BatchNames* batch = nullptr);

struct RenameProposal {
  std::string current;
  std::string proposed;
  std::optional<std::string> conflict;  // why a rename would be refused
  bool changes = false;
};
// Compares the map's name with its proposed one and looks for a file in the
// way. Changes nothing; never fails.
RenameProposal rename_proposal(const std::filesystem::path& ugc, const db::MapRecord& map,
                               BatchNames* batch = nullptr);

// "This map is no longer in the library."
Error map_gone_error();

// Renames the map to its proposed name (source smart_rename) and drops an
// in-game number from its display name; the file name afterwards.
Result<std::string> rename_after_edit(db::Db& db, const std::filesystem::path& ugc, int64_t map_id);
// The same for a record the caller read (a batch reads the library once).
Result<std::string> rename_after_edit(db::Db& db, const std::filesystem::path& ugc, const db::MapRecord& map,
                                      BatchNames* batch = nullptr);


// "Archiviert — erst reaktivieren" / "Archived — reactivate it first" for an
// archived or wish-list map, the trash's own text for a trashed one; none for
// an installed map.
std::optional<std::string> not_installed_problem(const db::MapRecord& map);

// One row of `preview_rename_many`.
struct RenamePreviewRow {
  int64_t id = 0;
  std::string current;   // without the in-game number
  std::string proposed;  // without the in-game number
  bool changes = false;
  std::optional<std::string> problem;
};
// `preview_rename_many`: per id in order (ids without map left out), with
// the names that maps of the same batch give up counted as free.
Result<std::vector<RenamePreviewRow>> preview_rename_many(db::Db& db, const std::filesystem::path& ugc,
                                                          const std::vector<int64_t>& ids);

// Gives the map an earlier name from its history back (source restore); the
// file name afterwards. Names from before a version switch are refused.
Result<std::string> restore_filename(db::Db& db, const std::filesystem::path& ugc, int64_t map_id,
                                     std::string_view filename);

}  // namespace vantrel::rename

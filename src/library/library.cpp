#include "library/library.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/map_record.hpp"
#include "library/placement.hpp"
#include "library/scan.hpp"
#include "maps/pending_deletions.hpp"
#include "maps/status_moves.hpp"
#include "maps/trash.hpp"
#include "maps/version_files.hpp"
#include "db/filename_ops.hpp"
#include "naming/file_name_check.hpp"
#include "platform/files.hpp"
#include "platform/opener.hpp"
#include "platform/text.hpp"

namespace vantrel::library {
namespace fs = std::filesystem;
namespace {

Error shell_refused(const platform::OsError& e) {
  std::string detail = Error::io(e.code, e.context).display();
  return Error::user("Dateimanager ließ sich nicht öffnen: " + detail, "File manager could not be opened: " + detail);
}

// Puts back the files of case-only renames that were interrupted between
// their two steps: a hidden ".{name}.quorvik-rename" in a status folder goes
// back under the name of the map it belongs to (or its own name when no map
// claims it).
void recover_interrupted_renames(db::Db& db, const fs::path& ugc) {
  for (const fs::path& folder : {ugc, ugc / placement::kStandby, ugc / placement::kArchive, ugc / placement::kTrash}) {
    auto entries = platform::list_folder(folder);
    if (!entries) continue;
    for (const auto& e : *entries) {
      auto wanted = naming::case_rename_target(e.name);
      if (!wanted || !platform::is_plain_name(*wanted)) continue;
      fs::path temp = folder / e.name;
      if (!platform::is_regular_file_nofollow(temp)) continue;
      // The row still carries the name from before the rename: the catalog
      // is written only after both steps.
      std::string back = *wanted;
      auto owners = db.with([&](db::Conn& c) { return db::find_map_by_filename(c, *wanted); });
      if (owners && owners->size() == 1) {
        auto name = db.with([&](db::Conn& c) {
          return c.query_opt_text("SELECT filename FROM maps WHERE id = ?1", owners->front());
        });
        if (name && *name && platform::is_plain_name(**name)) back = **name;
      }
      Status s = io::move_noreplace(temp, folder / back);
      if (s)
        log::warn("quorvik_lib::rename", "Unterbrochene Umbenennung: {} wieder unter {}", e.name, back);
      else
        log::warn("quorvik_lib::rename", "Unterbrochene Umbenennung {} nicht zurückgestellt: {}", e.name, s.error().display());
    }
  }
}

}  // namespace

Result<uint64_t> rescan(db::Db& db, const fs::path& ugc, const fs::path& screenshots) {
  VT_TRY(placement::check_status_folders(ugc));
  // The scan starts with the trash-folder migration (see scan_ugc_folder).
  // A case-only rename cut off between its two steps left the file under a
  // hidden name the scan would not see: put it back first.
  recover_interrupted_renames(db, ugc);
  versions::recover_interrupted_activation(db, ugc);
  archive::recover_interrupted_move(db, ugc);
  trash::finish_interrupted_deletion(db, ugc, screenshots);
  versions::settle_pending_deletions(db, ugc);
  VT_TRY_ASSIGN(uint64_t count, scanner::scan_ugc_folder(db, ugc));
  // Only after a successful scan, still under the library lock; it only logs.
  trash::auto_purge(db, ugc, screenshots);
  return count;
}

Status reveal_map_file(db::Db& db, const fs::path& ugc, int64_t map_id) {
  VT_TRY_ASSIGN(auto map, db::get_map(db, map_id));
  if (!map) return Error::user("Diese Map gibt es nicht mehr.", "This map no longer exists.");
  auto folder = placement::status_folder(ugc, map->status, map->standby);
  // A wish-list map has no place: its name under the UGC folder is what is missing.
  VT_TRY_ASSIGN(fs::path path, io::child_path(folder.value_or(ugc), map->filename));
  if (!platform::is_file_following(path))
    return Error::user("Datei fehlt: " + path.string(), "File missing: " + path.string());
  auto r = platform::reveal_file(fs::absolute(path));
  if (!r) return shell_refused(r.error());
  return {};
}

const FileManager& system_file_manager() {
  static const FileManager fm{platform::open_folder, platform::reveal_file};
  return fm;
}

Status open_in_explorer(const fs::path& path, const FileManager& fm) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error::io(errno, path.string());
  auto r = S_ISDIR(st.st_mode) ? fm.open_folder(path) : fm.reveal_file(fs::absolute(path));
  if (!r) return shell_refused(r.error());
  return {};
}

Status reveal_database(const fs::path& catalog) {
  // A catalog that cannot be read: its folder is what there is to show.
  struct stat st {};
  if (::stat(catalog.c_str(), &st) != 0)
    return open_in_explorer(catalog.has_parent_path() ? catalog.parent_path() : catalog);
  return open_in_explorer(catalog);
}

Status open_ugc_folder(const fs::path& ugc) {
  if (!platform::is_dir_following(ugc))
    return Error::user("UGC-Ordner nicht gefunden: " + ugc.string(), "UGC folder not found: " + ugc.string());
  return open_in_explorer(ugc);
}

UgcStatus ugc_status(const fs::path& ugc) {
  UgcStatus s;
  s.path = text::to_valid_utf8(ugc.string());
  s.exists = platform::is_dir_following(ugc);
  if (!s.exists) return s;
  for (const auto& name : io::list_names(ugc).value_or(std::vector<std::string>{}))
    if (scanner::has_map_extension(name) && platform::is_file_following(ugc / name)) ++s.map_count;
  return s;
}

}  // namespace vantrel::library

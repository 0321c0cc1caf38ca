/*
 * Turns command arguments into calls of the backup functions and their results into Json. Preview,
 * creation and restore run their work under the library lock, while inspecting a backup only reads
 * the given archive and takes none. An error at a step ends the command and goes back to the
 * caller.
 */
#include "backup/commands.hpp"

#include "backup/backup_create.hpp"
#include "backup/backup_reader.hpp"
#include "backup/restore.hpp"
#include "core/folders.hpp"
#include "library/library_lock.hpp"

namespace vantrel::backup::commands {

Result<Json> backup_preview(AppState& state, const Args&) {
  if (!state.db) return Error::db("catalog not open");
  const auto ugc = folders::resolve_ugc_folder();
  // The qualified name matters: inside this namespace a plain backup_preview would find the
  // command itself.
  VT_TRY_ASSIGN(BackupPreview p, library::with_library_lock(state, [&] { return backup::backup_preview(*state.db, ugc); }));
  Json out;
  out["mapFiles"] = p.map_files;
  out["mapBytes"] = p.map_bytes;
  out["trashFiles"] = p.trash_files;
  out["versionFiles"] = p.version_files;
  out["mapsTooBig"] = p.maps_too_big;
  return out;
}

Result<Json> create_backup(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string dest, args.get<std::string>("dest"));
  VT_TRY_ASSIGN(bool include_maps, args.get<bool>("includeMaps"));
  VT_TRY_ASSIGN(std::optional<std::string> ui, args.opt<std::string>("ui"));
  // Checked after the arguments, so a bad argument is reported first, and before the lambda below
  // dereferences state.db.
  if (!state.db) return Error::db("catalog not open");
  BackupRequest request;
  request.dest = backup_destination(dest);
  request.include_maps = include_maps;
  request.ui = std::move(ui);
  request.data_dir = state.data_dir;
  request.ugc = folders::resolve_ugc_folder();
  request.app_version = VANTREL_VERSION;
  VT_TRY_ASSIGN(BackupInfo info,
                library::with_library_lock(state, [&] { return backup::create_backup(*state.db, request); }));
  return info_json(info);
}

Result<Json> inspect_backup(AppState&, const Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(BackupArchive archive, open_backup(path, kLimits));
  // The description has a byte limit of its own, besides the limits the archive is opened with.
  VT_TRY_ASSIGN(BackupInfo info, read_info(archive, kLimits.max_info_bytes));
  return info_json(info);
}

Result<Json> restore_backup(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string path, args.get<std::string>("path"));
  VT_TRY_ASSIGN(std::optional<std::string> ui, args.opt<std::string>("ui"));
  // The request carries the data folder and no connection, so state.db is not tested here, unlike
  // in preview and creation.
  RestoreRequest request{path, state.data_dir, folders::resolve_ugc_folder(), std::move(ui)};
  VT_TRY_ASSIGN(RestoreResult r, library::with_library_lock(state, [&] { return backup::restore(request); }));
  Json out;
  out["info"] = info_json(r.info);
  out["images"] = r.images;
  out["mapsPlaced"] = r.maps_placed;
  out["mapsPresent"] = r.maps_present;
  out["mapsRenamed"] = r.maps_renamed;
  out["asideName"] = r.aside_name;
  return out;
}

}  // namespace vantrel::backup::commands

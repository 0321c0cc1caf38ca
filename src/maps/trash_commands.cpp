// Handlers of the moves between the status folders, deleting for good, the
// automatic purge switch and the bulk rename.
#include "cleanup/archive.hpp"
#include "cleanup/commands.hpp"
#include "cleanup/rename_by_scheme.hpp"
#include "core/folders.hpp"
#include "db/db.hpp"
#include "db/settings.hpp"
#include "library/placement.hpp"
#include "maps/command_support.hpp"
#include "maps/commands.hpp"
#include "maps/rename.hpp"
#include "maps/trash.hpp"

namespace vantrel::maps::commands {
namespace fs = std::filesystem;
namespace {

// A move that can change what the game sees: under the library lock, with
// the re-sync when the folder was in line before.
template <class F>
Result<command::Json> status_move(AppState& state, const command::Args& args, F&& move) {
  // An argument error returns here, before the library lock is taken or a file is touched.
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // The re-sync wraps the move and both run inside the lock, so no other holder of the library
  // lock sees the file moved with the re-sync still open.
  return null_or(locked(state, [&] { return placement::with_resync(*d, ugc, [&] { return move(*d, ugc, id); }); }));
}

// Both deletion handlers take the picture folder from here, so a single deletion and emptying the
// trash work on the same place.
fs::path picture_root(const AppState& state) { return state.data_dir / "screenshots"; }

}  // namespace

Result<command::Json> trash_map(AppState& state, const command::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) {
    // The time is read when the move runs, after any wait for the lock, and the 30 days of the
    // automatic purge count from the time of trashing.
    return trash::move_to_trash(d, ugc, id, trash::Clock::now());
  });
}

Result<command::Json> restore_map(AppState& state, const command::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) { return trash::restore(d, ugc, id); });
}

Result<command::Json> archive_map(AppState& state, const command::Args& args) {
  return status_move(state, args,
                     [](db::Db& d, const fs::path& ugc, int64_t id) { return archive::move_to_archive(d, ugc, id); });
}

Result<command::Json> unarchive_map(AppState& state, const command::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) {
    return archive::return_from_archive(d, ugc, id);
  });
}

Result<command::Json> delete_map_for_good(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // Runs without the re-sync of status_move: delete_permanently works on a map that is already in
  // the trash.
  return null_or(locked(state, [&] { return trash::delete_permanently(*d, ugc, picture_root(state), id); }));
}

Result<command::Json> empty_trash(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // A map that could not be deleted does not fail the command: it is reported as a text in
  // `problems` next to the count of those that went. An error returns here when the run as a whole
  // failed.
  VT_TRY_ASSIGN(auto out, locked(state, [&] { return trash::empty_trash(*d, ugc, picture_root(state)); }));
  command::Json o = command::Json::object();
  o["deleted"] = out.deleted;
  o["problems"] = out.problems;
  return o;
}

Result<command::Json> get_trash_auto_purge(AppState& state, const command::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Exactly "1" is on; anything else, like no row, is off.
  VT_TRY_ASSIGN(bool on, d->with([](db::Conn& c) { return db::setting_flag(c, trash::kAutoPurgeKey, false); }));
  return command::Json(on);
}

Result<command::Json> set_trash_auto_purge(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Off is passed as no value instead of "0"; the getter reads a missing row as off, so both
  // states survive the round trip.
  return null_or(d->set_setting(trash::kAutoPurgeKey, on ? std::optional<std::string_view>("1") : std::nullopt));
}

Result<command::Json> preview_rename_many(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // The lock covers working out the proposals and ends before the JSON is built. Nothing is
  // reserved by a preview: files may change before rename_many runs.
  VT_TRY_ASSIGN(auto rows, locked(state, [&] { return rename::preview_rename_many(*d, ugc, ids); }));
  command::Json out = command::Json::array();
  for (const auto& r : rows) {
    command::Json o = command::Json::object();
    o["id"] = r.id;
    o["currentFilename"] = r.current;
    o["proposedFilename"] = r.proposed;
    o["changes"] = r.changes;
    // A row without a problem carries an explicit null, so the key is present in each object.
    o["problem"] = r.problem ? command::Json(*r.problem) : command::Json();
    out.push_back(std::move(o));
  }
  return out;
}

Result<command::Json> rename_many(AppState& state, const command::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  // Just the ids come in, not the previewed names, so the new names are worked out again under
  // this lock and can differ from an older preview.
  VT_TRY_ASSIGN(auto results, locked(state, [&] { return cleanup::rename_maps_by_scheme(*d, ugc, ids); }));
  return cleanup::commands::item_results_json(results);
}

}  // namespace vantrel::maps::commands

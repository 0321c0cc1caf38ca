// Handlers of the moves between the status folders, deleting for good, the
// automatic purge switch and the bulk rename.
#include "cleanup/archive.hpp"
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
Result<app::Json> status_move(AppState& state, const app::Args& args, F&& move) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return placement::with_resync(*d, ugc, [&] { return move(*d, ugc, id); }); }));
}

fs::path picture_root(const AppState& state) { return state.data_dir / "screenshots"; }

}  // namespace

Result<app::Json> trash_map(AppState& state, const app::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) {
    return trash::move_to_trash(d, ugc, id, trash::Clock::now());
  });
}

Result<app::Json> restore_map(AppState& state, const app::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) { return trash::restore(d, ugc, id); });
}

Result<app::Json> archive_map(AppState& state, const app::Args& args) {
  return status_move(state, args,
                     [](db::Db& d, const fs::path& ugc, int64_t id) { return archive::move_to_archive(d, ugc, id); });
}

Result<app::Json> unarchive_map(AppState& state, const app::Args& args) {
  return status_move(state, args, [](db::Db& d, const fs::path& ugc, int64_t id) {
    return archive::return_from_archive(d, ugc, id);
  });
}

Result<app::Json> delete_map_for_good(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return trash::delete_permanently(*d, ugc, picture_root(state), id); }));
}

Result<app::Json> empty_trash(AppState& state, const app::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(auto out, locked(state, [&] { return trash::empty_trash(*d, ugc, picture_root(state)); }));
  app::Json o = app::Json::object();
  o["deleted"] = out.deleted;
  o["problems"] = out.problems;
  return o;
}

Result<app::Json> get_trash_auto_purge(AppState& state, const app::Args&) {
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  // Exactly "1" is on; anything else, like no row, is off.
  VT_TRY_ASSIGN(bool on, d->with([](db::Conn& c) { return db::setting_flag(c, trash::kAutoPurgeKey, false); }));
  return app::Json(on);
}

Result<app::Json> set_trash_auto_purge(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  return null_or(d->set_setting(trash::kAutoPurgeKey, on ? std::optional<std::string_view>("1") : std::nullopt));
}

Result<app::Json> preview_rename_many(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(auto rows, locked(state, [&] { return rename::preview_rename_many(*d, ugc, ids); }));
  app::Json out = app::Json::array();
  for (const auto& r : rows) {
    app::Json o = app::Json::object();
    o["id"] = r.id;
    o["currentFilename"] = r.current;
    o["proposedFilename"] = r.proposed;
    o["changes"] = r.changes;
    o["problem"] = r.problem ? app::Json(*r.problem) : app::Json();
    out.push_back(std::move(o));
  }
  return out;
}

Result<app::Json> rename_many(AppState& state, const app::Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  VT_TRY_ASSIGN(db::Db * d, catalog(state));
  auto ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(auto results, locked(state, [&] { return cleanup::rename_maps_by_scheme(*d, ugc, ids); }));
  app::Json out = app::Json::array();
  for (const auto& r : results) {
    app::Json o = app::Json::object();
    o["id"] = r.id;
    o["ok"] = r.ok;
    o["filename"] = r.filename;
    o["error"] = r.error ? app::Json(*r.error) : app::Json();
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace vantrel::maps::commands

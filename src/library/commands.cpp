/*
 * Hands each command to the library, selection, playlists or favourites code and shapes the answer
 * as JSON. A handler reads its arguments first and returns at the first one that fails, so bad
 * input changes nothing. Handlers that give the UGC folder to a changing call run that call under
 * the library lock; previews, reveals and calls that need only the catalog run without it. Answers
 * are a shaped object, a plain id or count, or pass through null_or when there is only success or
 * failure to report.
 */
#include "library/commands.hpp"

#include <mutex>

#include "core/folders.hpp"
#include "core/io.hpp"
#include "core/logging.hpp"
#include "db/db.hpp"
#include "library/favourites.hpp"
#include "library/library.hpp"
#include "library/library_lock.hpp"
#include "library/playlists.hpp"
#include "library/selection.hpp"

namespace vantrel::library::commands {
namespace fs = std::filesystem;
using json = command::Json;

namespace {

// Dereferences without a test, so `s.db` must be set before a handler asks for the catalog.
db::Db& catalog(AppState& s) { return *s.db; }

// Returns what the body returns, so a locked call is used like a direct one. The bodies capture
// the handler's locals by reference and must therefore finish before this returns.
template <class F>
auto locked(AppState& s, F&& body) {
  return with_library_lock(s, std::forward<F>(body));
}

// Takes the status by value so that its error can be moved out; success has no data and gives a
// default-constructed JSON value.
Json null_or(Status s) {
  if (!s) return std::move(s).error();
  return json();
}

}  // namespace

json playlist_json(const db::PlaylistInfo& p) {
  json o = json::object();
  o["id"] = p.id;
  o["name"] = p.name;
  o["position"] = p.position;
  o["active"] = p.active;
  o["isFavorites"] = p.is_favorites;
  o["isQuick"] = p.is_quick;
  o["mapIds"] = p.map_ids;
  // Both optional ids keep their key when unset, with a default-constructed value, so a reader
  // finds the same keys on every playlist.
  o["themeCategoryId"] = p.theme_category_id ? json(*p.theme_category_id) : json();
  o["collectionId"] = p.collection_id ? json(*p.collection_id) : json();
  o["archived"] = p.archived;
  return o;
}

json outcome_json(const placement::AlignOutcome& o) {
  // Made an array up front, so an align that skipped nothing still gives an empty list.
  json skipped = json::array();
  for (const auto& s : o.skipped) {
    json e = json::object();
    e["id"] = s.id;
    e["filename"] = s.filename;
    e["reason"] = s.reason;
    skipped.push_back(std::move(e));
  }
  json out = json::object();
  out["moved"] = o.moved;
  out["skipped"] = std::move(skipped);
  return out;
}

json preview_json(const placement::PlacementPreview& p) {
  json o = json::object();
  o["inPubg"] = p.in_pubg;
  o["toPubg"] = p.to_pubg;
  o["toStandby"] = p.to_standby;
  o["renumbered"] = p.renumbered;
  o["changes"] = p.changes;
  o["missing"] = p.missing;
  o["archivedMembers"] = p.archived_members;
  o["emptyPubg"] = p.empty_pubg;
  o["parked"] = p.parked;
  o["numbered"] = p.numbered;
  o["ahead"] = p.ahead;
  return o;
}

json selection_json(const db::PubgSelection& s) {
  json o = json::object();
  // The extra key depends on the kind: playlist 7 gives kind "playlist" with id 7, categories give
  // their names, and "all" stands alone. A new kind needs its own case here, or the object comes
  // back without "kind".
  switch (s.kind) {
    case db::PubgSelection::Kind::Categories:
      o["kind"] = "categories";
      o["names"] = s.categories;
      break;
    case db::PubgSelection::Kind::Playlist:
      o["kind"] = "playlist";
      o["id"] = s.playlist_id;
      break;
    case db::PubgSelection::Kind::All: o["kind"] = "all"; break;
  }
  return o;
}

// Library.

Json rescan_library(AppState& state, const Args&) {
  fs::path ugc = folders::resolve_ugc_folder();
  log::info("quorvik_lib", "Rescan triggered against {}", ugc.string());
  fs::path screenshots = state.data_dir / "screenshots";
  // One lock covers the whole pass, because the rescan puts interrupted moves back before it scans
  // and purges the trash afterwards. Another locked command in between could move the same files.
  // The screenshots folder is needed for the deletions, not for the scan.
  VT_TRY_ASSIGN(uint64_t count, locked(state, [&] { return library::rescan(catalog(state), ugc, screenshots); }));
  return json(count);
}

Json reveal_map_file(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  // A deleted map and a missing file both come back as user errors, so success means the file
  // manager accepted the request.
  return null_or(library::reveal_map_file(catalog(state), folders::resolve_ugc_folder(), id));
}

// Takes the startup state instead of AppState, so it does not touch the catalog. If the file
// cannot be reached, the library opens its parent folder instead.
Json reveal_database(const StartupState& startup, const Args&) {
  return null_or(library::reveal_database(startup.reveal_path));
}

Json open_ugc_folder(const Args&) { return null_or(library::open_ugc_folder(folders::resolve_ugc_folder())); }

Json get_ugc_status(const Args&) {
  // A missing folder is an answer here, not an error: `exists` is false and no counting takes
  // place. Otherwise only entries directly in the folder count, with a map extension and a regular
  // file behind them.
  library::UgcStatus s = library::ugc_status(folders::resolve_ugc_folder());
  json o = json::object();
  o["path"] = s.path;
  o["exists"] = s.exists;
  o["mapCount"] = s.map_count;
  return o;
}

// Selection.

Json get_pubg_selection(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto s, selection::get_pubg_selection(catalog(state)));
  return selection_json(s);
}

Json select_playlist(AppState& state, const Args& args) {
  // The id may be absent and is passed on that way. The preview reads the same key in the same
  // form, so one set of arguments serves both commands.
  VT_TRY_ASSIGN(std::optional<int64_t> id, args.opt<int64_t>("selection"));
  fs::path ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(auto outcome, locked(state, [&] { return selection::select_playlist(catalog(state), ugc, id); }));
  // Maps that could not be moved are part of a successful answer, so a caller has to look at
  // "skipped" as well as at the error.
  return outcome_json(outcome);
}

Json select_categories(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(auto names, args.get<std::vector<std::string>>("names"));
  fs::path ugc = folders::resolve_ugc_folder();
  VT_TRY_ASSIGN(auto outcome, locked(state, [&] { return selection::select_categories(catalog(state), ugc, names); }));
  return outcome_json(outcome);
}

// Runs without the library lock: the numbers describe the moment of reading, and a locked command
// may change the placement before the selection is made.
Json preview_selection(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::optional<int64_t> id, args.opt<int64_t>("selection"));
  VT_TRY_ASSIGN(auto p, selection::preview_selection(catalog(state), folders::resolve_ugc_folder(), id));
  return preview_json(p);
}

Json preview_categories(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(auto names, args.get<std::vector<std::string>>("names"));
  VT_TRY_ASSIGN(auto p, selection::preview_categories(catalog(state), folders::resolve_ugc_folder(), names));
  return preview_json(p);
}

Json preview_placement(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto p, selection::preview_placement(catalog(state), folders::resolve_ugc_folder()));
  return preview_json(p);
}

// Playlists.

Json list_playlists(AppState& state, const Args&) {
  VT_TRY_ASSIGN(auto lists, playlists::list(catalog(state)));
  json out = json::array();
  for (const auto& p : lists) out.push_back(playlist_json(p));
  return out;
}

Json create_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string name, args.get<std::string>("name"));
  VT_TRY_ASSIGN(int64_t id, playlists::create(catalog(state), name));
  return json(id);
}

Json rename_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(std::string name, args.get<std::string>("name"));
  // Only the catalog is passed, with no UGC folder, so this call takes no library lock.
  return null_or(playlists::rename(catalog(state), id, name));
}

Json set_playlist_theme(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(std::optional<int64_t> category, args.opt<int64_t>("categoryId"));
  return null_or(playlists::set_theme(catalog(state), id, category));
}

Json delete_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  fs::path ugc = folders::resolve_ugc_folder();
  // Unlike creating or renaming, removal gets the UGC folder, so it runs under the lock.
  return null_or(locked(state, [&] { return playlists::remove(catalog(state), ugc, id); }));
}

Json duplicate_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(int64_t copy, playlists::duplicate(catalog(state), id));
  return json(copy);
}

Json set_playlist_archived(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t id, args.get<int64_t>("id"));
  VT_TRY_ASSIGN(bool archived, args.get<bool>("archived"));
  return null_or(playlists::set_archived(catalog(state), id, archived));
}

Json reorder_playlists(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("ids"));
  return null_or(playlists::reorder(catalog(state), ids));
}

Json reorder_playlist_maps(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t playlist, args.get<int64_t>("playlistId"));
  // The ids go on in the order sent; duplicates or maps outside the playlist are not filtered
  // here.
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("mapIds"));
  fs::path ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return playlists::reorder_maps(catalog(state), ugc, playlist, ids); }));
}

Json add_to_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t playlist, args.get<int64_t>("playlistId"));
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("mapIds"));
  fs::path ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return playlists::add_maps(catalog(state), ugc, playlist, ids); }));
}

Json remove_from_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t playlist, args.get<int64_t>("playlistId"));
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("mapIds"));
  fs::path ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return playlists::remove_maps(catalog(state), ugc, playlist, ids); }));
}

// Favourites and the quick collection.

Json set_favorite(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(int64_t map_id, args.get<int64_t>("mapId"));
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  fs::path ugc = folders::resolve_ugc_folder();
  // The lock must be taken here: the favourites code runs a placement re-sync and expects its
  // caller to hold it.
  return null_or(locked(state, [&] { return favourites::set_favorite(catalog(state), ugc, map_id, on); }));
}

Json set_quick_collection(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(auto ids, args.get<std::vector<int64_t>>("mapIds"));
  // One flag serves the whole list: true adds all the ids, false removes them.
  VT_TRY_ASSIGN(bool on, args.get<bool>("on"));
  fs::path ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return favourites::set_quick_collection(catalog(state), ugc, ids, on); }));
}

Json clear_quick_collection(AppState& state, const Args&) {
  fs::path ugc = folders::resolve_ugc_folder();
  return null_or(locked(state, [&] { return favourites::clear_quick_collection(catalog(state), ugc); }));
}

Json save_quick_as_playlist(AppState& state, const Args& args) {
  VT_TRY_ASSIGN(std::string name, args.get<std::string>("name"));
  // Needs no lock, as the quick collection keeps its members and no re-sync runs. An empty
  // collection is a user error, and a failed fill leaves no new playlist behind.
  VT_TRY_ASSIGN(int64_t id, favourites::save_quick_as_playlist(catalog(state), name));
  return json(id);
}

}  // namespace vantrel::library::commands

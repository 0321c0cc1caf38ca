/*
 * Declares handlers that return a Result, so a bad argument or a failed library call reaches the
 * caller as an error in place of JSON. The first parameter shows what a handler depends on:
 * AppState for the catalog, StartupState for the database path alone, or just the arguments where
 * the UGC folder is enough. The shaping functions at the end return plain JSON, since they only
 * convert a record already read.
 */
#pragma once
// Command handlers of the library: library, selection, playlist and
// favourites commands. Each reads its arguments, calls the library and
// shapes the result.
#include "core/command.hpp"
#include "core/app_state.hpp"
#include "core/result.hpp"
#include "db/map_record.hpp"
#include "library/placement.hpp"

namespace vantrel::library::commands {

using command::Args;
using Json = Result<command::Json>;

// Takes the library lock itself, like the other handlers that may move files.
Json rescan_library(AppState& state, const Args& args);
Json reveal_map_file(AppState& state, const Args& args);
Json reveal_database(const StartupState& startup, const Args& args);
Json open_ugc_folder(const Args& args);
Json get_ugc_status(const Args& args);

Json get_pubg_selection(AppState& state, const Args& args);
Json select_playlist(AppState& state, const Args& args);
Json select_categories(AppState& state, const Args& args);
Json preview_selection(AppState& state, const Args& args);
Json preview_categories(AppState& state, const Args& args);
Json preview_placement(AppState& state, const Args& args);

Json list_playlists(AppState& state, const Args& args);
Json create_playlist(AppState& state, const Args& args);
Json rename_playlist(AppState& state, const Args& args);
Json set_playlist_theme(AppState& state, const Args& args);
Json delete_playlist(AppState& state, const Args& args);
Json duplicate_playlist(AppState& state, const Args& args);
Json set_playlist_archived(AppState& state, const Args& args);
Json reorder_playlists(AppState& state, const Args& args);
Json reorder_playlist_maps(AppState& state, const Args& args);
Json add_to_playlist(AppState& state, const Args& args);
Json remove_from_playlist(AppState& state, const Args& args);

Json set_favorite(AppState& state, const Args& args);
Json set_quick_collection(AppState& state, const Args& args);
Json clear_quick_collection(AppState& state, const Args& args);
Json save_quick_as_playlist(AppState& state, const Args& args);

// JSON shapes shared with tests.
command::Json playlist_json(const db::PlaylistInfo& p);
command::Json outcome_json(const placement::AlignOutcome& o);
command::Json preview_json(const placement::PlacementPreview& p);
// Read "kind" first: it decides whether "names", "id" or neither is present.
command::Json selection_json(const db::PubgSelection& s);

}  // namespace vantrel::library::commands

#pragma once
// Playlist table operations: creating and deleting playlists, their members,
// favourites, activation and emptying the quick collection. None moves files.
// All run on the caller's locked connection; those that change several rows
// open their own transaction. The quick collection itself is ensured by
// `ensure_quick_collection` (settings.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

inline constexpr std::size_t kMaxPlaylistNameChars = 40;

// Trimmed name, or the empty / too-long refusal.
Result<std::string> check_playlist_name(std::string_view name);
// Refuses when another playlist (not `except`) has the name (NOCASE).
Status check_playlist_name_free(Conn& c, std::string_view name, std::optional<int64_t> except);
// Checks the name and inserts it at the end; the new id.
Result<int64_t> create_playlist(Conn& c, std::string_view name);
// Refuses with the given texts when the playlist is the favourites (a
// missing row passes).
Status refuse_favorites(Conn& c, int64_t playlist_id, std::string_view de, std::string_view en);
// Not the favourites, not the quick collection; its id leaves the archived set.
Status delete_playlist(Conn& c, int64_t playlist_id);
// Refuses member changes while the playlist follows a received collection.
Status refuse_received_playlist(Conn& c, int64_t playlist_id);
// tx: appends each map not yet a member; an unknown map fails the whole call.
Status add_to_playlist(Conn& c, int64_t playlist_id, const std::vector<int64_t>& map_ids);
// tx: removes the members given.
Status remove_from_playlist(Conn& c, int64_t playlist_id, const std::vector<int64_t>& map_ids);
// Adds to or removes from the favourites; no favourites row is a Db error.
Status set_map_favorite(Conn& c, int64_t map_id, bool on);
// tx: the playlist (or none) becomes the only active one and the category
// selection is deleted. Refuses archived and missing playlists first.
Status activate_playlist(Conn& c, std::optional<int64_t> playlist_id);
// Empties the quick collection (created when missing); when it is active the
// selection becomes all maps first.
Status clear_quick_collection(Conn& c);

}  // namespace vantrel::db

/*
 * Puts the chosen maps into a newly created playlist and marks them as favourites, then records
 * the step in the journal. The record separates the maps given from those that became favourites
 * here, so that earlier favourites can be told apart. The outer function runs this step between
 * the start and end of a cleanup pass.
 */
#include "cleanup/favorites.hpp"

#include "cleanup/journal.hpp"
#include "cleanup/pass.hpp"
#include "db/db.hpp"
#include "db/playlists.hpp"
#include "platform/text.hpp"

namespace vantrel::cleanup {
namespace {

// None for an id without map, else whether it is a favourite now.
Result<std::optional<bool>> favourite_now(db::Conn& c, int64_t map_id) {
  // Selecting from `maps` separates two cases: an unknown id gives no row, a map outside the
  // favourites gives a row with 0.
  VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT EXISTS(SELECT 1 FROM playlist_maps pm JOIN playlists p ON p.id = "
                                       "pm.playlist_id WHERE p.is_favorites = 1 AND pm.map_id = m.id) "
                                       "FROM maps m WHERE m.id = ?1",
                                       map_id));
  VT_TRY_ASSIGN(bool row, st.step());
  if (!row) return std::optional<bool>{};
  return std::optional<bool>(st.col_int(0) != 0);
}

}  // namespace

Result<FavoritesOutcome> apply_favorites_step(db::Db& db, const std::vector<int64_t>& map_ids,
                                              std::string_view playlist_name) {
  // Tested before the name, so an empty selection succeeds even with a blank name and creates no
  // playlist.
  if (map_ids.empty()) return FavoritesOutcome{};
  const std::string name(text::trim(playlist_name));
  if (name.empty()) return Error::user("Bitte gib der Playlist einen Namen.", "Please give the playlist a name.");
  return db.with([&](db::Conn& c) -> Result<FavoritesOutcome> {
    VT_TRY_ASSIGN(const int64_t playlist, db::create_playlist(c, name));
    VT_TRY(db::add_to_playlist(c, playlist, map_ids));
    FavoritesStep step{playlist, name, map_ids, {}};
    for (int64_t id : map_ids) {
      VT_TRY_ASSIGN(auto favourite, favourite_now(c, id));
      // For ids 5, 8, 5 with 8 already a favourite, only the first 5 is recorded: 8 is skipped,
      // and the second 5 is a favourite by then. The count returned is 1.
      if (!favourite || *favourite) continue;
      VT_TRY(db::set_map_favorite(c, id, true));
      step.favorited.push_back(id);
    }
    VT_TRY(record_favorites_step(c, step));
    return FavoritesOutcome{step.favorited.size(), name};
  });
}

Result<FavoritesOutcome> apply_cleanup_favorites(db::Db& db, const std::vector<int64_t>& map_ids,
                                                 std::string_view playlist_name, bool new_pass) {
  VT_TRY_ASSIGN(PassStart start, db.with([&](db::Conn& c) { return begin_pass(c, new_pass); }));
  // Held without an early return, so that the pass is ended after a failed step too. An error from
  // ending the pass takes precedence over the outcome.
  auto outcome = apply_favorites_step(db, map_ids, playlist_name);
  VT_TRY(db.with([&](db::Conn& c) { return end_pass(c, start); }));
  return outcome;
}

}  // namespace vantrel::cleanup

/*
 * Changes playlists, their member rows and the active flag through SQL on the caller's connection.
 * Each operation first asks its refusal checks, which return a bilingual user error, and writes
 * only once they pass. Member changes, including those for the favourites, go through the same add
 * and remove functions, so the ban on editing received playlists holds for both. The archived ids
 * and the quick collection's id are kept outside the playlists table, so deleting and activating
 * consult them separately.
 */
#include "db/playlists.hpp"

#include "db/settings.hpp"
#include "platform/text.hpp"

namespace vantrel::db {

Result<std::string> check_playlist_name(std::string_view name) {
  std::string t(text::trim(name));
  if (t.empty()) return Error::user("Die Playlist braucht einen Namen.", "The playlist needs a name.");
  // The limit counts the trimmed text in characters: 40 pass and 41 are refused, and blanks around
  // the name cost nothing.
  if (text::char_count(t) > kMaxPlaylistNameChars) {
    std::string max = std::to_string(kMaxPlaylistNameChars);
    return Error::user("Der Name ist zu lang (höchstens " + max + " Zeichen).",
                       "The name is too long (" + max + " characters max).");
  }
  return t;
}

Status check_playlist_name_free(Conn& c, std::string_view name, std::optional<int64_t> except) {
  VT_TRY_ASSIGN(auto id, c.query_opt_int("SELECT id FROM playlists WHERE name = ?1 COLLATE NOCASE", name));
  // `except` lets a playlist keep its own name or change only its case: if the name belongs to id
  // 7, an `except` of 7 passes, while 3 or none is refused. NOCASE folds ASCII letters only, as
  // does the UNIQUE constraint on the column.
  if (id && (!except || *id != *except)) {
    std::string n(name);
    return Error::user("Es gibt schon eine Playlist „" + n + "“.", "A playlist “" + n + "” already exists.");
  }
  return {};
}

Result<int64_t> create_playlist(Conn& c, std::string_view name) {
  VT_TRY_ASSIGN(std::string trimmed, check_playlist_name(name));
  VT_TRY(check_playlist_name_free(c, trimmed, std::nullopt));
  // The new position is one above the highest, so gaps left by deletions are not refilled: 1, 2, 5
  // gives 6, and an empty table gives 1.
  VT_TRY(c.run("INSERT INTO playlists (name, position) "
               "VALUES (?1, (SELECT COALESCE(MAX(position), 0) + 1 FROM playlists))",
               trimmed));
  return c.last_insert_rowid();
}

Status refuse_favorites(Conn& c, int64_t playlist_id, std::string_view de, std::string_view en) {
  VT_TRY_ASSIGN(auto fav, c.query_opt_int("SELECT is_favorites FROM playlists WHERE id = ?1", playlist_id));
  if (fav && *fav == 1) return Error::user(de, en);
  return {};
}

Status delete_playlist(Conn& c, int64_t playlist_id) {
  VT_TRY(refuse_favorites(c, playlist_id, "Die Favoriten können nicht gelöscht werden.",
                          "Favorites cannot be deleted."));
  VT_TRY_ASSIGN(auto quick, playlist_id_from_setting(c));
  if (quick && *quick == playlist_id) {
    return Error::user("Die Schnellsammlung kann nicht gelöscht werden – „Leeren“ nimmt alle Maps heraus.",
                       "The quick collection cannot be deleted — “Clear” takes all maps out.");
  }
  // The member rows go with the playlist through ON DELETE CASCADE while foreign keys are
  // enforced. An unknown id matches nothing and is no error.
  VT_TRY(c.run("DELETE FROM playlists WHERE id = ?1", playlist_id));
  VT_TRY_ASSIGN(auto archived, archived_playlist_ids(c));
  // The archived set is no foreign key, so the id has to be taken out by hand; the set is written
  // back only if it held the id.
  if (archived.erase(playlist_id) > 0) VT_TRY(write_archived_playlists(c, archived));
  return {};
}

Status refuse_received_playlist(Conn& c, int64_t playlist_id) {
  VT_TRY_ASSIGN(bool received,
                c.exists("SELECT 1 FROM playlists WHERE id = ?1 AND collection_id IS NOT NULL", playlist_id));
  if (received) {
    return Error::user(
        "Diese Playlist folgt einer empfangenen Sammlung. Erst „In eigene Playlist überführen“, dann lässt sie "
        "sich bearbeiten.",
        "This playlist follows a received collection. Choose “Make it my own playlist” first, then you can edit "
        "it.");
  }
  return {};
}

Status add_to_playlist(Conn& c, int64_t playlist_id, const std::vector<int64_t>& map_ids) {
  VT_TRY(refuse_received_playlist(c, playlist_id));
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // The position is computed anew for each row, so maps are appended in the order given. With
  // members at 1 and 2, adding {5, 9, 5} puts 5 at 3 and 9 at 4; the second 5 meets the primary
  // key and is ignored. OR IGNORE does not cover foreign keys, so an unknown map still fails.
  VT_TRY_ASSIGN(Stmt st, c.prepare("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) "
                                   "VALUES (?1, ?2, (SELECT COALESCE(MAX(position), 0) + 1 FROM playlist_maps "
                                   "WHERE playlist_id = ?1))"));
  for (int64_t id : map_ids) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
    // comes before the new values.
    VT_TRY(st.reset());
    VT_TRY(st.bind_all(playlist_id, id));
    VT_TRY(st.run());
  }
  return tx.commit();
}

Status remove_from_playlist(Conn& c, int64_t playlist_id, const std::vector<int64_t>& map_ids) {
  VT_TRY(refuse_received_playlist(c, playlist_id));
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // A map that is no member deletes nothing and is no error. The remaining members keep their
  // positions, gaps included.
  VT_TRY_ASSIGN(Stmt st, c.prepare("DELETE FROM playlist_maps WHERE playlist_id = ?1 AND map_id = ?2"));
  for (int64_t id : map_ids) {
    VT_TRY(st.reset());
    VT_TRY(st.bind_all(playlist_id, id));
    VT_TRY(st.run());
  }
  return tx.commit();
}

Status set_map_favorite(Conn& c, int64_t map_id, bool on) {
  VT_TRY_ASSIGN(int64_t fav, c.query_int("SELECT id FROM playlists WHERE is_favorites = 1 ORDER BY id LIMIT 1"));
  return on ? add_to_playlist(c, fav, {map_id}) : remove_from_playlist(c, fav, {map_id});
}

Status activate_playlist(Conn& c, std::optional<int64_t> playlist_id) {
  // Without an id there is nothing to check: the call just switches every playlist off.
  if (playlist_id) {
    VT_TRY_ASSIGN(auto archived, archived_playlist_ids(c));
    if (archived.count(*playlist_id)) {
      return Error::user("Diese Playlist ist archiviert. Hol sie erst zurück, dann lässt sie sich aktivieren.",
                         "This playlist is archived. Restore it first, then you can activate it.");
    }
    VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM playlists WHERE id = ?1", *playlist_id));
    if (!exists) return Error::user("Diese Playlist gibt es nicht mehr.", "This playlist no longer exists.");
  }
  VT_TRY_ASSIGN(Tx tx, c.begin());
  // One UPDATE sets the chosen row to 1 and the others to 0, so two playlists are not left active.
  // IS matters for the empty case: `id IS NULL` yields 0 for each row, while `id = NULL` would
  // yield NULL and break the NOT NULL column.
  VT_TRY(c.run("UPDATE playlists SET active = (id IS ?1)", playlist_id));
  VT_TRY(set_pubg_categories(c, {}));
  return tx.commit();
}

Status clear_quick_collection(Conn& c) {
  VT_TRY_ASSIGN(int64_t quick, ensure_quick_collection(c));
  VT_TRY_ASSIGN(bool active, c.exists("SELECT 1 FROM playlists WHERE id = ?1 AND active = 1", quick));
  // Deactivating comes before emptying: in the other order, a failure in between would leave an
  // empty playlist active.
  if (active) VT_TRY(activate_playlist(c, std::nullopt));
  return c.run("DELETE FROM playlist_maps WHERE playlist_id = ?1", quick);
}

}  // namespace vantrel::db

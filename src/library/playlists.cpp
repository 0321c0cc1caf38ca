/*
 * Carries out the playlist commands on the catalog, mostly as one callback handed to `db.with`,
 * whose result goes straight back to the caller. Deleting a playlist and changing its members or
 * their order are wrapped in `placement::with_resync`, which notes whether the folder is aligned
 * before the change and acts on that after a successful one. Favorites and the quick collection,
 * whose id comes from a setting, are special rows that several commands refuse or skip. Writes to
 * several rows that belong together share a transaction, so an early return leaves none of them
 * committed.
 */
#include "library/playlists.hpp"

#include <algorithm>
#include <set>

#include "core/language.hpp"
#include "db/playlists.hpp"
#include "db/settings.hpp"
#include "library/placement.hpp"
#include "platform/text.hpp"

namespace vantrel::playlists {
namespace fs = std::filesystem;
namespace {

Error playlist_gone() { return Error::user("Diese Playlist gibt es nicht mehr.", "This playlist no longer exists."); }

}  // namespace

Result<std::vector<db::PlaylistInfo>> list(db::Db& db) { return db::list_playlists(db); }

Result<int64_t> create(db::Db& db, std::string_view name) {
  return db.with([&](db::Conn& c) { return db::create_playlist(c, name); });
}

Status rename(db::Db& db, int64_t id, std::string_view name) {
  // The name this check returns, not the raw argument, is the one compared with other playlists
  // and stored.
  VT_TRY_ASSIGN(std::string trimmed, db::check_playlist_name(name));
  return db.with([&](db::Conn& c) -> Status {
    VT_TRY(db::refuse_favorites(c, id, "Die Favoriten können nicht umbenannt werden.", "Favorites cannot be renamed."));
    VT_TRY_ASSIGN(auto quick, db::playlist_id_from_setting(c));
    if (quick && *quick == id)
      return Error::user(
          "Die Schnellsammlung kann nicht umbenannt werden – „Als Playlist speichern …“ legt eine eigene an.",
          "The quick collection cannot be renamed — “Save as playlist …” creates an own one.");
    VT_TRY(db::check_playlist_name_free(c, trimmed, id));
    return c.run("UPDATE playlists SET name = ?1 WHERE id = ?2", trimmed, id);
  });
}

Status set_theme(db::Db& db, int64_t id, std::optional<int64_t> category_id) {
  return db.with([&](db::Conn& c) -> Status {
    // Without a category the look-up is skipped and the column becomes NULL, which takes the theme
    // away.
    if (category_id) {
      VT_TRY_ASSIGN(bool known, c.exists("SELECT 1 FROM categories WHERE id = ?1", *category_id));
      if (!known) return Error::user("Diese Kategorie gibt es nicht mehr.", "This category no longer exists.");
    }
    VT_TRY(c.run("UPDATE playlists SET theme_category_id = ?1 WHERE id = ?2", category_id, id));
    // An UPDATE for an unknown id succeeds with no row matched. SQLite counts matched rows, so
    // setting the same theme again is not mistaken for a missing playlist.
    if (c.changes() == 0) return playlist_gone();
    return {};
  });
}

std::string copy_name(std::string_view base, int n) {
  std::string word = tr("Kopie", "copy");
  std::string suffix = n == 1 ? " (" + word + ")" : " (" + word + " " + std::to_string(n) + ")";
  std::size_t s = text::char_count(suffix);
  // Testing first keeps the unsigned subtraction from wrapping. The suffix stays whole and the
  // base gives way: with a limit of 40, " (copy 2)" takes 9 characters and leaves 31.
  std::size_t k = s > db::kMaxPlaylistNameChars ? 0 : db::kMaxPlaylistNameChars - s;
  std::string_view b = text::trim(base);
  // Cut at a character, not at a byte, so that a multi-byte letter such as "ü" is never split.
  b = b.substr(0, text::byte_offset_of_char(b, k));
  // The cut can fall right behind a space, which would put two spaces before the bracket.
  b = text::trim_end(b);
  return std::string(b) + suffix;
}

Result<int64_t> duplicate(db::Db& db, int64_t id) {
  return db.with([&](db::Conn& c) -> Result<int64_t> {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT name, position, is_favorites, theme_category_id FROM playlists "
                                         "WHERE id = ?1",
                                         id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) return playlist_gone();
    std::string name = st.col_text(0);
    int64_t position = st.col_int(1);
    bool favorites = st.col_int(2) != 0;
    std::optional<int64_t> theme = st.col_opt_int(3);
    // Ends the SELECT before the writes below; its values are already in locals.
    st = db::Stmt();

    VT_TRY_ASSIGN(auto quick, db::playlist_id_from_setting(c));
    std::string base = favorites ? tr("Favoriten", "Favorites")
                       : (quick && *quick == id) ? tr("Schnellsammlung", "Quick collection")
                                                 : name;
    std::string candidate;
    // Ends at the first free name: with "Duels (copy)" taken, "Duels (copy 2)" is tried next.
    // NOCASE ignores case for ASCII letters only.
    for (int n = 1;; ++n) {
      candidate = copy_name(base, n);
      VT_TRY_ASSIGN(bool taken, c.exists("SELECT 1 FROM playlists WHERE name = ?1 COLLATE NOCASE", candidate));
      if (!taken) break;
    }
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    // Opens a gap right behind the original: for a playlist at 3, those from 4 on move up by one
    // and the copy takes 4.
    VT_TRY(c.run("UPDATE playlists SET position = position + 1 WHERE position > ?1 AND is_favorites = 0", position));
    // The columns not named here take their defaults, so the copy inherits neither the favorites
    // nor the active flag.
    VT_TRY(c.run("INSERT INTO playlists (name, position, theme_category_id) VALUES (?1, ?2, ?3)", candidate,
                 position + 1, theme));
    // Read before the members are inserted, since that INSERT can replace the last row id.
    int64_t copy = c.last_insert_rowid();
    // No filter on the map status: members in the trash are copied too, at their positions.
    VT_TRY(c.run("INSERT INTO playlist_maps (playlist_id, map_id, position) "
                 "SELECT ?1, map_id, position FROM playlist_maps WHERE playlist_id = ?2",
                 copy, id));
    VT_TRY(tx.commit());
    return copy;
  });
}

Status set_archived(db::Db& db, int64_t id, bool archived) {
  return db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT active, is_favorites FROM playlists WHERE id = ?1", id));
    VT_TRY_ASSIGN(bool row, st.step());
    if (!row) return playlist_gone();
    bool active = st.col_int(0) != 0, favorites = st.col_int(1) != 0;
    st = db::Stmt();
    VT_TRY_ASSIGN(std::set<int64_t> set, db::archived_playlist_ids(c));
    // The refusals guard archiving alone; an existing playlist can be taken out of the set in any
    // state. Repeating either request leaves the set as it was.
    if (archived) {
      if (favorites)
        return Error::user("Die Favoriten lassen sich nicht archivieren.", "Favorites cannot be archived.");
      VT_TRY_ASSIGN(auto quick, db::playlist_id_from_setting(c));
      if (quick && *quick == id)
        return Error::user("Die Schnellsammlung lässt sich nicht archivieren.",
                           "The quick collection cannot be archived.");
      if (active)
        return Error::user(
            "Diese Playlist ist gerade in PUBG. Aktiviere erst eine andere (oder alle Maps), dann lässt sie sich "
            "archivieren.",
            "This playlist is in PUBG right now. Activate another one (or all maps) first, then you can archive it.");
      set.insert(id);
    } else {
      set.erase(id);
    }
    return db::write_archived_playlists(c, set);
  });
}

Status reorder(db::Db& db, const std::vector<int64_t>& ids) {
  return db.with([&](db::Conn& c) -> Status {
    VT_TRY_ASSIGN(auto quick, db::playlist_id_from_setting(c));
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    int64_t n = 0;
    for (int64_t id : ids) {
      // Skipped before counting, so the quick collection uses up no number: for 5, 9, 7 with 9 as
      // the quick collection, 5 gets 1 and 7 gets 2.
      if (quick && *quick == id) continue;
      ++n;
      VT_TRY(c.run("UPDATE playlists SET position = ?1 WHERE id = ?2 AND is_favorites = 0", n, id));
    }
    return tx.commit();
  });
}

Result<std::vector<int64_t>> playlist_map_ids(db::Conn& c, int64_t playlist_id, bool trashed) {
  std::vector<int64_t> out;
  VT_TRY_ASSIGN(db::Stmt st,
                c.prepare(trashed ? "SELECT pm.map_id FROM playlist_maps pm JOIN maps m ON m.id = pm.map_id "
                                    "WHERE pm.playlist_id = ?1 AND m.status = 'trashed' ORDER BY pm.position"
                                  : "SELECT pm.map_id FROM playlist_maps pm JOIN maps m ON m.id = pm.map_id "
                                    "WHERE pm.playlist_id = ?1 AND m.status <> 'trashed' ORDER BY pm.position",
                          playlist_id));
  VT_TRY(st.each([&](db::Stmt& s) { out.push_back(s.col_int(0)); }));
  return out;
}

Status remove(db::Db& db, const fs::path& ugc, int64_t id) {
  // `db.with` sits inside the change, so it has returned before the re-sync works on the catalog.
  return placement::with_resync(db, ugc, [&] { return db.with([&](db::Conn& c) { return db::delete_playlist(c, id); }); });
}

Status reorder_maps(db::Db& db, const fs::path& ugc, int64_t playlist_id, const std::vector<int64_t>& map_ids) {
  return placement::with_resync(db, ugc, [&] {
    return db.with([&](db::Conn& c) -> Status {
      VT_TRY(db::refuse_received_playlist(c, playlist_id));
      VT_TRY_ASSIGN(auto kept, playlist_map_ids(c, playlist_id, false));
      VT_TRY_ASSIGN(auto trashed, playlist_map_ids(c, playlist_id, true));
      // Sorted copies compare the members regardless of order, while `map_ids` keeps the wanted
      // one. For members 4, 7, 9 the order 9, 4, 7 passes; 9, 4, 4 is refused, as is a list with a
      // missing or foreign id.
      std::vector<int64_t> a = kept, b = map_ids;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      if (a != b)
        return Error::user("Die Reihenfolge muss genau die Maps der Playlist enthalten.",
                           "The order must contain exactly the maps of the playlist.");
      VT_TRY_ASSIGN(db::Tx tx, c.begin());
      int64_t n = 0;
      // One counter runs over both lists, so members in the trash follow the others in their
      // former order: 9, 4, 7 get 1 to 3 and a trashed 5 gets 4. The cast gives both pointers the
      // one type the braced list needs.
      for (const std::vector<int64_t>* ids : {&map_ids, static_cast<const std::vector<int64_t>*>(&trashed)})
        for (int64_t map_id : *ids)
          VT_TRY(c.run("UPDATE playlist_maps SET position = ?1 WHERE playlist_id = ?2 AND map_id = ?3", ++n,
                       playlist_id, map_id));
      return tx.commit();
    });
  });
}

Status add_maps(db::Db& db, const fs::path& ugc, int64_t playlist_id, const std::vector<int64_t>& map_ids) {
  // Success means that the catalog changed, not that files moved: trouble in the re-sync is only
  // logged.
  return placement::with_resync(
      db, ugc, [&] { return db.with([&](db::Conn& c) { return db::add_to_playlist(c, playlist_id, map_ids); }); });
}

Status remove_maps(db::Db& db, const fs::path& ugc, int64_t playlist_id, const std::vector<int64_t>& map_ids) {
  // A failed removal is returned before any re-sync, so the files stay where they are.
  return placement::with_resync(
      db, ugc, [&] { return db.with([&](db::Conn& c) { return db::remove_from_playlist(c, playlist_id, map_ids); }); });
}

}  // namespace vantrel::playlists

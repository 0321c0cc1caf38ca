/*
 * Turns a playlist id or a list of category names into a `db::PubgSelection` and hands it to the
 * placement code, either to store it and align the folder or only to preview the outcome.
 * Selecting and previewing share the same two builders, so both plan from the same value for the
 * same input.
 */
#include "library/selection.hpp"

#include "db/playlists.hpp"
#include "db/settings.hpp"

namespace vantrel::selection {
namespace fs = std::filesystem;
namespace {

db::PubgSelection playlist_selection(std::optional<int64_t> playlist) {
  db::PubgSelection s;
  // Without an id the selection keeps its default kind, which therefore has to stand for all maps.
  if (playlist) {
    s.kind = db::PubgSelection::Kind::Playlist;
    s.playlist_id = *playlist;
  }
  return s;
}

db::PubgSelection categories_selection(const std::vector<std::string>& names) {
  db::PubgSelection s;
  s.kind = db::PubgSelection::Kind::Categories;
  s.categories = names;
  return s;
}

Error no_category() { return Error::user("Wähle mindestens eine Kategorie.", "Choose at least one category."); }

}  // namespace

Result<db::PubgSelection> get_pubg_selection(db::Db& db) {
  // The guard must outlive the read, since the connection comes from it.
  VT_TRY_ASSIGN(auto g, db.lock());
  return db::pubg_selection(g.conn());
}

Result<placement::AlignOutcome> select_playlist(db::Db& db, const fs::path& ugc, std::optional<int64_t> playlist) {
  return placement::store_and_align(db, ugc, playlist_selection(playlist),
                                    [&](db::Conn& c) { return db::activate_playlist(c, playlist); });
}

Result<placement::AlignOutcome> select_categories(db::Db& db, const fs::path& ugc,
                                                  const std::vector<std::string>& names) {
  // Refused before anything is planned, so an empty list leaves catalog and folder as they were.
  if (names.empty()) return no_category();
  return placement::store_and_align(db, ugc, categories_selection(names), [&](db::Conn& c) -> Status {
    // Switching the playlist off and storing the categories belong together: if either fails, the
    // early return skips the commit.
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    VT_TRY(c.run("UPDATE playlists SET active = 0 WHERE active = 1"));
    VT_TRY(db::set_pubg_categories(c, names));
    return tx.commit();
  });
}

Result<placement::PlacementPreview> preview_selection(db::Db& db, const fs::path& ugc,
                                                      std::optional<int64_t> playlist) {
  VT_TRY_ASSIGN(placement::Plan p, placement::plan(db, ugc, playlist_selection(playlist)));
  return placement::preview(p);
}

Result<placement::PlacementPreview> preview_categories(db::Db& db, const fs::path& ugc,
                                                       const std::vector<std::string>& names) {
  // The same refusal as in `select_categories`: no preview for a choice that could not be stored.
  if (names.empty()) return no_category();
  VT_TRY_ASSIGN(placement::Plan p, placement::plan(db, ugc, categories_selection(names)));
  return placement::preview(p);
}

Result<placement::PlacementPreview> preview_placement(db::Db& db, const fs::path& ugc) {
  VT_TRY_ASSIGN(placement::Plan p, placement::plan(db, ugc));
  return placement::preview(p);
}

}  // namespace vantrel::selection

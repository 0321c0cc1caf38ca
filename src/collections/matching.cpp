/*
 * Reads and changes the link state of collection items through SQL on one connection hold per
 * call. An item's map_id is its link, suggested_map_id an open question and declined_map_id a
 * question answered with no; the queries list items without a link, and the updates move ids
 * between these columns. The updates check the count of changed rows to learn whether their WHERE
 * clause matched. Linking an item also refills the playlists, so it alone runs in an explicit
 * transaction.
 */
#include "collections/matching.hpp"

#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "platform/text.hpp"

namespace vantrel::collection_store {
namespace {

Error map_gone() { return Error::user("Diese Map gibt es nicht mehr.", "This map no longer exists."); }
Error already_answered() {
  return Error::user("Diese Frage ist schon beantwortet.", "This question has already been answered.");
}
Error nothing_to_take_back() {
  return Error::user("Hier gibt es kein Nein zum Zurücknehmen.", "There is no answer to take back here.");
}
Error playlist_gone() {
  return Error::user("Diese Playlist gibt es nicht mehr.", "This playlist no longer exists.");
}

// The missing cards of a following playlist in one statement: the item, its
// first picture and its suggested map, for the whole collection by item
// position or for one sender playlist (found by its exact name) by member
// position. A statement per member made a list of 2,000 as slow as the own
// playlist's whole view.
constexpr const char* kMissingColumns =
    "SELECT i.id, i.name, i.creator, i.version, i.category_name, i.source_url, "
    "(SELECT g.path FROM collection_item_images g WHERE g.item_id = i.id ORDER BY g.position, g.id LIMIT 1), "
    "m.id, m.display_name, m.filename, m.thumbnail_path, i.declined_map_id IS NOT NULL ";
// The LEFT JOIN keeps items that have no suggestion, or whose suggested map no longer exists;
// their map columns are NULL.
constexpr const char* kMissingOfCollection =
    "FROM collection_items i LEFT JOIN maps m ON m.id = i.suggested_map_id "
    "WHERE i.collection_id = ?1 AND i.map_id IS NULL ORDER BY i.position, i.id";
// The same item can have a different place in each playlist, so the order comes from the
// membership row. p.id settles ties when two playlists share the name.
constexpr const char* kMissingOfSenderPlaylist =
    "FROM collection_playlists p JOIN collection_playlist_items pi ON pi.playlist_id = p.id "
    "JOIN collection_items i ON i.id = pi.item_id LEFT JOIN maps m ON m.id = i.suggested_map_id "
    "WHERE p.collection_id = ?1 AND p.name = ?2 AND i.map_id IS NULL ORDER BY pi.position, p.id";

MissingItem missing_row(const db::Stmt& st) {
  MissingItem m;
  m.item_id = st.col_int(0);
  m.name = st.col_text(1);
  m.creator = st.col_opt_text(2);
  m.version = st.col_opt_text(3);
  m.category = st.col_opt_text(4);
  m.source_url = st.col_opt_text(5);
  m.image = st.col_opt_text(6);
  m.suggested_map_id = st.col_opt_int(7);
  // The file name is read as a plain text, so it is touched only when the join found a map.
  if (m.suggested_map_id) {
    m.suggested_name = shown_map_name(st.col_opt_text(8), st.col_text(9));
    m.suggested_image = st.col_opt_text(10);
  }
  m.declined = st.col_int(11) != 0;
  return m;
}

Result<std::vector<MissingItem>> missing_items(db::Conn& c, int64_t playlist_id) {
  std::vector<MissingItem> out;
  std::optional<int64_t> collection;
  std::string list;
  {
    // COALESCE turns a missing sender playlist name into an empty one, which selects the whole
    // collection below. The inner block ends this statement before the next one is prepared.
    VT_TRY_ASSIGN(db::Stmt st, c.prepare("SELECT collection_id, COALESCE(collection_playlist, '') FROM playlists "
                                         "WHERE id = ?1",
                                         playlist_id));
    VT_TRY_ASSIGN(bool row, st.step());
    // An unknown playlist gives an empty list, not an error, and so does one without a collection
    // further down.
    if (!row) return out;
    collection = st.col_opt_int(0);
    list = st.col_text(1);
  }
  if (!collection) return out;
  Result<db::Stmt> st =
      list.empty() ? c.prepare(std::string(kMissingColumns) + kMissingOfCollection, *collection)
                   : c.prepare(std::string(kMissingColumns) + kMissingOfSenderPlaylist, *collection, list);
  if (!st) return std::move(st).error();
  VT_TRY(st->each([&](db::Stmt& s) { out.push_back(missing_row(s)); }));
  return out;
}

}  // namespace

std::string shown_map_name(const std::optional<std::string>& display_name, const std::string& filename) {
  if (display_name) {
    // A display name of nothing but blanks counts as absent: "  Harbor " gives "Harbor", while "
    // " gives the file name. The trimmed view points into display_name, so it is copied on return.
    std::string_view t = text::trim(*display_name);
    if (!t.empty()) return std::string(t);
  }
  return filename;
}

Result<std::vector<MissingItem>> collection_missing(db::Db& db, int64_t playlist_id) {
  return db.with([&](db::Conn& c) { return missing_items(c, playlist_id); });
}

Result<std::vector<PossibleMatch>> collection_possible_matches(db::Db& db, int64_t collection_id) {
  return db.with([&](db::Conn& c) -> Result<std::vector<PossibleMatch>> {
    std::vector<PossibleMatch> out;
    // Unlike the query for missing items, the plain JOIN drops items without a suggestion and
    // those whose suggested map is gone.
    VT_TRY_ASSIGN(db::Stmt st,
                  c.prepare("SELECT i.id, i.name, i.creator, m.id, m.display_name, m.filename "
                            "FROM collection_items i JOIN maps m ON m.id = i.suggested_map_id "
                            "WHERE i.collection_id = ?1 AND i.map_id IS NULL ORDER BY i.position, i.id",
                            collection_id));
    VT_TRY(st.each([&](db::Stmt& s) {
      // The values are matched to the fields of PossibleMatch by position, so the struct's field
      // order matters here.
      out.push_back(PossibleMatch{s.col_int(0), s.col_text(1), s.col_opt_text(2), s.col_int(3),
                                  shown_map_name(s.col_opt_text(4), s.col_text(5))});
    }));
    return out;
  });
}

Status confirm_match(db::Db& db, int64_t item_id, int64_t map_id) {
  return db.with([&](db::Conn& c) -> Status {
    // The link and the refill commit together: a refill that fails must not
    // leave the item linked while its playlists and the game's folder are not.
    VT_TRY_ASSIGN(db::Tx tx, c.begin());
    // Checked inside the transaction, so the link below is written only for a map that was found.
    VT_TRY_ASSIGN(bool exists, c.exists("SELECT 1 FROM maps WHERE id = ?1", map_id));
    if (!exists) return map_gone();
    VT_TRY(c.run("UPDATE collection_items SET map_id = ?1, match_kind = 'name_confirmed', suggested_map_id = NULL "
                 "WHERE id = ?2",
                 map_id, item_id));
    if (c.changes() == 0) return map_gone();
    // Runs after the update so that the refill already sees the new link, and before the commit so
    // that both take effect together.
    VT_TRY(db::refill_collection_playlists(c));
    return tx.commit();
  });
}

Status decline_match(db::Db& db, int64_t item_id) {
  return db.with([&](db::Conn& c) -> Status {
    // SQL evaluates the right-hand sides against the old row, so one statement can move the id:
    // suggested 7 and declined NULL become suggested NULL and declined 7. A linked item, one
    // without a suggestion and an unknown id all match no row and get the same error.
    VT_TRY(c.run("UPDATE collection_items SET declined_map_id = suggested_map_id, suggested_map_id = NULL "
                 "WHERE id = ?1 AND map_id IS NULL AND suggested_map_id IS NOT NULL",
                 item_id));
    if (c.changes() == 0) return already_answered();
    return {};
  });
}

Status ask_match_again(db::Db& db, int64_t item_id) {
  return db.with([&](db::Conn& c) -> Status {
    // The reverse move of decline_match: the declined id becomes the suggestion again, so the item
    // is back among the possible matches as long as that map exists.
    VT_TRY(c.run("UPDATE collection_items SET suggested_map_id = declined_map_id, declined_map_id = NULL "
                 "WHERE id = ?1 AND map_id IS NULL AND declined_map_id IS NOT NULL",
                 item_id));
    if (c.changes() == 0) return nothing_to_take_back();
    return {};
  });
}

Status detach_playlist(db::Db& db, int64_t playlist_id) {
  return db.with([&](db::Conn& c) -> Status {
    // Both columns go together; with collection_id NULL, missing_items returns nothing for this
    // playlist. The WHERE clause looks at the id alone, so the error below means that no such
    // playlist exists.
    VT_TRY(c.run("UPDATE playlists SET collection_id = NULL, collection_playlist = NULL WHERE id = ?1", playlist_id));
    if (c.changes() == 0) return playlist_gone();
    return {};
  });
}

}  // namespace vantrel::collection_store

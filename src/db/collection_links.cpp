/*
 * Ties received collection items to own maps by comparing file hashes, and derives the contents of
 * following playlists from those links. The link functions write collection_items first;
 * refill_collection_playlists then reads the links back through collection_item_list and rewrites
 * playlist_maps. Linking by hash in bulk and repointing trigger that rebuild themselves, while
 * link_item_to_map leaves playlists untouched. Several functions write in more than one step, so a
 * caller that needs all or nothing has to hold a transaction around the call.
 */
#include "db/collection_links.hpp"

namespace vantrel::db {

Result<int64_t> link_collection_items_by_hash(Conn& c) {
  // The EXISTS test repeats the condition of the subselect, so a row is updated only when a map
  // will be found; without it, unmatched items would get a NULL map with match_kind 'hash' and
  // lose their suggestion. When several maps share a hash, LIMIT 1 picks one of them in no defined
  // order.
  VT_TRY(c.run(
      "UPDATE collection_items SET "
      "map_id = (SELECT o.map_id FROM collection_item_hashes h JOIN "
      "(SELECT map_id, file_hash FROM map_versions WHERE file_hash IS NOT NULL "
      "UNION ALL SELECT id AS map_id, file_hash FROM maps WHERE file_hash IS NOT NULL) o "
      "ON o.file_hash = h.file_hash WHERE h.item_id = collection_items.id LIMIT 1), "
      "match_kind = 'hash', suggested_map_id = NULL "
      "WHERE map_id IS NULL AND EXISTS (SELECT 1 FROM collection_item_hashes h WHERE h.item_id = collection_items.id "
      "AND (EXISTS (SELECT 1 FROM map_versions v WHERE v.file_hash = h.file_hash) "
      "OR EXISTS (SELECT 1 FROM maps m WHERE m.file_hash = h.file_hash)))"));
  // Read before the rebuild, whose own deletes and inserts would replace the count.
  int64_t n = c.changes();
  if (n > 0) VT_TRY(refill_collection_playlists(c));
  return n;
}

Result<bool> link_item_to_map(Conn& c, int64_t item_id, int64_t map_id, bool adopted) {
  VT_TRY_ASSIGN(bool matches,
                c.exists("SELECT 1 FROM collection_item_hashes h WHERE h.item_id = ?1 AND h.file_hash IN "
                         "(SELECT file_hash FROM maps WHERE id = ?2 AND file_hash IS NOT NULL "
                         "UNION SELECT file_hash FROM map_versions WHERE map_id = ?2)",
                         item_id, map_id));
  if (!matches) return false;
  // Overwrites whatever link the item had, and a call with `adopted` false also clears an earlier
  // adopted mark.
  VT_TRY(c.run("UPDATE collection_items SET map_id = ?1, match_kind = 'hash', suggested_map_id = NULL, adopted = ?2 "
               "WHERE id = ?3",
               map_id, adopted, item_id));
  if (!adopted) return true;
  // Both conditions sit in the WHERE so that updated_at moves only when a rating is really copied.
  VT_TRY(c.run("UPDATE maps SET rating = (SELECT rating FROM collection_items WHERE id = ?1), "
               "updated_at = datetime('now') WHERE id = ?2 AND rating IS NULL "
               "AND (SELECT rating FROM collection_items WHERE id = ?1) IS NOT NULL",
               item_id, map_id));
  VT_TRY_ASSIGN(std::optional<std::string> original,
                c.query_opt_text("SELECT original_filename FROM collection_items WHERE id = ?1", item_id));
  // Without an original name the link and the rating still stand, hence true.
  if (!original) return true;
  VT_TRY(c.run("UPDATE maps SET original_filename = ?1, updated_at = datetime('now') WHERE id = ?2", *original,
               map_id));
  // Versions of the map whose hash the item does not carry keep their own names.
  VT_TRY(c.run("UPDATE map_versions SET original_filename = ?1 WHERE map_id = ?2 AND file_hash IN "
               "(SELECT file_hash FROM collection_item_hashes WHERE item_id = ?3)",
               *original, map_id, item_id));
  return true;
}

Result<std::vector<std::pair<int64_t, std::optional<int64_t>>>> collection_item_list(Conn& c, int64_t collection_id,
                                                                                      std::string_view playlist) {
  std::vector<std::pair<int64_t, std::optional<int64_t>>> out;
  // Two sender playlists of the same name in one collection are merged by position: with positions
  // 1, 2 in both, the items come out as 1, 1, 2, 2, the lower playlist id first.
  Result<Stmt> st = playlist.empty()
                        ? c.prepare("SELECT id, map_id FROM collection_items WHERE collection_id = ?1 "
                                    "ORDER BY position, id",
                                    collection_id)
                        : c.prepare("SELECT i.id, i.map_id FROM collection_playlists p "
                                    "JOIN collection_playlist_items pi ON pi.playlist_id = p.id "
                                    "JOIN collection_items i ON i.id = pi.item_id "
                                    "WHERE p.collection_id = ?1 AND p.name = ?2 ORDER BY pi.position, p.id",
                                    collection_id, playlist);
  if (!st) return std::move(st).error();
  VT_TRY(st->each([&](Stmt& s) { out.emplace_back(s.col_int(0), s.col_opt_int(1)); }));
  return out;
}

Status refill_collection_playlists(Conn& c) {
  struct Following {
    int64_t id, collection;
    std::string name;
  };
  std::vector<Following> lists;
  {
    // A NULL collection_playlist becomes the empty name, which collection_item_list takes as the
    // whole collection. The rows are gathered first, so this read is closed before the loop starts
    // writing.
    VT_TRY_ASSIGN(Stmt st, c.prepare("SELECT id, collection_id, COALESCE(collection_playlist, '') FROM playlists "
                                     "WHERE collection_id IS NOT NULL"));
    VT_TRY(st.each([&](Stmt& s) { lists.push_back({s.col_int(0), s.col_int(1), s.col_text(2)}); }));
  }
  for (const auto& p : lists) {
    // The old members go first, so a failure further down leaves the list short unless the
    // caller's transaction rolls back.
    VT_TRY(c.run("DELETE FROM playlist_maps WHERE playlist_id = ?1", p.id));
    VT_TRY_ASSIGN(auto items, collection_item_list(c, p.collection, p.name));
    VT_TRY_ASSIGN(Stmt ins, c.prepare("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) "
                                      "VALUES (?1, ?2, ?3)"));
    int64_t pos = 0;
    for (const auto& [item, map] : items) {
      if (!map) continue;
      // Counts linked items only: with maps 5, none, 7 the rows get positions 1 and 2. A row
      // dropped by OR IGNORE still uses up its number, so positions may have gaps but keep rising.
      ++pos;
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      VT_TRY(ins.reset());
      VT_TRY(ins.bind_all(p.id, *map, pos));
      VT_TRY(ins.run());
    }
  }
  return {};
}

namespace {
// Fixed statement per link column: no column name comes from a caller.
const char* repoint_sql(ItemLink col) {
  switch (col) {
    case ItemLink::Map: return "UPDATE collection_items SET map_id = ?1 WHERE id = ?2 AND map_id = ?3";
    case ItemLink::Suggested:
      return "UPDATE collection_items SET suggested_map_id = ?1 WHERE id = ?2 AND suggested_map_id = ?3";
    case ItemLink::Declined:
      return "UPDATE collection_items SET declined_map_id = ?1 WHERE id = ?2 AND declined_map_id = ?3";
  }
  return "";
}
const char* ids_where_sql(ItemLink col) {
  switch (col) {
    case ItemLink::Map: return "SELECT id FROM collection_items WHERE map_id = ?1 ORDER BY id";
    case ItemLink::Suggested: return "SELECT id FROM collection_items WHERE suggested_map_id = ?1 ORDER BY id";
    case ItemLink::Declined: return "SELECT id FROM collection_items WHERE declined_map_id = ?1 ORDER BY id";
  }
  return "";
}
}  // namespace

// The id lists are typically what collection_item_ids_where returned for `old_map`. Each update
// tests the old value again, so with 4 moving to 9, an item that meanwhile points at 6 stays at 6
// and raises no error.
Status repoint_collection_items(Conn& c, const std::vector<int64_t>& linked, const std::vector<int64_t>& suggested,
                                const std::vector<int64_t>& declined, int64_t old_map, int64_t new_map) {
  auto move = [&](ItemLink col, const std::vector<int64_t>& ids) -> Status {
    if (ids.empty()) return {};
    VT_TRY_ASSIGN(Stmt st, c.prepare(repoint_sql(col)));
    for (int64_t id : ids) {
      VT_TRY(st.reset());
      VT_TRY(st.bind_all(new_map, id, old_map));
      VT_TRY(st.run());
    }
    return {};
  };
  VT_TRY(move(ItemLink::Declined, declined));
  VT_TRY(move(ItemLink::Map, linked));
  VT_TRY(move(ItemLink::Suggested, suggested));
  if (!linked.empty() || !suggested.empty()) VT_TRY(refill_collection_playlists(c));
  return {};
}

Result<std::vector<int64_t>> collection_item_ids_where(Conn& c, int64_t map_id, ItemLink column) {
  std::vector<int64_t> out;
  VT_TRY_ASSIGN(Stmt st, c.prepare(ids_where_sql(column), map_id));
  VT_TRY(st.each([&](Stmt& s) { out.push_back(s.col_int(0)); }));
  return out;
}

// Reads by position, so the query's column order must stay in step with these indexes. Only the
// sender keeps NULL apart from an empty text.
CollectionSummary collection_row(const Stmt& s) {
  CollectionSummary r;
  r.id = s.col_int(0);
  r.uuid = s.col_text(1);
  r.title = s.col_text(2);
  r.sender = s.col_opt_text(3);
  r.imported_at = s.col_text(4);
  r.maps = s.col_int(5);
  r.have = s.col_int(6);
  // Derived here rather than queried: 12 items with 9 linked give 3 missing.
  r.missing = r.maps - r.have;
  return r;
}

}  // namespace vantrel::db

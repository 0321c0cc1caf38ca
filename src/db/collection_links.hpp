#pragma once
// Links between received collection items and own maps, and the playlists
// that follow received collections. Plain functions on the caller's locked
// connection; none opens a transaction, so inside a caller's transaction they
// commit or roll back with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"

namespace vantrel::db {

struct CollectionSummary {
  int64_t id = 0;
  std::string uuid;
  std::string title;
  std::optional<std::string> sender;
  std::string imported_at;
  int64_t maps = 0;
  int64_t have = 0;
  int64_t missing = 0;
};

// The columns of collection_items that point at a map.
enum class ItemLink { Map, Suggested, Declined };

// Links every unlinked item one of whose hashes an own file has (any version,
// any status); the number linked. Following playlists are rebuilt when any.
Result<int64_t> link_collection_items_by_hash(Conn& c);
// Links the item to the map when one of the item's hashes is the map's file
// or one of its versions (NULL hashes never match); false, nothing written,
// otherwise. `adopted`: the map was made from the item, so it takes the item's
// rating where it has none and the item's original file name (its version
// rows of the item's hashes too).
Result<bool> link_item_to_map(Conn& c, int64_t item_id, int64_t map_id, bool adopted);
// Rebuilds the members of every playlist that follows a collection.
Status refill_collection_playlists(Conn& c);
// (item id, linked map id) of a collection (empty `playlist`: all items by
// position, id) or of one sender playlist by its exact name.
Result<std::vector<std::pair<int64_t, std::optional<int64_t>>>> collection_item_list(Conn& c, int64_t collection_id,
                                                                                      std::string_view playlist);
// Moves the given items' links from `old_map` to `new_map` where they still
// point at `old_map`; rebuilds the following playlists when linked or
// suggested items were given.
Status repoint_collection_items(Conn& c, const std::vector<int64_t>& linked, const std::vector<int64_t>& suggested,
                                const std::vector<int64_t>& declined, int64_t old_map, int64_t new_map);
// Ids of the items whose `column` is the map, ascending.
Result<std::vector<int64_t>> collection_item_ids_where(Conn& c, int64_t map_id, ItemLink column);
// One row of the received-collections query (id, uuid, title, sender,
// imported_at, item count, linked count).
CollectionSummary collection_row(const Stmt& row);

}  // namespace vantrel::db

// Received collection items linked to own maps: the look-up by link column.
#include <gtest/gtest.h>

#include <stdexcept>

#include "db/collection_links.hpp"
#include "db/db.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::db {
namespace {

// Each column is searched by itself: a map linked to an item in one way must not turn up under
// another.
TEST(CollectionLinks, ItemIdsByEachOfTheThreeLinkColumns) {
  test::TempDir t;
  auto r = Db::open(t / "catalog.db");
  if (!r) throw std::runtime_error(r.error().debug());
  auto db = std::move(r).value();
  auto g = db->lock();
  ASSERT_TRUE(g);
  Conn& c = g->conn();
  // Map 1 appears in all three columns, each time in different items, so a mixed-up column would
  // give other ids. Item 10 is inserted last but has the lowest id and position.
  ASSERT_TRUE(c.exec(
      "INSERT INTO maps (id, filename, status) VALUES (1, 'a.pugc', 'installed'), (2, 'b.pugc', 'installed');"
      "INSERT INTO collections (id, uuid, title, scope) VALUES (1, 'u', 'T', 'library');"
      "INSERT INTO collection_items (id, collection_id, item_key, position, name, map_id, suggested_map_id,"
      " declined_map_id) VALUES"
      " (11, 1, 'k1', 1, 'n', 1, NULL, NULL), (12, 1, 'k2', 2, 'n', NULL, 1, 2),"
      " (13, 1, 'k3', 3, 'n', 2, NULL, 1), (10, 1, 'k0', 0, 'n', 1, 2, NULL);"));
  using Ids = std::vector<int64_t>;
  // Item 10 comes first, so the result does not follow the order of insertion.
  EXPECT_EQ(collection_item_ids_where(c, 1, ItemLink::Map).value(), (Ids{10, 11}));
  EXPECT_EQ(collection_item_ids_where(c, 1, ItemLink::Suggested).value(), (Ids{12}));
  EXPECT_EQ(collection_item_ids_where(c, 1, ItemLink::Declined).value(), (Ids{13}));
  EXPECT_EQ(collection_item_ids_where(c, 2, ItemLink::Suggested).value(), (Ids{10}));
  // No map 3 exists; the look-up still succeeds, with an empty list.
  EXPECT_EQ(collection_item_ids_where(c, 3, ItemLink::Map).value(), Ids{});
}

}  // namespace
}  // namespace vantrel::db

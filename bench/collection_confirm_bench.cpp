// One answer on a suggestion card: `collection_store::confirm_match` (the
// link and the refill of every following playlist, in one transaction) on
// a library of 10,000 maps with five received collections of 2,000 items
// each (70% linked, 10% suggested), each followed by its whole list and five
// sender playlists of 400 items, so the refill rebuilds 30 playlists of
// 24,000 members in all; next to the same link and rebuild written as plain
// SQL (`DELETE` and `INSERT … SELECT` per following playlist, one
// transaction), alternated, medians of 15, one item answered per run (the
// cards send one per click). Goal: within 2x; the time per answer printed.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_must.hpp"
#include "bench_support.hpp"
#include "collection_bench_support.hpp"
#include "collections/matching.hpp"
#include "db/collection_links.hpp"
#include "db/db.hpp"

using namespace bench;
using vantrel::bench::must;
namespace db = vantrel::db;

namespace {

// Each collection is followed by kLists + 1 playlists, so one answer rebuilds 5 * (5 + 1) = 30 of
// them.
constexpr int kMapsInLibrary = 10'000, kCollections = 5, kItems = 2000, kLists = 5, kListItems = 400, kRuns = 15;

// An unanswered suggestion: the row id in `collection_items` and the id of the map proposed for
// it.
struct Suggested {
  int64_t item = 0, map = 0;
};

// Fills a new catalog in one transaction and returns the open suggestions in insertion order. The
// draws come from a fixed seed, so two new catalogs get the same rows and ids, and the list from
// one can be replayed on the other. Map ids are computed as 1 to kMapsInLibrary rather than read
// back, so `maps` has to be empty at the start.
std::vector<Suggested> fill(db::Db& d) {
  std::vector<Suggested> open;
  auto g = must(d.lock());
  auto& c = g.conn();
  auto tx = must(c.begin());
  for (int i = 0; i < kMapsInLibrary; ++i)
    must(c.run("INSERT INTO maps (filename, display_name, status, tags) VALUES (?1, ?2, 'installed', '[]')",
               "Own " + std::to_string(i) + ".pugc", "Own " + std::to_string(i)));
  // The seed must not be zero: xorshift would then return zero forever.
  uint64_t x = 4243;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  for (int k = 0; k < kCollections; ++k) {
    must(c.run("INSERT INTO collections (uuid, title, scope) VALUES (?1, ?2, 'playlists')", "bench-" + std::to_string(k),
               "Collection " + std::to_string(k)));
    // Read before the items go in, since each later insert replaces the last row id.
    const int64_t coll = c.last_insert_rowid();
    std::vector<int64_t> items;
    for (int i = 0; i < kItems; ++i) {
      const int64_t map = static_cast<int64_t>(next() % kMapsInLibrary) + 1;
      // A roll of 0 to 6 links the item, 7 leaves a suggestion, and 8 or 9 leaves it with neither.
      // With 10,000 items that makes about 1,000 suggestions.
      const int roll = static_cast<int>(next() % 10);
      std::optional<int64_t> linked = roll < 7 ? std::optional<int64_t>(map) : std::nullopt;
      std::optional<int64_t> suggested = roll == 7 ? std::optional<int64_t>(map) : std::nullopt;
      must(c.run("INSERT INTO collection_items (collection_id, item_key, position, name, map_id, match_kind, "
                 "suggested_map_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 coll, "m" + std::to_string(i), i, "Map " + std::to_string(i), linked,
                 linked ? std::optional<std::string>("hash") : std::nullopt, suggested));
      items.push_back(c.last_insert_rowid());
      if (suggested) open.push_back({items.back(), *suggested});
    }
    // An empty `collection_playlist` stands for the whole collection; `plain_confirm` branches on
    // it.
    must(c.run("INSERT INTO playlists (name, position, collection_id, collection_playlist) VALUES (?1, ?2, ?3, '')",
               "Whole " + std::to_string(k), 100 + k * 10, coll));
    for (int l = 0; l < kLists; ++l) {
      const std::string name = "List " + std::to_string(l);
      must(c.run("INSERT INTO collection_playlists (collection_id, name, position) VALUES (?1, ?2, ?3)", coll, name, l));
      const int64_t list = c.last_insert_rowid();
      // Items are drawn with repetition, so the same one can come up twice for a list; OR IGNORE
      // lets the fill go on if the table refuses the second.
      for (int p = 0; p < kListItems; ++p)
        must(c.run("INSERT OR IGNORE INTO collection_playlist_items (playlist_id, item_id, position) VALUES (?1, ?2, ?3)",
                   list, items[static_cast<std::size_t>(next() % kItems)], p));
      // The link to the sender's list is its name, not its id. "List 0" exists in every
      // collection, so it identifies a list only together with the collection id.
      must(c.run("INSERT INTO playlists (name, position, collection_id, collection_playlist) VALUES (?1, ?2, ?3, ?4)",
                 name + " · " + std::to_string(k), 101 + k * 10 + l, coll, name));
    }
  }
  // Runs after every item and list is in place, so the playlists start out filled and the first
  // timed answer is a rebuild like the later ones.
  must(db::refill_collection_playlists(c));
  must(tx.commit());
  return open;
}

// The reference: the same link and the members of every following playlist
// rebuilt with one DELETE and one INSERT … SELECT each.
void plain_confirm(db::Db& d, const Suggested& s) {
  auto g = must(d.lock());
  auto& c = g.conn();
  auto tx = must(c.begin());
  // Has to precede the rebuild: the inserts below take only items whose `map_id` is set, and would
  // miss this one.
  must(c.run("UPDATE collection_items SET map_id = ?1, match_kind = 'name_confirmed', suggested_map_id = NULL "
             "WHERE id = ?2",
             s.map, s.item));
  struct Following {
    int64_t id, collection;
    std::string list;
  };
  // The rows are copied out first and the statement ends with its block, so no read of `playlists`
  // is still open while the members are rewritten.
  std::vector<Following> lists;
  {
    auto st = must(c.prepare("SELECT id, collection_id, COALESCE(collection_playlist, '') FROM playlists "
                             "WHERE collection_id IS NOT NULL"));
    must(st.each([&](db::Stmt& r) { lists.push_back({r.col_int(0), r.col_int(1), r.col_text(2)}); }));
  }
  // Covers the playlists of all collections, not just the answered item's. The DELETE comes first
  // because OR IGNORE would otherwise keep old rows with their old positions.
  for (const auto& p : lists) {
    must(c.run("DELETE FROM playlist_maps WHERE playlist_id = ?1", p.id));
    // ROW_NUMBER counts after the WHERE, so unlinked items take no number: if the middle one of
    // three items is unlinked, the other two get 1 and 2.
    if (p.list.empty())
      must(c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) SELECT ?1, map_id, "
                 "ROW_NUMBER() OVER (ORDER BY position, id) FROM collection_items WHERE collection_id = ?2 "
                 "AND map_id IS NOT NULL ORDER BY position, id",
                 p.id, p.collection));
    else
      must(c.run("INSERT OR IGNORE INTO playlist_maps (playlist_id, map_id, position) SELECT ?1, i.map_id, "
                 "ROW_NUMBER() OVER (ORDER BY pi.position) FROM collection_playlists cp "
                 "JOIN collection_playlist_items pi ON pi.playlist_id = cp.id "
                 "JOIN collection_items i ON i.id = pi.item_id WHERE cp.collection_id = ?2 AND cp.name = ?3 "
                 "AND i.map_id IS NOT NULL ORDER BY pi.position",
                 p.id, p.collection, p.list));
  }
  must(tx.commit());
}

int64_t members(db::Db& d) {
  auto g = must(d.lock());
  return must(g.conn().query_int("SELECT count(*) FROM playlist_maps"));
}

}  // namespace

int main() {
  const fs::path dir = make_scratch("vantrel-confirm-bench", 200u << 20);
  auto ours = must(db::Db::open(dir / "ours" / "catalog.db"));
  auto plain = must(db::Db::open(dir / "plain" / "catalog.db"));
  const auto open = fill(*ours);
  fill(*plain);
  // The loop below indexes `open` up to kRuns - 1, so this check also keeps it in range.
  if (open.size() < 2 * kRuns) fail("too few suggestions");
  const int64_t before = members(*ours);

  std::vector<double> t_ours, t_plain;
  // Each run answers a different suggestion, and both catalogs get the same one. Earlier answers
  // stay in place on both sides, which keeps them comparable after the last run.
  for (int r = 0; r < kRuns; ++r) {
    auto t = Clock::now();
    must(vantrel::collection_store::confirm_match(*ours, open[r].item, open[r].map));
    t_ours.push_back(seconds_since(t));
    t = Clock::now();
    plain_confirm(*plain, open[r]);
    t_plain.push_back(seconds_since(t));
  }
  const int64_t after = members(*ours);
  // Newly linked items must add members, and both ways must end with the same number of rows;
  // otherwise the times would not describe equal work.
  if (after <= before || after != members(*plain)) fail("the playlists were not rebuilt alike");
  // With 15 runs the median is the eighth smallest time; a ratio above 1 means `confirm_match` is
  // the slower one.
  const double o = median(t_ours), p = median(t_plain), ratio = o / p;
  std::printf("%d following playlists, %lld members: confirm_collection_match %.1f ms per answer, plain SQL %.1f ms, "
              "ratio %.2f (goal within 2x: %s)\n",
              kCollections * (kLists + 1), static_cast<long long>(after), o * 1e3, p * 1e3, ratio,
              verdict(ratio <= 2.0));
  remove_scratch();
  return 0;
}

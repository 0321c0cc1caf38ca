/*
 * Seeds a catalog with one known map library and lets a case write collection rows directly as
 * SQL, with no command in between. SetUp records the three map ids; after that the writers chain
 * by id: collection() first, then item() with the collection's id, then sender_playlist() with the
 * item ids. Each writer returns the largest id of its table, so the row it just wrote must be the
 * newest one. link() and members() read the outcome back under the database lock, in a form that
 * one comparison can check.
 */
#pragma once
// A receiver's library of three maps in the UGC folder and a received
// collection written as rows, in exactly the states a case needs: its items
// with their link columns, a sender playlist and the playlists following it.
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel::test {

class ReceivedRows : public UgcBridgeTest {
 protected:
  void SetUp() override {
    UgcBridgeTest::SetUp();
    scanned_maps({"Alpha", "Beta", "Gamma"});
    // Ids are looked up by file name, so no case depends on the order in which the scan met the
    // files.
    for (const auto& m : ok("list_local_maps")) map[m["filename"].get<std::string>()] = m["id"].get<int64_t>();
    alpha = map["Alpha.pugc"];
    beta = map["Beta.pugc"];
    gamma = map["Gamma.pugc"];
  }

  // Optional ids go into the statement unquoted: 7 gives 7, nullopt gives the word NULL.
  static std::string n(std::optional<int64_t> v) { return v ? std::to_string(*v) : "NULL"; }
  // Adds quotes and escapes nothing, so a value must not contain an apostrophe.
  static std::string text(const std::string& s) { return "'" + s + "'"; }

  int64_t collection(const std::string& uuid, const std::string& title = "From Bo") {
    sql("INSERT INTO collections (uuid, title, sender, scope) VALUES (" + text(uuid) + ", " + text(title) +
        ", 'Bo', 'library')");
    return q("SELECT max(id) FROM collections");
  }
  struct Link {
    std::optional<int64_t> map, suggested, declined;
    // Spliced in verbatim, so a text value brings its own quotes, as in "'hash'".
    std::string kind = "NULL";  // match_kind as SQL
  };
  int64_t item(int64_t coll, int position, const std::string& name) { return item(coll, position, name, Link()); }
  int64_t item(int64_t coll, int position, const std::string& name, const Link& l) {
    // The counter keeps item keys distinct across all collections of a test: k1, k2, k3.
    sql("INSERT INTO collection_items (collection_id, item_key, position, name, map_id, match_kind, "
        "suggested_map_id, declined_map_id) VALUES (" + n(coll) + ", 'k" + std::to_string(++keys) + "', " +
        std::to_string(position) + ", " + text(name) + ", " + n(l.map) + ", " + l.kind + ", " + n(l.suggested) +
        ", " + n(l.declined) + ")");
    return q("SELECT max(id) FROM collection_items");
  }
  // The item's link columns as "map|kind|suggested|declined" ("-" for NULL).
  std::string link(int64_t id) {
    auto g = b.bridge().app()->db->lock();
    auto st = g->conn().prepare("SELECT map_id, match_kind, suggested_map_id, declined_map_id FROM collection_items "
                                "WHERE id = ?1",
                                id);
    // Keeps a removed item apart from an item without links, which gives "-|-|-|-".
    if (!st || !st->step().value_or(false)) return "(none)";
    std::string out;
    for (int i = 0; i < 4; ++i) out += (i ? "|" : "") + (st->is_null(i) ? std::string("-") : st->col_text(i));
    return out;
  }
  // The order of `items` becomes their positions, from 0. The playlist itself is written at
  // position 0, so a case that needs an order between playlists updates that column.
  int64_t sender_playlist(int64_t coll, const std::string& name, const std::vector<int64_t>& items) {
    sql("INSERT INTO collection_playlists (collection_id, name, position) VALUES (" + n(coll) + ", " + text(name) +
        ", 0)");
    const int64_t id = q("SELECT max(id) FROM collection_playlists");
    int pos = 0;
    for (int64_t i : items)
      sql("INSERT INTO collection_playlist_items (playlist_id, item_id, position) VALUES (" + n(id) + ", " + n(i) +
          ", " + std::to_string(pos++) + ")");
    return id;
  }
  // A playlist that follows `coll` (its whole list for an empty `list`).
  int64_t following(int64_t coll, const std::string& name, std::optional<std::string> list = std::string()) {
    // The playlist starts without members; they come from a later command or from rows the case
    // writes.
    sql("INSERT INTO playlists (name, position, collection_id, collection_playlist) VALUES (" + text(name) +
        ", 50, " + n(coll) + ", " + (list ? text(*list) : "NULL") + ")");
    return q("SELECT max(id) FROM playlists");
  }
  std::vector<int64_t> members(int64_t playlist) {
    std::vector<int64_t> out;
    auto g = b.bridge().app()->db->lock();
    auto st = g->conn().prepare("SELECT map_id FROM playlist_maps WHERE playlist_id = ?1 ORDER BY position", playlist);
    (void)st->each([&](db::Stmt& s) { out.push_back(s.col_int(0)); });
    return out;
  }

  std::map<std::string, int64_t> map;
  int64_t alpha = 0, beta = 0, gamma = 0;

 private:
  int keys = 0;
};

}  // namespace vantrel::test

#pragma once
// The derived library kept in memory: every record of the listing, derived
// once and kept for one catalog generation (db/db.hpp), then brought up to
// date from the changes the connection noted. A command on one map reads
// that map's rows again and looks the rest up, so its cost does not grow
// with the library:
//   - the records of the maps a write touched (and of their variants) are
//     read again, their stems and categories worked out, and put at their
//     place in the list order;
//   - the in-game names are named again only for the maps whose names can
//     meet the changed ones at some level (see naming::level_names);
//   - the variant suggestions come from a kept index of the candidates.
// Anything the changes do not tell exactly (another program's writes, a
// rollback, the categories or naming options, many maps at once) derives
// everything afresh. tests/db/derived_library_test.cpp holds the kept
// records against a derivation from scratch after every write command.
//
// Under the connection lock only; the references stay valid until the lock
// is released or the connection writes.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"
#include "db/db.hpp"
#include "db/id_index.hpp"
#include "db/map_record.hpp"
#include "db/variant_suggestions.hpp"
#include "naming/categories.hpp"
#include "naming/in_game_names.hpp"

namespace vantrel::db {

// A derivation from the tables alone.
struct Derivation {
  std::vector<MapRecord> maps;                       // list order
  std::vector<std::optional<std::string>> own_modes;  // beside `maps`: the category before a variant takes its base's
  std::unordered_set<int64_t> dismissed;
  naming::KeywordTable table;
  naming::NamingOptions options;
  naming::StoredNames stored;
};
Result<Derivation> derive_all(Conn& c);
// The records of a derivation from scratch, keeping nothing.
Result<std::vector<MapRecord>> derive_maps(Conn& c);

// The playlists of one map in playlist list order, and whether one of them
// is the favourites.
Status playlists_of(Conn& c, MapRecord& m);
// The same for every record from the playlist list, `record(id)` giving the
// record of a map id (null for none); the records start without playlists.
void apply_playlists(const std::vector<PlaylistInfo>& playlists, const std::function<MapRecord*(int64_t)>& record);

class DerivedLibrary {
 public:
  // Every record in list order.
  const std::vector<const MapRecord*>& records() const { return order_; }
  // Every record by ascending id.
  const std::vector<const MapRecord*>& by_id() const;
  const MapRecord* find(int64_t id) const {
    auto it = at_.find(id);
    return it == at_.end() ? nullptr : order_[it->second];
  }
  const naming::KeywordTable& keywords() const { return table_; }
  const naming::NamingOptions& options() const { return options_; }
  const naming::StoredNames& stored_names() const { return stored_; }
  // The catalog generation the records belong to.
  uint64_t generation() const { return generation_; }

  // Brings the records up to the connection's present generation.
  Status refresh(Conn& c);

 private:
  Status rebuild(Conn& c);
  Status update(Conn& c, CatalogChanges changes);
  void index_positions();
  void place(std::vector<MapRecord> fresh, const std::unordered_set<int64_t>& ids);
  // The record of a listed id, to change (the store is not const).
  MapRecord& own(int64_t id) { return *const_cast<MapRecord*>(order_[at_.at(id)]); }
  void index_names();
  // Names again the maps whose names can meet `seeds`.
  void rename_around(const std::vector<std::string>& seeds, std::vector<int64_t>& touched);

  bool valid_ = false;
  uint64_t generation_ = 0;
  // The records stay where they are in `store_` (a deque keeps them in
  // place as it grows); the list order is a vector of pointers, so a record
  // that changes its place moves a pointer, not itself. Slots of maps that
  // went are reused.
  std::deque<MapRecord> store_;
  std::vector<MapRecord*> free_;
  std::vector<const MapRecord*> order_;
  std::unordered_map<int64_t, std::size_t> at_;  // id → place in `order_`
  mutable std::vector<const MapRecord*> by_id_;
  mutable bool by_id_valid_ = false;
  std::unordered_map<int64_t, std::optional<std::string>> own_modes_;
  std::unordered_map<int64_t, std::vector<int64_t>> variants_;  // base id → its variants, any status
  std::unordered_set<int64_t> dismissed_;
  naming::KeywordTable table_;
  naming::NamingOptions options_;
  naming::StoredNames stored_;
  SuggestionIndex suggestions_;
  // The lower-cased names each map can carry at any level, and the maps by
  // them; made at the first change, so the first listing does not wait.
  bool names_indexed_ = false;
  std::unordered_map<int64_t, std::vector<std::string>> level_names_;
  std::unordered_map<std::string, std::vector<int64_t>> by_level_name_;
};

// The connection's kept library, brought up to date.
Result<const DerivedLibrary*> derived_library(Conn& c);

}  // namespace vantrel::db

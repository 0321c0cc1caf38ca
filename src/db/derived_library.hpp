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
// The same for every record from the playlist list.
void apply_playlists(std::vector<MapRecord>& maps, const IdIndex& by_id, const std::vector<PlaylistInfo>& playlists);

class DerivedLibrary {
 public:
  // Every record in list order.
  const std::vector<MapRecord>& records() const { return records_; }
  const MapRecord* find(int64_t id) const {
    auto it = at_.find(id);
    return it == at_.end() ? nullptr : &records_[it->second];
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
  void index_names();
  // Names again the maps whose names can meet `seeds`.
  void rename_around(const std::vector<std::string>& seeds, std::vector<int64_t>& touched);

  bool valid_ = false;
  uint64_t generation_ = 0;
  std::vector<MapRecord> records_;
  std::unordered_map<int64_t, std::size_t> at_;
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

#pragma once
// Variant suggestions: for each map whose stem carries a variant marker, the
// base it is probably a variant of, among all other maps.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/id_index.hpp"
#include "db/map_record.hpp"
#include "naming/signature.hpp"

namespace vantrel::db {

// The variant counts of every base and the suggestions of every map that
// wants one; `dismissed` holds the maps whose hint was dismissed.
void variant_steps(std::vector<MapRecord>& maps, const IdIndex& by_id, const std::unordered_set<int64_t>& dismissed);

// How much a record tells: the completeness score of its installed flag, its
// eleven information fields and its id, by which the better of two records
// of one map is chosen (naming::richer).
naming::Completeness info_richness(const MapRecord& m);

// Whether a map gets a variant suggestion worked out: outside the trash,
// without variant label, with a variant marker in its stem and the hint not
// dismissed. Its candidates are then all other maps.
bool wants_suggestion(const MapRecord& m, const std::unordered_set<int64_t>& dismissed);

// The candidates of the suggestions by their word keys, and the maps that
// want one, kept up to date map by map: the kept library changes the few
// maps a write touched instead of parsing every stem again. `variant_steps`
// is this index filled with every map at once, so both give the same
// suggestions.
class SuggestionIndex {
 public:
  // `look(id)` gives the record of a map id (null for none); the records
  // must stay where they are until the next call.
  using Look = std::function<const MapRecord*(int64_t)>;

  // Puts the map in (or, when it is in, takes its old entries out first).
  void put(const MapRecord& m, bool dismissed, const Look& look);
  void remove(int64_t id);
  // A member's record changed in a way that can change which candidate is
  // the better base (its status, texts, counts).
  void touch(int64_t id);
  // Every summary is worked out again (playlists changed for everyone).
  void touch_all();
  // The suggestion of every map that wants one; none for all others.
  std::vector<std::pair<int64_t, VariantSuggestion>> suggestions(const Look& look);

 private:
  struct Entry {
    std::vector<std::string> keys;  // the groups a candidate is in
    bool marker = false;            // wants a suggestion
    std::string label;
    bool fix = false;
    std::string marker_base;                // its base words (empty: none)
    std::vector<std::string> marker_sides;  // its side keys
  };
  struct Group {
    std::vector<int64_t> members;
    bool summarised = false;
    std::size_t size = 0;
    int64_t first = 0, best = 0;
    bool same_hash = false;
    std::optional<std::string> hash;
  };
  void summarise(Group& g, const Look& look);
  std::unordered_map<int64_t, Entry> entries_;
  std::unordered_set<int64_t> markers_;  // the entries that want a suggestion
  std::unordered_map<std::string, Group> groups_;  // base keys and side keys (told apart by '\x1e')
};

}  // namespace vantrel::db

#pragma once
// Variant suggestions: for each map whose stem carries a variant marker, the
// base it is probably a variant of, among all other maps.
#include <cstdint>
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

}  // namespace vantrel::db

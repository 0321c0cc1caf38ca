#pragma once
// Distinct pairs: two maps the user declared different maps by rejecting a
// version or duplicate suggestion of the cleanup. They live in the setting
// `cleanup.distinct` as a compact JSON array of id pairs, smaller id first,
// sorted; pairs are only ever added, and undoing a cleanup pass leaves them.
// The analysis offers no version or duplicate row for a pair of the set.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace vantrel::db {
class Db;
}

namespace vantrel::cleanup {

inline constexpr std::string_view kDistinctKey = "cleanup.distinct";

// The pairs as stored. The program writes (smaller, larger); a pair written
// the other way round by hand stays so and matches no two maps.
using DistinctPairs = std::set<std::pair<int64_t, int64_t>>;

// The setting's text: an array of arrays of exactly two integers that fit a
// signed 64-bit number, with space, tab, line feed or carriage return around
// the values. Any other text (empty, three numbers, a fraction, anything
// after the closing bracket) is a Json error.
Result<DistinctPairs> parse_distinct_pairs(std::string_view text);
// The stored form, "[[3,17],[3,40],[12,13]]": the pairs in set order.
std::string distinct_pairs_text(const DistinctPairs& pairs);

// The set; no setting is the empty set. A value that does not read fails
// every caller until it is gone: nothing rewrites it here.
Result<DistinctPairs> load_distinct_pairs(db::Db& db);
// Whether the maps `a` and `b` were declared distinct.
bool is_distinct(const DistinctPairs& pairs, int64_t a, int64_t b);
// The rejection of a version or duplicate suggestion: the pair joins the set
// and the setting is written again, also when it held the pair already.
Status add_distinct_pair(db::Db& db, int64_t keep_id, int64_t other_id);

}  // namespace vantrel::cleanup

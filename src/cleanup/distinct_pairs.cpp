#include "cleanup/distinct_pairs.hpp"

#include <algorithm>
#include <limits>

#include "core/strict_json.hpp"
#include "db/db.hpp"

namespace vantrel::cleanup {

namespace {

Error not_pairs() { return Error::json("cleanup.distinct is not a list of map id pairs"); }

bool is_id(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;  // a fraction or an exponent reads as a float
  return !v.is_number_unsigned() || v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

}  // namespace

Result<DistinctPairs> parse_distinct_pairs(std::string_view text) {
  // Only white space before the value: the parser would also pass over a
  // byte order mark there.
  const std::size_t start = text.find_first_not_of(" \t\n\r");
  if (start == std::string_view::npos || text[start] != '[') return not_pairs();
  // Two levels are all a list of pairs has; a deeper text is refused before
  // it is read into values.
  strict_json::Options options;
  options.max_depth = 2;
  auto doc = strict_json::parse(text, options);
  if (!doc || !doc->value.is_array()) return not_pairs();
  DistinctPairs out;
  for (const nlohmann::json& pair : doc->value) {
    if (!pair.is_array() || pair.size() != 2 || !is_id(pair[0]) || !is_id(pair[1])) return not_pairs();
    out.emplace(pair[0].get<int64_t>(), pair[1].get<int64_t>());
  }
  return out;
}

std::string distinct_pairs_text(const DistinctPairs& pairs) {
  std::string out = "[";
  for (const auto& [a, b] : pairs) {
    if (out.size() > 1) out += ',';
    out += '[' + std::to_string(a) + ',' + std::to_string(b) + ']';
  }
  return out + "]";
}

Result<DistinctPairs> load_distinct_pairs(db::Db& db) {
  VT_TRY_ASSIGN(auto text, db.get_setting(kDistinctKey));
  if (!text) return DistinctPairs{};
  return parse_distinct_pairs(*text);
}

bool is_distinct(const DistinctPairs& pairs, int64_t a, int64_t b) {
  return pairs.count({std::min(a, b), std::max(a, b)}) > 0;
}

Status add_distinct_pair(db::Db& db, int64_t keep_id, int64_t other_id) {
  VT_TRY_ASSIGN(DistinctPairs pairs, load_distinct_pairs(db));
  pairs.emplace(std::min(keep_id, other_id), std::max(keep_id, other_id));
  const std::string text = distinct_pairs_text(pairs);
  return db.set_setting(kDistinctKey, std::string_view(text));
}

}  // namespace vantrel::cleanup

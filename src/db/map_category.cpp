/*
 * Detects a map's category from up to three sources in turn, stopping at the first that answers.
 */
#include "db/map_category.hpp"

namespace vantrel::db {

std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::CategoryIndex& index) {
  if (auto c = naming::category_hint_for(filename, index)) return c;
  if (category_hint) {
    // The suffix gives the hint the shape of a file name: "Race" is looked up as "Race - x".
    if (auto c = naming::category_hint_for(*category_hint + " - x", index)) return c;
  }
  return naming::category_by_keywords(filename, index);
}

std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::KeywordTable& table) {
  return detect_category(filename, category_hint, naming::CategoryIndex(table));
}

}  // namespace vantrel::db

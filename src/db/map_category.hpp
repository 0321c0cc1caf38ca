#pragma once
// The category rule of the library, one copy for the listing and for
// placement: a manual choice wins, else the category detected from the file
// name (then the stored hint, then keywords); a variant without a manual
// choice then takes its base's own category, not one the base took in turn.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "naming/categories.hpp"
#include "naming/category_hint.hpp"

namespace vantrel::db {

// Detected category: the file name's leading part, then the stored hint
// followed by " - x", then the keywords of the file name.
std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::KeywordTable& table);
// The same over prepared keywords, for callers detecting many names.
std::optional<std::string> detect_category(std::string_view filename, const std::optional<std::string>& category_hint,
                                           const naming::CategoryIndex& index);

// A row's own category, before variants take their base's: the stored one
// when it was chosen by hand, else the detected one.
inline std::optional<std::string> own_category(bool manual, std::optional<std::string> stored,
                                               std::optional<std::string> detected) {
  return manual ? std::move(stored) : std::move(detected);
}

// The variant step over rows 0 … n-1. `base_of(i)` gives the map id of row
// i's base when the row is a variant without a manual choice (else nullopt),
// `row_of(id)` the row of a map id (nullopt when it is not among the rows),
// `category(i)` row i's category by reference. Every base's category is read
// before any is written. Returns the rows that took their base's category.
template <class BaseOf, class RowOf, class CategoryOf>
std::vector<std::size_t> take_base_categories(std::size_t n, BaseOf base_of, RowOf row_of, CategoryOf category) {
  std::vector<std::pair<std::size_t, std::optional<std::string>>> taken;
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<int64_t> base = base_of(i);
    if (!base) continue;
    if (const std::optional<std::size_t> at = row_of(*base)) taken.emplace_back(i, category(*at));
  }
  std::vector<std::size_t> rows;
  rows.reserve(taken.size());
  for (auto& [i, mode] : taken) {
    category(i) = std::move(mode);
    rows.push_back(i);
  }
  return rows;
}

}  // namespace vantrel::db

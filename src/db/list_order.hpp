#pragma once
// The library order: display name (none first), then file name, both as
// SQLite's NOCASE collation compares them, then the lower id.
#include <cstddef>
#include <string_view>
#include <vector>

#include "db/map_record.hpp"

namespace vantrel::db {

// Whether `a` comes before `b` in the library order.
bool list_order(const MapRecord& a, const MapRecord& b);
// The positions of `rows` in list order.
std::vector<std::size_t> list_positions(const std::vector<MapRecord>& rows);
// Puts `rows[order[k]]` at position k.
void apply_order(std::vector<MapRecord>& rows, const std::vector<std::size_t>& order);

}  // namespace vantrel::db
